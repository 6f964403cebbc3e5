#pragma once

#include <ostrel_engine/model/automation/ostrel_Modifier.h>

namespace ostrel::engine
{
    /** The envelope-follower modifier, the live object of a "ENVELOPEFOLLOWER" element. */
    class EnvelopeFollowerModifier : public Modifier
    {
    public:
        static constexpr const char* xmlTypeName = "ENVELOPEFOLLOWER";

        EnvelopeFollowerModifier (Edit&, const juce::ValueTree&);
        ~EnvelopeFollowerModifier() override;

        /** An assignment made by this kind of modifier: it is for that modifier alone. */
        using Assignment = ModifierAssignmentOf<EnvelopeFollowerModifier>;

        /** "Envelope Follower Modifier", translated. */
        juce::String getName() const override;

        void initialise() override {}
        float getCurrentValue() override { return currentValue; }
        AutomatableParameter::ModifierAssignment::Ptr createAssignment (const juce::ValueTree&) override;

    private:
        float currentValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE (EnvelopeFollowerModifier)
    };
} // namespace ostrel::engine
