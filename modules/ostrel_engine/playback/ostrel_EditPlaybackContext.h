#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Edit;
    class InputDeviceInstance;
    class TransportControl;

    /** The playback state of one edit on the devices: the instances of the input devices it
        uses. Owned by the edit's transport while it has one.
    */
    class EditPlaybackContext
    {
    public:
        explicit EditPlaybackContext (TransportControl&);
        ~EditPlaybackContext();

        /** The wave inputs, then the MIDI inputs, each list in order. */
        juce::Array<InputDeviceInstance*> getAllInputs() const;

        Edit& edit;
        TransportControl& transport;

        juce::OwnedArray<InputDeviceInstance> waveInputs, midiInputs;

    private:
        JUCE_DECLARE_NON_COPYABLE (EditPlaybackContext)
    };
} // namespace ostrel::engine
