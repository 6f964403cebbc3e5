#include "ostrel_StepModifier.h"

namespace ostrel::engine
{
    StepModifier::StepModifier (Edit& e, const juce::ValueTree& v)
        : Modifier (e, v)
    {
    }

    StepModifier::~StepModifier()
    {
        notifyListenersOfDeletion();
    }

    juce::String StepModifier::getName() const
    {
        return TRANS ("Step Modifier");
    }

    AutomatableParameter::ModifierAssignment::Ptr StepModifier::createAssignment (const juce::ValueTree& v)
    {
        return new Assignment (*this, v);
    }
} // namespace ostrel::engine
