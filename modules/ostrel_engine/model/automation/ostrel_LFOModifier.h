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

        /** An assignment made by an LFO modifier: it is for that modifier alone. */
        class Assignment : public AutomatableParameter::ModifierAssignment
        {
        public:
            Assignment (const LFOModifier&, const juce::ValueTree&);

            bool isForModifierSource (const AutomatableParameter::ModifierSource&) const override;

            const EditItemID lfoModifierID;
        };

        /** "LFO Modifier", translated. */
        juce::String getName() const override;

        void initialise() override {}
        float getCurrentValue() override { return currentValue; }
        AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree&) override;

    private:
        float currentValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (LFOModifier)
    };
} // namespace ostrel::engine
