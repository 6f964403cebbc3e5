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

    //==============================================================================
    RandomModifier::Assignment::Assignment (const RandomModifier& m, const juce::ValueTree& v)
        : ModifierAssignment (m.edit, v)
        , randomModifierID (m.itemID)
    {
    }

    bool RandomModifier::Assignment::isForModifierSource (const AutomatableParameter::ModifierSource& source) const
    {
        if (auto* m = dynamic_cast<const RandomModifier*> (&source))
            return m->itemID == randomModifierID;

        return false;
    }
} // namespace ostrel::engine
