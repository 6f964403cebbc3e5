#include "ostrel_SceneWatcher.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/clips/ostrel_LaunchHandle.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier sceneType ("SCENE");
        constexpr int pollIntervalMs = 33;
    } // namespace

    bool SceneWatcher::SlotRecord::hasSameStateAs (const SlotRecord& other) const
    {
        return playState == other.playState && queuedState == other.queuedState && recordingState == other.recordingState;
    }

    //==============================================================================
    SceneWatcher::SceneWatcher (const juce::ValueTree& scenesState, Edit& e)
        : launchHandleOfClip ([] (Clip&)
                              { return std::shared_ptr<LaunchHandle>(); })
        , state (scenesState)
        , edit (e)
    {
        state.addListener (this);
        updateTimer();
    }

    SceneWatcher::~SceneWatcher()
    {
        stopTimer();
        state.removeListener (this);
    }

    void SceneWatcher::addListener (Listener* l)
    {
        listeners.add (l);
    }

    void SceneWatcher::removeListener (Listener* l)
    {
        listeners.remove (l);
    }

    void SceneWatcher::updateTimer()
    {
        if (state.getNumChildren() == 0)
            stopTimer();
        else if (! isTimerRunning())
            startTimer (pollIntervalMs);
    }

    void SceneWatcher::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
    {
        if (parent == state && child.hasType (sceneType))
            updateTimer();
    }

    void SceneWatcher::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
    {
        if (parent == state && child.hasType (sceneType))
            updateTimer();
    }

    //==============================================================================
    double SceneWatcher::getCurrentPosition() const
    {
        // The playback context keeps no play head of its own yet, so the transport's position
        // stands for it.
        return edit.getTransport().getPosition().inSeconds();
    }

    std::optional<SceneWatcher::SlotRecord> SceneWatcher::observeSlot (ClipSlot& slot, double currentPosition)
    {
        if (auto* destination = slot.getInputDestination())
        {
            if (destination->input.isRecording (destination->targetID))
            {
                SlotRecord record;
                const auto punchIn = destination->input.getPunchInTime (destination->targetID).inSeconds();
                record.recordingState = punchIn > currentPosition ? 1 : 2;
                return record;
            }
        }

        auto clips = slot.getClips();

        if (clips.isEmpty() || launchHandleOfClip == nullptr)
            return std::nullopt;

        auto handle = launchHandleOfClip (*clips.getFirst());

        if (handle == nullptr)
            return std::nullopt;

        SlotRecord record;
        record.playState = static_cast<std::uint8_t> (handle->getPlayingStatus());

        if (auto queued = handle->getQueuedStatus())
            record.queuedState = static_cast<std::uint8_t> (*queued);

        return record;
    }

    void SceneWatcher::notify (SlotKey key)
    {
        listeners.call ([key] (Listener& l)
                        { l.slotUpdated (key.audioTrackIndex, key.slotIndex); });
    }

    void SceneWatcher::timerCallback()
    {
        const auto currentPosition = getCurrentPosition();
        const auto audioTracks = getTracksOfType<AudioTrack> (edit, true);

        for (int trackIndex = 0; trackIndex < audioTracks.size(); ++trackIndex)
        {
            const auto slots = audioTracks.getUnchecked (trackIndex)->getClipSlotList().getClipSlots();

            for (int slotIndex = 0; slotIndex < slots.size(); ++slotIndex)
            {
                auto observed = observeSlot (*slots.getUnchecked (slotIndex), currentPosition);

                if (! observed)
                    continue;

                observed->generation = generation;
                const SlotKey key { trackIndex, slotIndex };
                auto found = slotStates.find (key);

                if (found == slotStates.end())
                {
                    slotStates.emplace (key, *observed);
                    notify (key);
                }
                else if (found->second.hasSameStateAs (*observed))
                {
                    found->second.generation = generation;
                }
                else
                {
                    found->second = *observed;
                    notify (key);
                }
            }
        }

        // Slots not seen by this poll were skipped or have gone.
        for (auto i = slotStates.begin(); i != slotStates.end();)
        {
            if (i->second.generation != generation)
            {
                notify (i->first);
                i = slotStates.erase (i);
            }
            else
            {
                ++i;
            }
        }

        ++generation;
    }
} // namespace ostrel::engine
