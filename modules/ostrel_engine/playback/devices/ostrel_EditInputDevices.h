#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    class Edit;

    /** What an edit remembers of the input devices it uses: its "INPUTDEVICES" element. */
    class EditInputDevices
    {
    public:
        EditInputDevices (Edit&, const juce::ValueTree& inputDevicesState);
        ~EditInputDevices();

        Edit& edit;
        juce::ValueTree state;

    private:
        JUCE_DECLARE_NON_COPYABLE (EditInputDevices)
    };
} // namespace ostrel::engine
