#include "ostrel_EnvelopeFollowerModifier.h"

namespace ostrel::engine
{
    EnvelopeFollowerModifier::EnvelopeFollowerModifier (Edit& e, const juce::ValueTree& v)
        : Modifier (e, v)
    {
    }

    EnvelopeFollowerModifier::~EnvelopeFollowerModifier()
    {
        notifyListenersOfDeletion();
    }

    juce::String EnvelopeFollowerModifier::getName() const
    {
        return TRANS ("Envelope Follower Modifier");
    }

    AutomatableParameter::ModifierAssignment::Ptr EnvelopeFollowerModifier::createAssignment (const juce::ValueTree& v)
    {
        return new Assignment (*this, v);
    }

    //==============================================================================
    EnvelopeFollowerModifier::Assignment::Assignment (const EnvelopeFollowerModifier& m, const juce::ValueTree& v)
        : ModifierAssignment (m.edit, v)
        , envelopeFollowerModifierID (m.itemID)
    {
    }

    bool EnvelopeFollowerModifier::Assignment::isForModifierSource (const AutomatableParameter::ModifierSource& source) const
    {
        if (auto* m = dynamic_cast<const EnvelopeFollowerModifier*> (&source))
            return m->itemID == envelopeFollowerModifierID;

        return false;
    }
} // namespace ostrel::engine
