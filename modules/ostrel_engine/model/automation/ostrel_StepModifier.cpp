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

    //==============================================================================
    StepModifier::Assignment::Assignment (const StepModifier& m, const juce::ValueTree& v)
        : ModifierAssignment (m.edit, v)
        , stepModifierID (m.itemID)
    {
    }

    bool StepModifier::Assignment::isForModifierSource (const AutomatableParameter::ModifierSource& source) const
    {
        if (auto* m = dynamic_cast<const StepModifier*> (&source))
            return m->itemID == stepModifierID;

        return false;
    }
} // namespace ostrel::engine
