#include "../tracks/AudioTrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_LaunchHandle.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>
#include <ostrel_engine/model/edit/ostrel_SceneWatcher.h>

#include <map>
#include <vector>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** An input instance whose punch-in time a test sets. */
    struct PunchInInstance : public TestInputInstance
    {
        using TestInputInstance::TestInputInstance;

        ostrel::core::TimePosition getPunchInTime (EditItemID) override { return punchIn; }

        ostrel::core::TimePosition punchIn;
    };

    struct RecordingListener : public SceneWatcher::Listener
    {
        void slotUpdated (int track, int slot) override { calls.push_back ({ track, slot }); }

        std::vector<std::pair<int, int>> calls;
    };

    class SceneTests : public AudioTrackFixture
    {
    protected:
        /** An edit whose audio tracks each hold the given number of empty slots, and the same
            number of scenes. */
        void makeEdit (int numTracks, int numScenes)
        {
            juce::String xml ("<EDIT><TEMPOTRACK/>");

            for (int i = 0; i < numTracks; ++i)
                xml << "<TRACK name='t" << i << "'/>";

            edit = loadEdit (xml + "</EDIT>");
            scenes().growToCount (numScenes);
            edit->getUndoManager().clearUndoHistory();
        }

        SceneList& scenes() { return edit->getSceneList(); }

        ClipSlot* slot (int track, int index) { return audioTrack (track)->getClipSlotList().getClipSlots()[index]; }
        int numSlots (int track) { return audioTrack (track)->getClipSlotList().getClipSlots().size(); }

        /** Puts a new MIDI clip into the slot and gives it a launch handle. */
        std::shared_ptr<LaunchHandle> addClipWithHandle (int track, int index)
        {
            auto* s = slot (track, index);
            auto clip = insertMidiClip (*s, "clip", ostrel::core::TimeRange::between ({}, ostrel::core::TimePosition::fromSeconds (1.0)));
            EXPECT_NE (clip, nullptr);
            auto handle = makeLaunchHandle();
            handles[clip->itemID] = handle;
            return handle;
        }

        /** Lets the watcher find the handles made by addClipWithHandle(). */
        void watchHandles()
        {
            scenes().sceneWatcher.launchHandleOfClip = [this] (Clip& c) -> std::shared_ptr<LaunchHandle>
            {
                auto found = handles.find (c.itemID);
                return found != handles.end() ? found->second : nullptr;
            };
        }

        PunchInInstance& addRecordingInstance()
        {
            if (midiKeys == nullptr)
                midiKeys = std::make_unique<VirtualMidiInputDevice> (*engine, "Keys", InputDevice::virtualMidiDevice, "midiin_keys", false);

            auto& transport = edit->getTransport();

            if (transport.playbackContext == nullptr)
                transport.playbackContext = std::make_unique<EditPlaybackContext> (transport);

            return *static_cast<PunchInInstance*> (transport.playbackContext->midiInputs.add (new PunchInInstance (*midiKeys, *transport.playbackContext)));
        }

        /** Runs polls until the listener has the number of calls, then a few more polls, and
            returns the calls made meanwhile. */
        std::vector<std::pair<int, int>> pollFor (RecordingListener& l, size_t expectedCalls)
        {
            l.calls.clear();
            zephlan::test::runMessageLoopUntil ([&]
                                                { return l.calls.size() >= expectedCalls; },
                                                2000);
            zephlan::test::runMessageLoopFor (150);
            auto calls = l.calls;
            l.calls.clear();
            return calls;
        }

        std::map<EditItemID, std::shared_ptr<LaunchHandle>> handles;
    };

    using Calls = std::vector<std::pair<int, int>>;
} // namespace

//==============================================================================
TEST_F (SceneTests, TheSceneListIsMadeOnFirstUseAndScenesEditThroughTheUndoManager)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto& um = edit->getUndoManager();
    um.clearUndoHistory();

    EXPECT_FALSE (edit->state.getChildWithName ("SCENES").isValid());
    auto& list = edit->getSceneList();
    EXPECT_EQ (&edit->getSceneList(), &list);
    EXPECT_TRUE (list.state.isAChildOf (edit->state));
    EXPECT_TRUE (um.canUndo()) << "the element is added undoably";

    list.growToCount (1);
    auto* scene = list.getScenes()[0];
    ASSERT_NE (scene, nullptr);
    EXPECT_EQ (scene->getSelectableDescription(), "Scene");
    EXPECT_EQ (scene->getIndex(), 0);
    EXPECT_EQ (scene->name.get(), "");
    EXPECT_EQ (scene->colour.get(), juce::Colour());

    ChangeCounter counter;
    scene->addListener (&counter);

    um.beginNewTransaction();
    scene->name = "Verse";
    scene->colour = juce::Colours::red;
    EXPECT_EQ (scene->state["name"].toString(), "Verse");
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return counter.changes > 0; }));

    um.undo();
    EXPECT_EQ (scene->name.get(), "");
    EXPECT_EQ (scene->colour.get(), juce::Colour());
    scene->removeListener (&counter);
}

TEST_F (SceneTests, GrowingMakesEveryAudioTrackHoldASlotPerScene)
{
    makeEdit (2, 2);
    EXPECT_EQ (scenes().getNumScenes(), 2);

    // A track that has fewer slots than there are scenes gets them, though no scene is added.
    audioTrack (1)->getClipSlotList().state.removeAllChildren (nullptr);
    ASSERT_EQ (numSlots (1), 0);

    scenes().growToCount (1);
    EXPECT_EQ (scenes().getNumScenes(), 2);
    EXPECT_EQ (numSlots (0), 2);
    EXPECT_EQ (numSlots (1), 2);

    scenes().growToCount (4);
    EXPECT_EQ (scenes().getNumScenes(), 4);
    EXPECT_EQ (numSlots (0), 4);
    EXPECT_EQ (numSlots (1), 4);
}

TEST_F (SceneTests, InsertingASceneInsertsASlotOnEveryTrackAndUndoesTogether)
{
    makeEdit (2, 3);
    auto* oldFirst = scenes().getScenes()[0];
    auto* oldFirstSlot = slot (1, 0);
    auto& um = edit->getUndoManager();

    um.beginNewTransaction();
    auto* inserted = scenes().insertScene (0);
    ASSERT_NE (inserted, nullptr);
    EXPECT_EQ (inserted->getIndex(), 0);
    EXPECT_EQ (oldFirst->getIndex(), 1);
    EXPECT_EQ (numSlots (0), 4);
    EXPECT_EQ (numSlots (1), 4);
    EXPECT_EQ (slot (1, 1), oldFirstSlot);

    um.undo();
    EXPECT_EQ (scenes().getNumScenes(), 3);
    EXPECT_EQ (scenes().getScenes()[0], oldFirst);
    EXPECT_EQ (numSlots (0), 3);
    EXPECT_EQ (slot (1, 0), oldFirstSlot);

    // Outside the list: the scene and slots are appended, but no scene is returned.
    EXPECT_EQ (scenes().insertScene (-1), nullptr);
    EXPECT_EQ (scenes().insertScene (99), nullptr);
    EXPECT_EQ (scenes().getNumScenes(), 5);
    EXPECT_EQ (numSlots (0), 5);
    EXPECT_NE (scenes().insertScene (5), nullptr) << "one past the end is inside after insertion";
}

TEST_F (SceneTests, DeletingASceneRemovesItsSlotAndClipOnEveryTrack)
{
    makeEdit (3, 3);
    addClipWithHandle (0, 1);
    addClipWithHandle (1, 0);
    const auto clipState = slot (0, 1)->getClips()[0]->state;

    // The third track has fewer slots than that index and is left alone.
    audioTrack (2)->getClipSlotList().state.removeAllChildren (nullptr);
    audioTrack (2)->getClipSlotList().ensureNumberOfSlots (1);

    auto& um = edit->getUndoManager();
    um.beginNewTransaction();

    const auto keptSlotID = slot (0, 2)->itemID;
    const auto removedSlotID = slot (0, 1)->itemID;
    scenes().deleteScene (*scenes().getScenes()[1]);

    EXPECT_EQ (scenes().getNumScenes(), 2);
    EXPECT_EQ (numSlots (0), 2);
    EXPECT_EQ (numSlots (1), 2);
    EXPECT_EQ (numSlots (2), 1);
    EXPECT_EQ (slot (0, 1)->itemID, keptSlotID);
    EXPECT_FALSE (clipState.getParent().isValid()) << "the clip left the edit";
    EXPECT_EQ (slot (1, 0)->getClips().size(), 1) << "other slots keep their clips";

    um.undo();
    EXPECT_EQ (scenes().getNumScenes(), 3);
    EXPECT_EQ (numSlots (0), 3);
    EXPECT_EQ (slot (0, 1)->itemID, removedSlotID);
    ASSERT_EQ (slot (0, 1)->getClips().size(), 1);
    EXPECT_EQ (slot (0, 1)->getClips()[0]->state, clipState);
}

//==============================================================================
TEST_F (SceneTests, TheWatcherPollsOnlyWhileThereAreScenes)
{
    makeEdit (1, 0);
    auto& watcher = scenes().sceneWatcher;
    EXPECT_FALSE (watcher.isPolling());

    scenes().state.appendChild (juce::ValueTree ("OTHER"), nullptr);
    EXPECT_FALSE (watcher.isPolling()) << "only scene elements count";
    scenes().state.removeAllChildren (nullptr);

    scenes().growToCount (2);
    EXPECT_TRUE (watcher.isPolling());

    scenes().state.removeChild (0, nullptr);
    EXPECT_TRUE (watcher.isPolling());
    scenes().state.removeChild (0, nullptr);
    EXPECT_FALSE (watcher.isPolling());
}

TEST_F (SceneTests, EachSlotChangeIsReportedOnceAndAVanishedSlotOnceMore)
{
    makeEdit (2, 2);
    watchHandles();
    RecordingListener listener;
    scenes().sceneWatcher.addListener (&listener);

    EXPECT_EQ (pollFor (listener, 0), Calls {}) << "empty slots are not observed";

    auto handle = addClipWithHandle (1, 1);
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 1, 1 } }));

    handle->play (std::nullopt);
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 1, 1 } })) << "queued";

    handle->setPlayingStatus (LaunchHandle::PlayState::playing);
    handle->clearQueuedState();
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 1, 1 } })) << "playing, nothing queued";

    handle->stop (ostrel::engine::MonotonicBeat { ostrel::core::BeatPosition::fromBeats (8.0) });
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 1, 1 } })) << "stop queued";

    EXPECT_EQ (pollFor (listener, 0), Calls {}) << "nothing changed";

    slot (1, 1)->getClips()[0]->removeFromParent();
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 1, 1 } })) << "the slot is no longer observed";
    EXPECT_EQ (pollFor (listener, 0), Calls {});

    scenes().sceneWatcher.removeListener (&listener);
}

TEST_F (SceneTests, ARecordingSlotReportsItsPunchInState)
{
    makeEdit (1, 2);
    RecordingListener listener;
    scenes().sceneWatcher.addListener (&listener);

    auto& input = addRecordingInstance();
    input.addDestination (slot (0, 1)->itemID, true);
    input.punchIn = ostrel::core::TimePosition::fromSeconds (4.0);
    edit->getTransport().setPosition (ostrel::core::TimePosition::fromSeconds (1.0));

    EXPECT_EQ (pollFor (listener, 0), Calls {}) << "armed but not recording";

    input.recording = true;
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 0, 1 } })) << "punch-in ahead";

    edit->getTransport().setPosition (ostrel::core::TimePosition::fromSeconds (3.0));
    EXPECT_EQ (pollFor (listener, 0), Calls {}) << "still ahead";

    edit->getTransport().setPosition (ostrel::core::TimePosition::fromSeconds (4.0));
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 0, 1 } })) << "the play head reached the punch-in";

    input.recording = false;
    EXPECT_EQ (pollFor (listener, 1), (Calls { { 0, 1 } })) << "no longer observed";

    scenes().sceneWatcher.removeListener (&listener);
}

TEST_F (SceneTests, DeletingATrackShiftsTheKeysOfLaterTracks)
{
    makeEdit (3, 1);
    watchHandles();
    addClipWithHandle (0, 0);
    addClipWithHandle (1, 0)->setPlayingStatus (LaunchHandle::PlayState::playing);
    addClipWithHandle (2, 0)->setPlayingStatus (LaunchHandle::PlayState::playing);

    RecordingListener listener;
    scenes().sceneWatcher.addListener (&listener);
    EXPECT_EQ (pollFor (listener, 3), (Calls { { 0, 0 }, { 1, 0 }, { 2, 0 } }));

    // The playing second track becomes the first: its key changes state; the third becomes
    // the second, in the same state; the third key goes.
    edit->deleteTrack (audioTrack (0));
    EXPECT_EQ (pollFor (listener, 2), (Calls { { 0, 0 }, { 2, 0 } }));

    scenes().sceneWatcher.removeListener (&listener);
}

//==============================================================================
TEST (LaunchHandleTests, StopQueuesOnlyWhilePlayingAndOtherwiseCancelsAQueuedPlay)
{
    auto handle = makeLaunchHandle();
    EXPECT_EQ (handle->getPlayingStatus(), LaunchHandle::PlayState::stopped);
    EXPECT_EQ (handle->getQueuedStatus(), std::nullopt);

    handle->play (MonotonicBeat { ostrel::core::BeatPosition::fromBeats (4.0) });
    EXPECT_EQ (handle->getQueuedStatus(), LaunchHandle::QueueState::playQueued);
    ASSERT_TRUE (handle->getQueuedTime().has_value());
    EXPECT_EQ (handle->getQueuedTime()->v.inBeats(), 4.0);

    handle->stop (std::nullopt);
    EXPECT_EQ (handle->getQueuedStatus(), std::nullopt) << "a queued play is cancelled";

    handle->setPlayingStatus (LaunchHandle::PlayState::playing);
    handle->stop (std::nullopt);
    EXPECT_EQ (handle->getQueuedStatus(), LaunchHandle::QueueState::stopQueued);
    EXPECT_EQ (handle->getQueuedTime(), std::nullopt) << "as soon as possible";
}
