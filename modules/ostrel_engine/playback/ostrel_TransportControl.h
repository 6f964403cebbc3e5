#pragma once

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeSnapGrid.h>

namespace ostrel::engine
{
    class Edit;
    class EditPlaybackContext;
    class Engine;

    /** The transport of one edit: its play position and loop range, kept in the edit's "TRANSPORT" tree. */
    class TransportControl
    {
    public:
        TransportControl (Edit&, const juce::ValueTree& transportState);
        ~TransportControl();

        Engine& engine;
        Edit& edit;
        juce::ValueTree state;

        /** The transport's requests and status: a "TRANSPORT" tree of its own that is never saved. */
        class TransportState
        {
        public:
            TransportState();

            juce::ValueTree state;
            juce::CachedValue<bool> playing, recording, discardRecordings, clearDevices, canSendMMCStop, justSendMMCIfEnabled;
            juce::CachedValue<bool> allowRecordingIfNoInputsArmed;

        private:
            JUCE_DECLARE_NON_COPYABLE (TransportState)
        };

        const std::unique_ptr<TransportState> transportState;

        /** Whether positions snap to the timecode grid: "snapToTimecode", default true. */
        juce::CachedValue<bool> snapToTimecode;

        /** Whether playback loops between the loop points: "looping", default false. */
        juce::CachedValue<bool> looping;

        /** The grid positions snap to; the host sets it. */
        TimecodeSnapGrid snapType;

        bool isPlaying() const { return transportState->playing.get(); }
        bool isRecording() const { return transportState->recording.get(); }

        /** Asks the transport to stop: writes the three flags, then "playing" false. */
        void stop (bool discardRecordings, bool clearDevices, bool canSendMMCStop);

        /** Stops a recording transport, keeping what it recorded; nothing otherwise. */
        void stopIfRecording();

        /** Stops a playing transport, keeping what it recorded; nothing otherwise. */
        void stopIfPlaying();

        /** Asks the transport to play: "justSendMMCIfEnabled" takes the flag, then "playing" true. */
        void play (bool justSendMMCIfEnabled);

        /** Asks the transport to record: writes both flags, then "recording" true. */
        void record (bool justSendMMCIfEnabled, bool allowRecordingIfNoInputsArmed);

        core::TimePosition getPosition() const;
        void setPosition (core::TimePosition);

        /** The play-start mark ("start"), where playback begins again when the host resets the
            cursor on play. */
        core::TimePosition getStartPosition() const;
        void setStartPosition (core::TimePosition);

        /** The range between the two loop points, the smaller first. */
        core::TimeRange getLoopRange() const;
        void setLoopRange (core::TimeRange);

        /** Told that the edit changed in a way that needs a new playback graph: rebuilds it when
            idle, otherwise marks it for rebuilding. Without a playback context there is nothing
            to rebuild. */
        void editHasChanged();

        /** Makes the edit's playback context when there is none (its graph again when
            alwaysReallocate is set), unless the edit's role keeps it off the devices. */
        void ensureContextAllocated (bool alwaysReallocate = false);

        /** Deletes the edit's playback context and its graph; safe when there is none. */
        void freePlaybackContext();

        /** The edit's playback context, or null while there is none. */
        EditPlaybackContext* getCurrentPlaybackContext() const noexcept { return playbackContext.get(); }

        /** The playback context, absent while the transport is idle and freed. */
        std::unique_ptr<EditPlaybackContext> playbackContext;

        /** How many times the edit asked for a new playback graph, and for a playback context.
            Kept for diagnostics. */
        std::atomic<int> numEditChangeNotices { 0 }, numContextRequests { 0 };

    private:
        JUCE_DECLARE_NON_COPYABLE (TransportControl)
    };
} // namespace ostrel::engine
