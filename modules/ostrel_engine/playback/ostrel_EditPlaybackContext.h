#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_graph/playhead/ostrel_PlayHead.h>

namespace ostrel::engine
{
    class Edit;
    class InputDevice;
    class InputDeviceInstance;
    class TransportControl;

    /** The playback state of one edit on the devices: the instances of the input devices it
        uses and, when the edit may play, the node playback context with the play head. Owned by
        the edit's transport while it has one.
    */
    class EditPlaybackContext
    {
    public:
        /** Makes the node playback context unless the edit must not play, and puts its play head
            at the transport's position. */
        explicit EditPlaybackContext (TransportControl&);
        ~EditPlaybackContext();

        //==============================================================================
        /** The part that plays the edit's graph: the play head and the rate it runs at. */
        class NodePlaybackContext
        {
        public:
            NodePlaybackContext (EditPlaybackContext& owner, double sampleRate);

            /** The rate of the graph player. */
            double getSampleRate() const noexcept { return sampleRate.load(); }
            void setSampleRate (double) noexcept;

            EditPlaybackContext& owner;
            graph::PlayHead playHead;

        private:
            std::atomic<double> sampleRate;

            JUCE_DECLARE_NON_COPYABLE (NodePlaybackContext)
        };

        /** Absent when the edit must not play. */
        NodePlaybackContext* getNodePlaybackContext() const noexcept { return nodePlaybackContext.get(); }

        /** The play head, or null when the edit must not play. */
        graph::PlayHead* getPlayHead() const noexcept;

        /** The rate of the graph player; 0 when the edit must not play. */
        double getSampleRate() const noexcept;

        //==============================================================================
        /** The wave inputs, then the MIDI inputs, each list in order. */
        juce::Array<InputDeviceInstance*> getAllInputs() const;

        /** The instance of the device, searching the wave inputs first; null when none. */
        InputDeviceInstance* getInputFor (const InputDevice*) const;

        //==============================================================================
        /** The timeline time at the start of the play head's current device range; none when the
            edit must not play. Any thread. */
        std::optional<core::TimePosition> getAudibleTimelineTime() const;

        /** The play head's loop range in seconds, both ends read together; none when the edit
            must not play. Any thread. */
        std::optional<core::TimeRange> getLoopTimes() const;

        //==============================================================================
        Edit& edit;
        TransportControl& transport;

        juce::OwnedArray<InputDeviceInstance> waveInputs, midiInputs;

    private:
        std::unique_ptr<NodePlaybackContext> nodePlaybackContext;

        JUCE_DECLARE_NON_COPYABLE (EditPlaybackContext)
    };
} // namespace ostrel::engine
