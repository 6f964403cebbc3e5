#include "ostrel_LFOModifier.h"

namespace ostrel::engine
{
    LFOModifier::LFOModifier (Edit& e, const juce::ValueTree& v)
        : Modifier (e, v)
    {
    }

    LFOModifier::~LFOModifier()
    {
        notifyListenersOfDeletion();
    }

    juce::String LFOModifier::getName() const
    {
        return TRANS ("LFO Modifier");
    }

    AutomatableParameter::ModifierAssignment::Ptr LFOModifier::createAssignment (const juce::ValueTree& v)
    {
        return new Assignment (*this, v);
    }

    //==============================================================================
    LFOModifier::Assignment::Assignment (const LFOModifier& m, const juce::ValueTree& v)
        : ModifierAssignment (m.edit, v)
        , lfoModifierID (m.itemID)
    {
    }

    bool LFOModifier::Assignment::isForModifierSource (const AutomatableParameter::ModifierSource& source) const
    {
        if (auto* lfo = dynamic_cast<const LFOModifier*> (&source))
            return lfo->itemID == lfoModifierID;

        return false;
    }
} // namespace ostrel::engine
