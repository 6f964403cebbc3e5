#pragma once

#include <ostrel_engine/model/automation/ostrel_Modifier.h>

namespace ostrel::engine
{
    /** The MIDI-tracker modifier, the live object of a "MIDITRACKER" element. */
    class MIDITrackerModifier : public Modifier
    {
    public:
        static constexpr const char* xmlTypeName = "MIDITRACKER";

        MIDITrackerModifier (Edit&, const juce::ValueTree&);
        ~MIDITrackerModifier() override;

        /** An assignment made by this kind of modifier: it is for that modifier alone. */
        class Assignment : public AutomatableParameter::ModifierAssignment
        {
        public:
            Assignment (const MIDITrackerModifier&, const juce::ValueTree&);

            bool isForModifierSource (const AutomatableParameter::ModifierSource&) const override;

            const EditItemID midiTrackerModifierID;
        };

        /** "MIDI Tracker Modifier", translated. */
        juce::String getName() const override;

        void initialise() override {}
        float getCurrentValue() override { return currentValue; }
        AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree&) override;

    private:
        float currentValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (MIDITrackerModifier)
    };
} // namespace ostrel::engine
