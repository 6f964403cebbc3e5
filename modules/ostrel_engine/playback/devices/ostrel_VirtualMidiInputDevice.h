#pragma once

#include <ostrel_engine/playback/devices/ostrel_MidiInputDevice.h>

namespace ostrel::engine
{
    /** A MIDI input that merges hardware inputs, or the MIDI of a track offered as an input to
        other tracks. A track device starts switched off. */
    class VirtualMidiInputDevice : public MidiInputDevice
    {
    public:
        /** The type is "Track MIDI Input" for a track device, else "Virtual MIDI Input". */
        VirtualMidiInputDevice (Engine&, const juce::String& name, DeviceType, const juce::String& deviceID, bool useAllInputs);
        ~VirtualMidiInputDevice() override;

        /** A track device shows its alias (or name) and its type. */
        juce::String getSelectableDescription() override;

        DeviceType getDeviceType() const override { return deviceType; }

        /** Merge every hardware input. */
        const bool useAllInputs;

    private:
        const DeviceType deviceType;

        JUCE_DECLARE_NON_COPYABLE (VirtualMidiInputDevice)
    };
} // namespace ostrel::engine
