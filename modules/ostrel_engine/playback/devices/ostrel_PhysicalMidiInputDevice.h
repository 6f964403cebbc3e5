#pragma once

#include <atomic>
#include <juce_audio_devices/juce_audio_devices.h>
#include <ostrel_engine/playback/devices/ostrel_MidiInputDevice.h>

namespace ostrel::engine
{
    /** An input from one MIDI port of the machine. The edit that follows timecode or machine
        control sets its three flags on the message thread; the port's input thread reads them. */
    class PhysicalMidiInputDevice : public MidiInputDevice
    {
    public:
        /** Type "MIDI Input", named after the port; the device identifier is "midiin_" and the
            hexadecimal hash of the port identifier. */
        PhysicalMidiInputDevice (Engine&, const juce::MidiDeviceInfo&);
        ~PhysicalMidiInputDevice() override;

        DeviceType getDeviceType() const override { return physicalMidiDevice; }

        const juce::MidiDeviceInfo deviceInfo;

        /** Whether MIDI timecode from this port drives the transport. */
        std::atomic<bool> acceptsTimecode { false };

        /** Whether machine-control messages from this port drive the transport. */
        std::atomic<bool> acceptsMachineControl { false };

        /** Whether the hours of incoming timecode are ignored. */
        std::atomic<bool> ignoresHours { false };

    private:
        JUCE_DECLARE_NON_COPYABLE (PhysicalMidiInputDevice)
    };
} // namespace ostrel::engine
