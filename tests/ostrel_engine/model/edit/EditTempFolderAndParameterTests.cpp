#include "../tracks/TrackTestSupport.h"
#include "EditFileTestSupport.h"

#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class EditTempFolderAndParameterTests : public EditFileFixture
    {
    protected:
        void TearDown() override
        {
            edits.clear();
            EditFileFixture::TearDown();
        }

        Edit& makeEdit (const juce::String& xml, ProjectItemID id)
        {
            edits.push_back (std::make_unique<Edit> (Edit::Options { *engine, juce::ValueTree::fromXml (xml), id, Edit::forEditing, nullptr }));
            return *edits.back();
        }

        juce::File tempFolder() const { return engine->getTemporaryFileManager().getTempDirectory(); }

        std::vector<std::unique_ptr<Edit>> edits;
    };
} // namespace

//==============================================================================
TEST_F (EditTempFolderAndParameterTests, EachEditKeepsItsTemporaryFilesInAFolderOfItsOwn)
{
    makeEngineWithProject();
    auto& edit = makeEdit ("<EDIT><TEMPOTRACK/></EDIT>", ProjectItemID (12, 0x1f));
    const auto expected = tempFolder().getChildFile ("edit_c_1f");

    LogCollector log;
    EXPECT_EQ (edit.getTempDirectory (false), expected);
    EXPECT_FALSE (expected.exists()) << "asking without creating makes nothing";

    EXPECT_EQ (edit.getTempDirectory (true), expected);
    EXPECT_TRUE (expected.isDirectory());

    // The folder is worked out once.
    edit.setProjectItemID (ProjectItemID (13, 1));
    EXPECT_EQ (edit.getTempDirectory (false), expected);
    EXPECT_EQ (TemporaryFileManager::makeProxyRenderFile (edit, 5).getParentDirectory(), expected);
    EXPECT_TRUE (log.lines.isEmpty());

    // A folder that can't be made is only logged.
    auto& blocked = makeEdit ("<EDIT><TEMPOTRACK/></EDIT>", ProjectItemID (14, 2));
    const auto blockedFolder = tempFolder().getChildFile ("edit_e_2");
    ASSERT_TRUE (blockedFolder.replaceWithText ("in the way"));
    log.lines.clear();

    EXPECT_EQ (blocked.getTempDirectory (true), blockedFolder);
    EXPECT_EQ (log.lines, juce::StringArray { "*** ERROR: Failed to create edit temp folder: " + blockedFolder.getFullPathName() });
}

TEST_F (EditTempFolderAndParameterTests, TheVideoFileIsAProjectItem)
{
    const auto movie = projectFile.getSiblingFile ("movie.mp4");
    makeEngineWithProject ({ { 0x10, "movie", "video", "", "movie.mp4", 0.0 } });
    ASSERT_TRUE (movie.replaceWithText ("frames"));

    auto& edit = makeEdit ("<EDIT><TEMPOTRACK/></EDIT>", idOf (0x20));
    EXPECT_FALSE (edit.videoSource.get().isValid());

    // A file that the project has: its item.
    edit.setVideoFile (movie, "Film");
    EXPECT_EQ (edit.videoSource.get(), idOf (0x10));

    // The same file again changes nothing.
    edit.setVideoFile (movie, "Other");
    EXPECT_EQ (edit.videoSource.get(), idOf (0x10));

    // Another file: a new "video" item named after the file.
    const auto trailer = temp.file ("clips/Trailer.final.mov");
    edit.setVideoFile (trailer, "The trailer");
    const auto newID = edit.videoSource.get();
    ASSERT_TRUE (newID.isValid());
    EXPECT_NE (newID, idOf (0x10));

    auto item = engine->getProjectManager().getProjectItem (newID);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getType(), "video");
    EXPECT_EQ (item->getName(), "Trailer.final");
    EXPECT_EQ (item->getDescription(), "The trailer");
    EXPECT_EQ (item->getCategory(), ProjectItem::Category::video);

    // An edit outside any project is left without a video.
    auto& loose = makeEdit ("<EDIT><TEMPOTRACK/><VIDEO videoSource='51/10'/></EDIT>", ProjectItemID());
    ASSERT_TRUE (loose.videoSource.get().isValid());
    loose.setVideoFile (trailer, {});
    EXPECT_FALSE (loose.state.getChildWithName ("VIDEO").hasProperty ("videoSource"));
}

TEST_F (EditTempFolderAndParameterTests, MetadataDefaultsToThisYearAndTrackOne)
{
    makeEngineWithProject();
    const auto year = juce::String (juce::Time::getCurrentTime().getYear());

    auto bare = makeEdit ("<EDIT><TEMPOTRACK/></EDIT>", {}).getEditMetadata();

    for (auto* field : { &bare.artist, &bare.title, &bare.album, &bare.genre, &bare.comment })
        EXPECT_TRUE (field->isEmpty());

    EXPECT_EQ (bare.date, year);
    EXPECT_EQ (bare.trackNumber, "1");

    auto tagged = makeEdit ("<EDIT><TEMPOTRACK/><ID3VORBISMETADATA artist='Ann' title='Song' album='LP' genre='Pop' comment='c' trackNumber='7'/></EDIT>", {})
                      .getEditMetadata();
    EXPECT_EQ (tagged.artist, "Ann");
    EXPECT_EQ (tagged.title, "Song");
    EXPECT_EQ (tagged.album, "LP");
    EXPECT_EQ (tagged.genre, "Pop");
    EXPECT_EQ (tagged.comment, "c");
    EXPECT_EQ (tagged.date, year);
    EXPECT_EQ (tagged.trackNumber, "7");
}

TEST_F (EditTempFolderAndParameterTests, AutomatableParametersComeInAFixedOrder)
{
    makeEngineWithProject();
    engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());

    auto& edit = makeEdit ("<EDIT><TEMPOTRACK/><MASTERPLUGINS><PLUGIN type='testPlugin' params='m1,m2'/></MASTERPLUGINS>"
                           "<TRACK><PLUGIN type='testPlugin' params='a1'/></TRACK>"
                           "<FOLDERTRACK><PLUGIN type='testPlugin' params='f1'/><TRACK><PLUGIN type='testPlugin' params='b1'/></TRACK></FOLDERTRACK></EDIT>",
                           {});

    auto visitedWith = [&edit] (bool includeTracks)
    {
        juce::StringArray ids;
        edit.visitAllAutomatableParams (includeTracks, [&ids] (AutomatableParameter& p)
                                        { ids.add (p.paramID); });
        return ids;
    };

    const juce::StringArray withoutTracks { "master volume", "master pan", "m1", "m2" };
    EXPECT_EQ (visitedWith (false), withoutTracks);

    auto all = withoutTracks;
    all.addArray (juce::StringArray { "a1", "f1", "b1" });
    EXPECT_EQ (visitedWith (true), all) << "the master track's plugins only once";

    juce::StringArray listed;

    for (auto* p : edit.getAllAutomatableParams (false))
        listed.add (p->paramID);

    EXPECT_EQ (listed, all) << "the list always holds the tracks' parameters";
}
