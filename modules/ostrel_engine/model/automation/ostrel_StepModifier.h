#pragma once

#include <ostrel_engine/model/automation/ostrel_Modifier.h>

namespace ostrel::engine
{
    /** The step-sequence modifier, the live object of a "STEP" element. */
    class StepModifier : public Modifier
    {
    public:
        static constexpr const char* xmlTypeName = "STEP";

        StepModifier (Edit&, const juce::ValueTree&);
        ~StepModifier() override;

        /** An assignment made by this kind of modifier: it is for that modifier alone. */
        using Assignment = ModifierAssignmentOf<StepModifier>;

        /** "Step Modifier", translated. */
        juce::String getName() const override;

        void initialise() override {}
        float getCurrentValue() override { return currentValue; }
        AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree&) override;

    private:
        float currentValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (StepModifier)
    };
} // namespace ostrel::engine
