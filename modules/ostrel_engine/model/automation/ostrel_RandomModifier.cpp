#include "ostrel_RandomModifier.h"

namespace ostrel::engine
{
    RandomModifier::RandomModifier (Edit& e, const juce::ValueTree& v)
        : Modifier (e, v)
    {
    }

    RandomModifier::~RandomModifier()
    {
        notifyListenersOfDeletion();
    }

    juce::String RandomModifier::getName() const
    {
        return TRANS ("Random Modifier");
    }

    AutomatableParameter::ModifierAssignment::Ptr RandomModifier::createAssignment (const juce::ValueTree& v)
    {
        return new Assignment (*this, v);
    }
} // namespace ostrel::engine
