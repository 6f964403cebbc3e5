#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Edit;
    class InputDevice;
    class InputDeviceInstance;
    class Track;

    /** What an edit remembers of the input devices it uses: its "INPUTDEVICES" element, with one
        "INPUTDEVICE" child per device that feeds something in this edit.
    */
    class EditInputDevices
    {
    public:
        EditInputDevices (Edit&, const juce::ValueTree& inputDevicesState);
        ~EditInputDevices();

        /** The device's state, made (without undo) when there is none. */
        juce::ValueTree getInstanceStateForInputDevice (InputDevice&);

        /** Whether the edit holds a state for the device. */
        bool isInputDeviceAssigned (const InputDevice&) const;

        /** The input device instances of the edit's playback context (audio, then MIDI) whose
            targets include the track; empty without a playback context. */
        juce::Array<InputDeviceInstance*> getDevicesForTargetTrack (const Track&) const;

        /** No input records into the track any more. */
        void clearAllInputs (const Track&, juce::UndoManager*);

        /** The device no longer feeds the track; an instance that records keeps it and the user
            is told why. */
        void clearInputsOfDevice (const Track&, const InputDevice&, juce::UndoManager*);

        Edit& edit;
        juce::ValueTree state;

    private:
        juce::ValueTree findStateForDevice (const InputDevice&) const;

        JUCE_DECLARE_NON_COPYABLE (EditInputDevices)
    };
} // namespace ostrel::engine
