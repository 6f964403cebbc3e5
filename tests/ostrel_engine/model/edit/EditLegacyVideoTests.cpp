#include "EditFileTestSupport.h"

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using EditLegacyVideoTests = EditFileFixture;
} // namespace

TEST_F (EditLegacyVideoTests, AnOldVideoFileBecomesAVideoItemOfTheEditsProject)
{
    makeEngineWithProject ({ writeProjectEdit (0x10, "Song.zedit", "<EDIT/>") });
    const auto movie = temp.file ("films/Opening Titles.mov");
    movie.getParentDirectory().createDirectory();
    ASSERT_TRUE (movie.replaceWithText ("frames"));

    auto state = juce::ValueTree::fromXml ("<EDIT><TEMPOTRACK/><VIDEO videoFile='" + movie.getFullPathName() + "'/></EDIT>");
    Edit edit (Edit::Options { *engine, state, idOf (0x10), Edit::forEditing, nullptr });

    const auto id = edit.videoSource.get();
    ASSERT_TRUE (id.isValid());
    EXPECT_EQ (id.getProjectID(), projectNumber);

    auto item = engine->getProjectManager().getProjectItem (id);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getType(), "video");
    EXPECT_EQ (item->getName(), "Opening Titles");
    EXPECT_EQ (item->getDescription(), "");
    EXPECT_EQ (item->getCategory(), ProjectItem::Category::video);
    EXPECT_EQ (item->getSourceFile(), movie) << "the file is not copied";

    // The old property is left in place.
    EXPECT_EQ (edit.state.getChildWithName ("VIDEO").getProperty ("videoFile").toString(), movie.getFullPathName());
}
