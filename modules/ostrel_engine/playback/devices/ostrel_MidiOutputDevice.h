#pragma once

#include <atomic>
#include <juce_audio_devices/juce_audio_devices.h>
#include <ostrel_engine/playback/devices/ostrel_OutputDevice.h>

namespace ostrel::engine
{
    class ControlSurface;
    class Edit;

    /** An output to one MIDI port; enabled from construction. */
    class MidiOutputDevice : public OutputDevice
    {
    public:
        /** Type "MIDI Output", named after the port; uses the program manager's default set. */
        MidiOutputDevice (Engine&, const juce::MidiDeviceInfo&);
        ~MidiOutputDevice() override;

        bool isMidi() const override { return true; }

        /** Stores a changed flag and tells the listeners. */
        void setEnabled (bool) override;

        /** 1 + the index of the program manager's first set named like the device's program-name
            set, or 0 (General MIDI) when none is. */
        int getProgramNameSetIndex() const;

        const juce::MidiDeviceInfo deviceInfo;

        /** The name of the program-name set that names the programs of this port. */
        juce::String programNameSet;

        /** The control surface that uses this port, or null. */
        ControlSurface* controlSurface = nullptr;

        /** Whether an edit sends machine-control messages through this port. */
        std::atomic<bool> sendsMachineControl { false };

        /** The edit whose transport the machine-control messages follow; null for none. */
        void setMachineControlSourceEdit (Edit*);
        Edit* getMachineControlSourceEdit() const;

    private:
        juce::WeakReference<Selectable> machineControlEdit;

    public:

    private:
        JUCE_DECLARE_NON_COPYABLE (MidiOutputDevice)
    };
} // namespace ostrel::engine
