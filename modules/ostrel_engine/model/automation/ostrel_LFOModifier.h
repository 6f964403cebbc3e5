#pragma once

#include <ostrel_engine/model/automation/ostrel_Modifier.h>

namespace ostrel::engine
{
    /** The low-frequency oscillator modifier, the live object of an "LFO" element. */
    class LFOModifier : public Modifier
    {
    public:
        static constexpr const char* xmlTypeName = "LFO";

        LFOModifier (Edit&, const juce::ValueTree&);
        ~LFOModifier() override;

        /** An assignment made by this kind of modifier: it is for that modifier alone. */
        using Assignment = ModifierAssignmentOf<LFOModifier>;

        /** "LFO Modifier", translated. */
        juce::String getName() const override;

        /** The stepped wave shapes over a phase x of 0..1 with n steps: the step
            k = floor (n x), or floor (n (1 - x)) when falling, kept within 0..n - 1, gives k / (n - 1). */
        static float steppedRise (float x, int numSteps);
        static float steppedFall (float x, int numSteps);

        void initialise() override {}
        float getCurrentValue() override { return currentValue; }
        AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree&) override;

    private:
        float currentValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (LFOModifier)
    };
} // namespace ostrel::engine
