#pragma once

#include <ostrel_engine/model/automation/ostrel_Modifier.h>

namespace ostrel::engine
{
    /** The random-walk modifier, the live object of a "RANDOM" element. */
    class RandomModifier : public Modifier
    {
    public:
        static constexpr const char* xmlTypeName = "RANDOM";

        RandomModifier (Edit&, const juce::ValueTree&);
        ~RandomModifier() override;

        /** An assignment made by this kind of modifier: it is for that modifier alone. */
        using Assignment = ModifierAssignmentOf<RandomModifier>;

        /** "Random Modifier", translated. */
        juce::String getName() const override;

        void initialise() override {}
        float getCurrentValue() override { return currentValue; }
        AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree&) override;

    private:
        float currentValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (RandomModifier)
    };
} // namespace ostrel::engine
