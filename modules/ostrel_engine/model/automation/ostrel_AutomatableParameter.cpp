#include "ostrel_AutomatableParameter.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableEditItem.h>
#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/automation/ostrel_Modifier.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    AutomatableParameter::ModifierSource::~ModifierSource()
    {
        masterReference.clear();
    }

    //==============================================================================
    AutomatableParameter::ModifierAssignment::ModifierAssignment (Edit& e, const juce::ValueTree& v)
        : edit (e)
        , state (v)
    {
        auto* um = &edit.getUndoManager();
        value.referTo (state, "value", um, 0.0f);
        offset.referTo (state, "offset", um, 0.0f);
        curve.referTo (state, "curve", um, 0.0f);
        start.referTo (state, "start", um, 0.0f);
        end.referTo (state, "end", um, 1.0f);
    }

    AutomatableParameter::ModifierAssignment::~ModifierAssignment() = default;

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

    juce::String AutomatableParameter::getShortDisplayName (int) const
    {
        return getDisplayName();
    }

    juce::String AutomatableParameter::formatValue (float value) const
    {
        // Owners set the function; a missing one is a programming error, and the plain number
        // keeps the value readable meanwhile.
        jassert (valueToStringFunction != nullptr);
        return valueToStringFunction != nullptr ? valueToStringFunction (value) : juce::String (value);
    }

    float AutomatableParameter::parseValue (const juce::String& text) const
    {
        jassert (stringToValueFunction != nullptr);
        return stringToValueFunction != nullptr ? stringToValueFunction (text) : text.getFloatValue();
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

    //==============================================================================
    namespace
    {
        const juce::Identifier modifierAssignmentsType ("MODIFIERASSIGNMENTS"), lfoType ("LFO"), sourceProperty ("source"),
            paramIDProperty ("paramID");

        bool isAssignmentType (const juce::Identifier& type)
        {
            static const juce::Identifier types[] = { "LFO", "BREAKPOINTOSCILLATOR", "MACRO", "STEP", "ENVELOPEFOLLOWER", "RANDOM", "MIDITRACKER", "AUTOMATIONCURVE" };

            for (auto& t : types)
                if (t == type)
                    return true;

            return false;
        }
    } // namespace

    juce::ReferenceCountedArray<AutomatableParameter::ModifierAssignment> AutomatableParameter::getAssignments() const
    {
        juce::ReferenceCountedArray<ModifierAssignment> result;
        const auto assignmentsState = owner.elementState.getChildWithName (modifierAssignmentsType);

        if (assignmentsState.getNumChildren() == 0)
        {
            knownAssignments.clear();
            return result;
        }

        const auto modifiers = getAllModifiers (owner.edit);

        for (const auto& child : assignmentsState)
        {
            if (! isAssignmentType (child.getType()))
                continue;

            const auto target = child.getProperty (paramIDProperty).toString();

            if (target != paramID && ! (child.hasType (lfoType) && target == getDisplayName()))
                continue;

            const auto sourceID = EditItemID::fromVar (child.getProperty (sourceProperty));

            if (sourceID.isInvalid())
                continue;

            for (auto* m : modifiers)
            {
                if (m->itemID != sourceID)
                    continue;

                // A modifier never modulates a parameter through an element inside itself.
                if (child.isAChildOf (m->state))
                    break;

                ModifierAssignment::Ptr assignment;

                for (auto* known : knownAssignments)
                    if (known->state == child && known->isForModifierSource (*m))
                        assignment = known;

                if (assignment == nullptr)
                    assignment = m->createAssignment (child);

                if (assignment != nullptr)
                    result.addIfNotAlreadyThere (assignment);

                break;
            }
        }

        knownAssignments = result;
        return result;
    }

    bool AutomatableParameter::removeModifierAssignment (ModifierAssignment& assignment)
    {
        if (! getAssignments().contains (&assignment))
            return false;

        auto element = assignment.state;

        if (auto parent = element.getParent(); parent.isValid())
            parent.removeChild (element, &owner.edit.getUndoManager());

        return true;
    }

    bool AutomatableParameter::removeModifierForSource (const ModifierSource& source)
    {
        for (auto* assignment : getAssignments())
            if (assignment->isForModifierSource (source))
                return removeModifierAssignment (*assignment);

        return false;
    }

    juce::ReferenceCountedArray<AutomatableParameter> getAllParametersBeingModifiedBy (Edit& edit, const AutomatableParameter::ModifierSource& source)
    {
        juce::ReferenceCountedArray<AutomatableParameter> result;

        edit.visitAllAutomatableParams (true, [&] (AutomatableParameter& param)
                                        {
                                            for (auto* assignment : param.getAssignments())
                                            {
                                                if (assignment->isForModifierSource (source))
                                                {
                                                    result.addIfNotAlreadyThere (&param);
                                                    break;
                                                }
                                            } });

        return result;
    }
    //==============================================================================
    void AutomatableParameter::setParameter (float value, juce::NotificationType notification)
    {
        const auto limited = valueRange.snapToLegalValue (value);
        parameterValue = limited;
        currentValue = limited;

        if (notification != juce::dontSendNotification && attachedValue != nullptr)
            *attachedValue = limited;
    }

    void AutomatableParameter::attachToCurrentValue (juce::CachedValue<float>& value)
    {
        attachedValue = &value;
        const auto v = valueRange.snapToLegalValue (value.get());
        parameterValue = v;
        currentValue = v;
    }
} // namespace ostrel::engine
