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
} // namespace ostrel::engine
