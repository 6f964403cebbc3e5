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
        using Assignment = ModifierAssignmentOf<MIDITrackerModifier>;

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
