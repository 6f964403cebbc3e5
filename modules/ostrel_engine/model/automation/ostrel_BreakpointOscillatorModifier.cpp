#include "ostrel_BreakpointOscillatorModifier.h"

namespace ostrel::engine
{
    BreakpointOscillatorModifier::BreakpointOscillatorModifier (Edit& e, const juce::ValueTree& v)
        : Modifier (e, v)
    {
    }

    BreakpointOscillatorModifier::~BreakpointOscillatorModifier()
    {
        notifyListenersOfDeletion();
    }

    juce::String BreakpointOscillatorModifier::getName() const
    {
        return TRANS ("Breakpoint Modifier");
    }

    AutomatableParameter::ModifierAssignment::Ptr BreakpointOscillatorModifier::createAssignment (const juce::ValueTree& v)
    {
        return new Assignment (*this, v);
    }
} // namespace ostrel::engine
