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

    //==============================================================================
    BreakpointOscillatorModifier::Assignment::Assignment (const BreakpointOscillatorModifier& m, const juce::ValueTree& v)
        : ModifierAssignment (m.edit, v)
        , breakpointOscillatorModifierID (m.itemID)
    {
    }

    bool BreakpointOscillatorModifier::Assignment::isForModifierSource (const AutomatableParameter::ModifierSource& source) const
    {
        if (auto* m = dynamic_cast<const BreakpointOscillatorModifier*> (&source))
            return m->itemID == breakpointOscillatorModifierID;

        return false;
    }
} // namespace ostrel::engine
