#include "../tracks/TrackTestSupport.h"

#include <cmath>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;

namespace
{
    /** A plugin that counts its live instances, and fails to load when its state says so. */
    class CountingPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "countingPlugin";
        static inline int live = 0;

        explicit CountingPlugin (PluginCreationInfo info)
            : Plugin (info)
        {
            if (state.getProperty ("fail"))
                throw std::runtime_error ("failed");

            ++live;
        }

        ~CountingPlugin() override
        {
            notifyListenersOfDeletion();
            --live;
        }

        juce::String getName() const override { return {}; }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return {}; }
    };

    class EditCreationTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<CountingPlugin>>());
        }

        static int countUndoableTransactions (Edit& edit, int n)
        {
            auto& um = edit.getUndoManager();
            um.clearUndoHistory();

            for (int i = 0; i < n; ++i)
            {
                um.beginNewTransaction();
                edit.state.setProperty ("counter", i, &um);
            }

            int undone = 0;

            while (um.undo())
                ++undone;

            return undone;
        }
    };
} // namespace

TEST_F (EditCreationTests, ANewEditHasOneAudioTrackToTheDefaultOutputAndAMasterAtMinusThreeDecibels)
{
    for (auto role : { Edit::forEditing, Edit::noPlayback | Edit::noProxies | Edit::noPluginLoading })
    {
        auto edit = Edit::createEdit (*engine, role);
        ASSERT_NE (edit, nullptr);
        EXPECT_TRUE (edit->fullyConstructed);
        EXPECT_EQ (edit->role, role);

        auto audioTracks = getTracksOfType<AudioTrack> (*edit, true);
        ASSERT_EQ (audioTracks.size(), 1);
        EXPECT_EQ (audioTracks[0]->getOutput().getOutputName(), "(default audio output)");
        EXPECT_EQ (audioTracks[0]->state.getChildWithName ("OUTPUTDEVICES").getChildWithName ("DEVICE").getProperty ("name").toString(),
                   "(default audio output)");

        EXPECT_NEAR (edit->getMasterVolumePlugin()->volume.get(), std::exp (-0.45), 1.0e-6);

        const auto id = edit->getProjectItemID();
        EXPECT_EQ (id.getProjectID(), 0);
        EXPECT_GE (id.getItemID(), 0);
        EXPECT_LT (id.getItemID(), 67108863);
        EXPECT_EQ (edit->state.getProperty ("projectID").toString(), id.toString());
        EXPECT_EQ (edit->state.getProperty ("appVersion").toString(), engine->getPropertyStorage().getApplicationVersion());

        // 30 undo levels keep many small transactions; any other role keeps one level.
        const auto kept = countUndoableTransactions (*edit, 40);

        if (role == Edit::forEditing)
            EXPECT_EQ (kept, 40);
        else
            EXPECT_LT (kept, 40);
    }
}

TEST_F (EditCreationTests, AnEditFromStateSharesTheTreeAndAddsNoAudioTrack)
{
    auto state = juce::ValueTree::fromXml ("<EDIT projectID='0/2a'><FOLDERTRACK name='f'/></EDIT>");
    Edit::LoadStatus status;
    auto edit = Edit::createEditFromState (*engine, state, Edit::forEditing, &status);

    ASSERT_NE (edit, nullptr);
    EXPECT_TRUE (edit->state == state);
    EXPECT_EQ (edit->getProjectItemID(), ProjectItemID (0, 0x2a));
    EXPECT_TRUE (getTracksOfType<AudioTrack> (*edit, true).isEmpty());
    EXPECT_EQ (getAllTracks (*edit).size(), 6) << "the folder and the five global tracks";
    EXPECT_TRUE (status.completed.load());
    EXPECT_NEAR (edit->getMasterVolumePlugin()->volume.get(), std::exp (-0.45), 1.0e-6);

    // An abandoned load is still built to the end and handed out; the loader discards it.
    Edit::LoadStatus abandoned;
    abandoned.shouldExit = true;
    auto discarded = Edit::createEditFromState (*engine, juce::ValueTree ("EDIT"), Edit::forEditing, &abandoned);
    ASSERT_NE (discarded, nullptr);
    EXPECT_TRUE (discarded->fullyConstructed);
    EXPECT_FALSE (abandoned.completed.load());
    EXPECT_EQ (abandoned.totalTracks.load(), 0);
}

TEST_F (EditCreationTests, AnEditThatFailedToBuildIsDeletedLaterAndNeverHandedOut)
{
    auto state = juce::ValueTree::fromXml ("<EDIT><MASTERPLUGINS><PLUGIN type='countingPlugin'/><PLUGIN type='countingPlugin' fail='1'/></MASTERPLUGINS></EDIT>");
    auto edit = Edit::createEdit (Edit::Options { *engine, state, {}, Edit::forEditing });

    EXPECT_EQ (edit, nullptr);
    EXPECT_EQ (CountingPlugin::live, 1) << "not deleted during the factory call";

    runMessageLoopFor (50);
    EXPECT_EQ (CountingPlugin::live, 0) << "but at the next pass of the message loop";
    EXPECT_TRUE (engine->getOpenEditRegistry().getEdits().isEmpty());
}

TEST_F (EditCreationTests, TheEditLoaderMakesAFreshTreeForAMissingOrEmptyFile)
{
    const auto id = ProjectItemID (0, 77);

    for (auto file : { juce::File(), temp.file ("missing.edit") })
    {
        auto tree = loadEditFromFile (*engine, file, id);
        EXPECT_TRUE (tree.hasType ("EDIT")) << file.getFullPathName();
        EXPECT_EQ (tree.getProperty ("projectID").toString(), id.toString());
        EXPECT_EQ (tree.getProperty ("appVersion").toString(), engine->getPropertyStorage().getApplicationVersion());
    }

    auto empty = temp.file ("empty.edit");
    ASSERT_TRUE (empty.create().wasOk());
    EXPECT_TRUE (loadEditFromFile (*engine, empty, id).hasType ("EDIT"));

    auto xml = temp.file ("song.edit");
    ASSERT_TRUE (xml.replaceWithText ("<EDIT projectID='0/1' appVersion='old'><TRACK name='t'/></EDIT>"));
    auto tree = loadEditFromFile (*engine, xml, id);
    EXPECT_EQ (tree.getProperty ("projectID").toString(), id.toString());
    EXPECT_EQ (tree.getProperty ("appVersion").toString(), "old");
    EXPECT_TRUE (tree.getChildWithName ("TRACK").isValid());

    auto garbage = temp.file ("garbage.edit");
    ASSERT_TRUE (garbage.replaceWithText ("not an edit at all"));
    EXPECT_FALSE (loadEditFromFile (*engine, garbage, id).isValid());
}
