#pragma once

#include <ostrel_engine/model/automation/ostrel_Modifier.h>

namespace ostrel::engine
{
    /** The breakpoint-oscillator modifier, the live object of a "BREAKPOINTOSCILLATOR" element. */
    class BreakpointOscillatorModifier : public Modifier
    {
    public:
        static constexpr const char* xmlTypeName = "BREAKPOINTOSCILLATOR";

        BreakpointOscillatorModifier (Edit&, const juce::ValueTree&);
        ~BreakpointOscillatorModifier() override;

        /** An assignment made by this kind of modifier: it is for that modifier alone. */
        using Assignment = ModifierAssignmentOf<BreakpointOscillatorModifier>;

        /** "Breakpoint Modifier", translated. */
        juce::String getName() const override;

        void initialise() override {}
        float getCurrentValue() override { return currentValue; }
        AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree&) override;

    private:
        float currentValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (BreakpointOscillatorModifier)
    };
} // namespace ostrel::engine
