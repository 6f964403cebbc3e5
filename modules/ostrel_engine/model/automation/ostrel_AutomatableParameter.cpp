#include "ostrel_AutomatableParameter.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableEditItem.h>
#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/automation/ostrel_Modifier.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    AutomatableParameter::ModifierSource::~ModifierSource()
    {
        masterReference.clear();
    }

    //==============================================================================
    AutomatableParameter::AutomatableParameter (const juce::String& id,
                                                const juce::String& name,
                                                AutomatableEditItem& ownerItem,
                                                juce::NormalisableRange<float> range)
        : paramID (id)
        , paramName (name)
        , owner (ownerItem)
        , owningPlugin (dynamic_cast<Plugin*> (&ownerItem))
        , owningModifier (owningPlugin == nullptr ? dynamic_cast<Modifier*> (&ownerItem) : nullptr)
        , valueRange (std::move (range))
    {
        // The curve is the owner's child that names this parameter by its identifier, else by
        // its display name, else the one named like the identifier; without one a detached
        // curve waits for its first point.
        static const juce::Identifier paramIDProperty ("paramID"), nameProperty ("name"), curveType ("AUTOMATIONCURVE");
        const auto& parentState = ownerItem.elementState;

        auto findCurve = [&parentState] (const juce::Identifier& property, const juce::String& text)
        {
            for (const auto& child : parentState)
                if (child.hasType (curveType) && child.getProperty (property).toString() == text)
                    return child;

            return juce::ValueTree();
        };

        auto curveState = findCurve (paramIDProperty, paramID);

        if (! curveState.isValid())
            curveState = findCurve (nameProperty, paramName);

        if (! curveState.isValid())
            curveState = findCurve (nameProperty, paramID);

        curve = std::make_unique<AutomationCurve> (ownerItem.edit, parentState, curveState);
        curve->setParameterID (paramID);
    }

    AutomatableParameter::~AutomatableParameter()
    {
        notifyListenersOfDeletion();
    }

    juce::String AutomatableParameter::getDisplayName() const
    {
        return paramName;
    }

    juce::String AutomatableParameter::getOwnerQualifiedName() const
    {
        juce::String name;

        if (owningPlugin != nullptr)
            name << owningPlugin->getName() << " >> ";
        else if (owningModifier != nullptr)
            name << owningModifier->getName() << " >> ";

        return name + getDisplayName();
    }

    juce::String AutomatableParameter::getSelectableDescription()
    {
        return TRANS ("Automation Parameter");
    }

    void AutomatableParameter::updateFromSources (core::TimePosition)
    {
        // The value follows its curve and modifier sources once they are attached to the
        // parameter; until then there is nothing to recompute.
    }

    void AutomatableParameter::followCurveAt (core::TimePosition)
    {
        // Without curve points the value stays where it was set.
    }
} // namespace ostrel::engine
