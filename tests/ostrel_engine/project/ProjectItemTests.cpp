#include "../model/edit/EditFileTestSupport.h"

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class ProjectItemTests : public EditFileFixture
    {
    protected:
        ProjectItem::Ptr item (int itemID) { return engine->getProjectManager().getProjectItem (idOf (itemID)); }
        Project::Ptr project() { return engine->getProjectManager().getProject (projectNumber); }
    };
} // namespace

TEST_F (ProjectItemTests, ItemRecordsAreReadWhenFirstAskedFor)
{
    makeEngineWithProject ({ { 0x10, "Loop", "wave", "A loop|MediaObjectCategory|5|marks|1 2.5", "sub\\loop.wav", 2.25 },
                             { 0x11, "Song", "edit", "No properties", "Song.ostreledit", 0.0 },
                             { 0x12, juce::String::fromUTF8 ("Caf\xc3\xa9"), "midi", "", "/abs/path.mid", 1.0 } });

    auto loop = item (0x10);
    ASSERT_NE (loop, nullptr);
    EXPECT_EQ (loop->getID(), idOf (0x10));
    EXPECT_EQ (loop->getName(), "Loop");
    EXPECT_EQ (loop->getType(), "wave");
    EXPECT_EQ (loop->getDescription(), "A loop");
    EXPECT_EQ (loop->getNamedProperty ("marks"), "1 2.5");
    EXPECT_EQ (loop->getCategory(), ProjectItem::Category::imported);
    EXPECT_DOUBLE_EQ (loop->getLength(), 2.25);
    EXPECT_EQ (item (0x10), loop) << "read once, then kept";

    EXPECT_EQ (item (0x11)->getCategory(), ProjectItem::Category::edit) << "an edit without a category";
    EXPECT_EQ (item (0x12)->getCategory(), ProjectItem::Category::none);
    EXPECT_EQ (item (0x12)->getName(), juce::String::fromUTF8 ("Caf\xc3\xa9"));
    EXPECT_EQ (item (0x13), nullptr);
    EXPECT_EQ (engine->getProjectManager().getProjectItem (ProjectItemID (0x52, 0x10)), nullptr);
}

TEST_F (ProjectItemTests, SourceFilesResolveAgainstTheProjectFolder)
{
    makeEngineWithProject ({ { 0x10, "Loop", "wave", "", "sub\\loop.wav", 0.0 },
                             { 0x11, "Gone", "wave", "", "gone.wav", 0.0 },
                             { 0x12, "Text", "wave", "", "notes.txt", 0.0 },
                             { 0x13, "Song", "edit", "", "Song.ostreledit", 0.0 } });

    const auto folder = projectFile.getParentDirectory();
    folder.getChildFile ("sub/loop.wav").create();
    folder.getChildFile ("gone.flac").create();
    folder.getChildFile ("notes.flac").create();
    folder.getChildFile ("Song.ostreledit").create();

    EXPECT_EQ (item (0x10)->getSourceFile(), folder.getChildFile ("sub/loop.wav"));
    EXPECT_EQ (item (0x11)->getSourceFile(), folder.getChildFile ("gone.flac")) << "a missing audio file may have been compressed";
    EXPECT_EQ (item (0x12)->getSourceFile(), juce::File()) << "only for audio files";
    EXPECT_TRUE (item (0x13)->isForFile (folder.getChildFile ("Song.ostreledit")));
    EXPECT_EQ (project()->getProjectItemForFile (folder.getChildFile ("Song.ostreledit")), item (0x13));

    auto song = item (0x13);
    song->setSourceFile (folder.getChildFile ("edits/New.ostreledit"), 2);
    EXPECT_EQ (song->getStoredPath(), "edits/New.ostreledit");
    song->setSourceFile (temp.file ("outside.ostreledit"), 2);
    EXPECT_EQ (song->getStoredPath(), temp.file ("outside.ostreledit").getFullPathName());
    song->setSourceFile (temp.file ("outside.ostreledit"), 1);
    EXPECT_EQ (song->getStoredPath(), "../outside.ostreledit");
    EXPECT_TRUE (project()->hasChangedSinceSaved());
}

TEST_F (ProjectItemTests, NamedPropertiesFollowTheDescription)
{
    makeEngineWithProject ({ { 0x10, "Loop", "wave", "Loop|MediaObjectCategory|5", "loop.wav", 0.0 } });
    auto loop = item (0x10);

    loop->setNamedProperty ("a|b", "x|y");
    EXPECT_EQ (loop->getNamedProperty ("a|b"), "x|y");
    EXPECT_EQ (loop->getNamedProperty ("A|B"), "") << "keys compare case-sensitively";

    loop->setDescription ("New | text");
    EXPECT_EQ (loop->getDescription(), "New  text");
    EXPECT_EQ (loop->getCategory(), ProjectItem::Category::imported);

    loop->setNamedProperty ("MediaObjectCategory", {});
    loop->setNamedProperty ("a|b", {});
    EXPECT_EQ (loop->getCategory(), ProjectItem::Category::none);
    EXPECT_EQ (loop->getNamedProperty ("a|b"), "");
    EXPECT_EQ (loop->getDescription(), "New  text");

    auto copy = project()->createNewItem (temp.file ("copy.wav"), "wave", "Copy", "Other", ProjectItem::Category::rendered, false);
    ASSERT_NE (copy, nullptr);
    copy->copyNameAndDescriptionFrom (*loop);
    EXPECT_EQ (copy->getName(), "Loop");
    EXPECT_EQ (copy->getCategory(), ProjectItem::Category::none) << "the whole field is copied, properties included";
}

TEST_F (ProjectItemTests, NewItemsGoFirstOrLastAndExistingOnesAreReused)
{
    makeEngineWithProject ({ { 0x10, "Song", "edit", "", "Song.ostreledit", 0.0 } });
    const auto folder = projectFile.getParentDirectory();
    folder.getChildFile ("Song.ostreledit").create();

    auto p = project();
    auto first = p->createNewItem (folder.getChildFile ("First.ostreledit"), "edit", "First", "Desc|x", ProjectItem::Category::edit, true);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (p->getIndexOf (first->getID()), 0);
    EXPECT_EQ (first->getID().getProjectID(), projectNumber);
    EXPECT_EQ (first->getStoredPath(), "First.ostreledit");
    EXPECT_EQ (first->getDescription(), "Desc");

    auto last = p->createNewItem (folder.getChildFile ("Last.wav"), "wave", "Last", "", ProjectItem::Category::recorded, false);
    EXPECT_EQ (p->getIndexOf (last->getID()), p->getNumProjectItems() - 1);
    EXPECT_EQ (last->getCategory(), ProjectItem::Category::recorded);

    EXPECT_EQ (p->createNewItem (folder.getChildFile ("Song.ostreledit"), "edit", "Again", "", ProjectItem::Category::edit, true), item (0x10));
    EXPECT_EQ (p->getNumProjectItems(), 3);

    first->setName ("Renamed", 2);
    EXPECT_EQ (first->getName(), "Renamed");
    first->setName ({}, 2);
    EXPECT_EQ (first->getName(), "Renamed");
}
