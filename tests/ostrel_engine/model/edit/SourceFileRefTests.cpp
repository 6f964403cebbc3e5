#include "../../project/ProjectFiles.h"
#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_SourceFileRef.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** An engine whose settings list one empty project (number 0x61), and edits made in it. */
    class SourceFileRefTests : public EngineFixture
    {
    protected:
        static constexpr int projectNumber = 0x61;

        void SetUp() override
        {
            EngineFixture::SetUp();
            projectFile = temp.file ("project/project.ostrel");
            writeProjectFile (projectFile, projectNumber, {});

            {
                TestPropertyStorage storage (temp.file ("prefs"));
                storage.setXmlProperty (SettingID::projectList, *projectListFor ({ projectFile }));
            }

            engine = makeEngine();
        }

        void TearDown() override
        {
            edit.reset();
            engine.reset();
            zephlan::test::runMessageLoopFor (20);
            EngineFixture::TearDown();
        }

        void makeEdit (ProjectItemID id, std::function<juce::File()> fileLocator = {})
        {
            Edit::Options options { .engine = *engine, .state = juce::ValueTree ("EDIT"), .projectItemID = id };
            options.fileLocator = std::move (fileLocator);
            edit = std::make_unique<Edit> (std::move (options));
            zephlan::test::runMessageLoopFor (10);
            edit->restartPlaybackPending = false;
        }

        void makeEditInProject() { makeEdit (ProjectItemID (projectNumber, 0x1000)); }

        Project::Ptr project() { return engine->getProjectManager().getProject (projectNumber); }

        juce::File makeFile (const juce::String& path)
        {
            auto f = temp.file (path);
            f.getParentDirectory().createDirectory();
            f.replaceWithText ("data");
            return f;
        }

        /** Takes the edit's playback-rebuild request, if there was one. */
        bool takeRebuildRequest() { return edit->restartPlaybackPending.exchange (false); }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
        juce::File projectFile;
        juce::ValueTree clipState { "AUDIOCLIP" };
    };
} // namespace

TEST_F (SourceFileRefTests, EmptyAndUnknownSourcesResolveToNoFile)
{
    makeEditInProject();
    SourceFileRef ref (*edit, clipState);

    EXPECT_EQ (ref.getFile(), juce::File());
    EXPECT_FALSE (ref.getProjectItemID().isValid());
    EXPECT_EQ (ref.getProjectItem(), nullptr);

    ref.setToProjectItem (ProjectItemID (0x99, 0x10));
    EXPECT_EQ (clipState["source"].toString(), "99/10");
    EXPECT_TRUE (ref.getProjectItemID().isValid());
    EXPECT_EQ (ref.getFile(), juce::File()) << "unknown project";
    EXPECT_EQ (ref.getProjectItem(), nullptr);

    ref.setToProjectItem (ProjectItemID (projectNumber, 0x10));
    EXPECT_EQ (ref.getFile(), juce::File()) << "unknown item";
    EXPECT_FALSE (takeRebuildRequest()) << "no file either way";
}

TEST_F (SourceFileRefTests, AFileIsStoredThroughOneProjectItem)
{
    makeEditInProject();
    SourceFileRef ref (*edit, clipState);
    const auto file = makeFile ("media/Loop One.wav");

    ref.setToProjectItemForFile (file);
    auto item = ref.getProjectItem();
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (ref.getFile(), file);
    EXPECT_EQ (clipState["source"].toString(), item->getID().toString());
    EXPECT_EQ (item->getType(), "wave");
    EXPECT_EQ (item->getName(), "Loop One");
    EXPECT_EQ (item->getDescription(), "");
    EXPECT_EQ (item->getCategory(), ProjectItem::Category::imported);
    EXPECT_TRUE (takeRebuildRequest());

    // A second reference to the same file finds the item.
    juce::ValueTree otherState ("AUDIOCLIP");
    SourceFileRef other (*edit, otherState);
    other.setToProjectItemForFile (file);
    EXPECT_EQ (other.getProjectItemID(), item->getID());
    EXPECT_EQ (project()->getNumProjectItems(), 1);

    // A source that names an item with a file switches to the item of the new file.
    const auto second = makeFile ("media/Two.wav");
    ref.setToProjectItemForFile (second);
    EXPECT_EQ (ref.getFile(), second);
    EXPECT_EQ (project()->getNumProjectItems(), 2);
    EXPECT_TRUE (takeRebuildRequest());

    ref.setToProjectItemForFile (file);
    EXPECT_EQ (ref.getProjectItemID(), item->getID());
    EXPECT_EQ (project()->getNumProjectItems(), 2);

    // A missing audio file may have been compressed.
    const auto flac = makeFile ("media/Three.flac");
    auto three = project()->createNewItem (temp.file ("media/Three.wav"), "wave", "Three", {}, ProjectItem::Category::imported, false);
    ASSERT_NE (three, nullptr);
    ref.setToProjectItem (three->getID());
    EXPECT_EQ (ref.getFile(), flac);
}

TEST_F (SourceFileRefTests, AnItemThatLostItsFileIsRepairedForEveryClipThatNamesIt)
{
    makeEditInProject();
    const auto lost = temp.file ("media/lost.wav");
    auto item = project()->createNewItem (lost, "wave", "lost", {}, ProjectItem::Category::imported, false);
    ASSERT_NE (item, nullptr);

    SourceFileRef ref (*edit, clipState);
    juce::ValueTree otherState ("AUDIOCLIP");
    SourceFileRef other (*edit, otherState);
    ref.setToProjectItem (item->getID());
    other.setToProjectItem (item->getID());
    EXPECT_EQ (ref.getFile(), juce::File());
    takeRebuildRequest();

    const auto found = makeFile ("media/found.wav");
    ref.setToProjectItemForFile (found);

    EXPECT_EQ (ref.getProjectItemID(), item->getID()) << "the source is unchanged";
    EXPECT_EQ (ref.getFile(), found);
    EXPECT_EQ (other.getFile(), found);
    EXPECT_EQ (project()->getNumProjectItems(), 1);
    EXPECT_TRUE (takeRebuildRequest());
}

TEST_F (SourceFileRefTests, WithoutAProjectNothingChanges)
{
    makeEdit ({});
    SourceFileRef ref (*edit, clipState);
    ref.setToFile (temp.file ("a.wav"), false);

    ref.setToProjectItemForFile (makeFile ("b.wav"));
    EXPECT_EQ (clipState["source"].toString(), temp.file ("a.wav").getFullPathName());
    EXPECT_FALSE (takeRebuildRequest());
}

TEST_F (SourceFileRefTests, OnlyAChangedFileAsksForAPlaybackRebuild)
{
    makeEditInProject();
    auto p = project();
    auto a = p->createNewItem (makeFile ("a.wav"), "wave", "a", {}, ProjectItem::Category::imported, false);
    auto b = p->createNewItem (makeFile ("b.wav"), "wave", "b", {}, ProjectItem::Category::imported, false);
    auto alsoA = p->createNewItem (temp.file ("a.wav"), "midi", "a too", {}, ProjectItem::Category::imported, false);
    ASSERT_TRUE (a != nullptr && b != nullptr && alsoA != nullptr);

    SourceFileRef ref (*edit, clipState);
    auto& um = edit->getUndoManager();
    um.clearUndoHistory();

    ref.setToProjectItem (a->getID());
    EXPECT_TRUE (takeRebuildRequest());

    ref.setToProjectItem (a->getID());
    EXPECT_FALSE (takeRebuildRequest()) << "the same item";

    ref.setToProjectItem (alsoA->getID());
    EXPECT_FALSE (takeRebuildRequest()) << "another item of the same file";

    ref.setToProjectItem (b->getID());
    EXPECT_TRUE (takeRebuildRequest());

    um.beginNewTransaction();
    ref.setToFile (temp.file ("c.wav"), false);
    EXPECT_FALSE (takeRebuildRequest()) << "setting a path asks for nothing";
    EXPECT_EQ (ref.getFile(), temp.file ("c.wav"));

    um.undo();
    EXPECT_EQ (ref.getProjectItemID(), b->getID());
}

TEST_F (SourceFileRefTests, RelativePathsLeadBackToTheirFiles)
{
    const auto editFile = makeFile ("songs/song.ostreledit");
    auto locatedFile = editFile;
    makeEdit ({}, [&locatedFile]
              { return locatedFile; });
    SourceFileRef ref (*edit, clipState);
    const auto media = makeFile ("media/kick.wav");

    EXPECT_EQ (ref.pathTextFor (media, false), media.getFullPathName());
    EXPECT_EQ (ref.pathTextFor (media, true), "../media/kick.wav");
    EXPECT_EQ (ref.pathTextFor (editFile, true), ".");
    EXPECT_EQ (SourceFileRef::pathTextFor (*edit, editFile.getSiblingFile ("a.wav"), true), "a.wav");

    ref.setToFile (media, true);
    EXPECT_EQ (clipState["source"].toString(), "../media/kick.wav");
    EXPECT_EQ (ref.getFile(), media) << "through the edit's own path resolver";
    EXPECT_EQ (ref.findFile (media.getFullPathName()), media) << "absolute paths stay";

    // A text made before the edit's file was first written still finds its file afterwards.
    locatedFile = temp.file ("songs/new.ostreledit");
    ref.setToFile (media, true);
    EXPECT_EQ (clipState["source"].toString(), "../media/kick.wav");
    locatedFile.replaceWithText ("<EDIT/>");
    EXPECT_EQ (ref.getFile(), media);

    // With no file for the edit, paths are stored in full.
    locatedFile = juce::File();
    EXPECT_EQ (ref.pathTextFor (media, true), media.getFullPathName());
}

TEST_F (SourceFileRefTests, WithoutAPathResolverTextsResolveAgainstTheFolderOfTheEditsFile)
{
    const auto editFile = makeFile ("songs/song.ostreledit");
    auto editItem = project()->createNewItem (editFile, "edit", "song", {}, ProjectItem::Category::edit, false);
    ASSERT_NE (editItem, nullptr);
    makeEdit (editItem->getID());
    edit->relativePathResolver = nullptr;

    SourceFileRef ref (*edit, clipState);
    const auto media = makeFile ("media/kick.wav");

    ref.setToFile (media, true);
    EXPECT_EQ (clipState["source"].toString(), "../media/kick.wav") << "made from the project item's file";
    EXPECT_EQ (ref.getFile(), media);
    EXPECT_EQ (ref.findFile ("../songs/song.ostreledit"), editFile);
    EXPECT_EQ (ref.findFile ("."), editFile);
    EXPECT_EQ (ref.findFile (media.getFullPathName()), media);

    makeEdit ({});
    edit->relativePathResolver = nullptr;
    EXPECT_EQ (SourceFileRef::findFile (*edit, "kick.wav"), juce::File()) << "nothing to start from";
}

TEST_F (SourceFileRefTests, ASetPathResolverAloneResolvesPaths)
{
    makeEdit ({}, [this]
              { return makeFile ("songs/song.ostreledit"); });
    edit->relativePathResolver = [this] (const juce::String& text)
    { return temp.file ("resolved").getChildFile (text); };

    SourceFileRef ref (*edit, clipState);
    ref.setToFile (temp.file ("songs/x.wav"), true);
    EXPECT_EQ (clipState["source"].toString(), "x.wav");
    EXPECT_EQ (ref.getFile(), temp.file ("resolved/x.wav"));
}
