#pragma once

#include <ostrel_engine/playback/devices/ostrel_InputDevice.h>

namespace ostrel::engine
{
    /** The common base of every MIDI input; on from construction. */
    class MidiInputDevice : public InputDevice
    {
    public:
        MidiInputDevice (Engine&, const juce::String& type, const juce::String& name, const juce::String& deviceID);
        ~MidiInputDevice() override;

        bool isMidi() const override { return true; }

        /** Stores a changed flag. */
        void setEnabled (bool) override;

    private:
        JUCE_DECLARE_NON_COPYABLE (MidiInputDevice)
    };
} // namespace ostrel::engine
