#pragma once

#include <atomic>
#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class AutomatableEditItem;
    class AutomationCurve;
    class Edit;
    class MacroParameterList;
    class Modifier;
    class Plugin;

    /** One controllable value of a plugin, a modifier or a macro parameter list. */
    class AutomatableParameter : public juce::ReferenceCountedObject
        , public Selectable
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<AutomatableParameter>;

        /** The base of everything that can modulate a parameter; referred to weakly. */
        class ModifierSource
        {
        public:
            virtual ~ModifierSource();

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (ModifierSource)
        };

        /** The live view of one assignment element: a source that modulates the parameter,
            with the amount and shape of the modulation. The element lives in the
            "MODIFIERASSIGNMENTS" child of the parameter's owner; its "source" names the source. */
        class ModifierAssignment : public juce::ReferenceCountedObject
        {
        public:
            using Ptr = juce::ReferenceCountedObjectPtr<ModifierAssignment>;

            ModifierAssignment (Edit&, const juce::ValueTree&);
            ~ModifierAssignment() override;

            /** Whether the assignment was made for this source. */
            virtual bool isForModifierSource (const ModifierSource&) const = 0;

            Edit& edit;
            juce::ValueTree state;
            juce::CachedValue<float> value, offset, curve, start, end;

        private:
            JUCE_DECLARE_NON_COPYABLE (ModifierAssignment)
        };

        AutomatableParameter (const juce::String& paramID,
                              const juce::String& name,
                              AutomatableEditItem& owner,
                              juce::NormalisableRange<float> valueRange);
        ~AutomatableParameter() override;

        //==============================================================================
        virtual juce::String getDisplayName() const;

        /** The owner's name, " >> " and the display name when the parameter has an owner. */
        virtual juce::String getOwnerQualifiedName() const;

        juce::String getSelectableDescription() override;

        /** The short form of the name; the display name in the base (the length is ignored). */
        virtual juce::String getShortDisplayName (int maximumLength) const;

        /** The unit shown after values, e.g. "dB"; empty in the base. */
        virtual juce::String getUnitLabel() const { return {}; }

        /** The value as text through the value-to-text function. */
        virtual juce::String formatValue (float value) const;

        /** The value a text stands for, through the text-to-value function. */
        virtual float parseValue (const juce::String& text) const;

        /** The current value as text. */
        virtual juce::String formatCurrentValue() const { return formatValue (getCurrentValue()); }

        /** False when menus should show the parameter as unavailable. */
        virtual bool isAvailable() const { return true; }

        /** True when the parameter only takes a fixed number of states. */
        virtual bool isQuantised() const { return false; }
        virtual int countStates() const { return 0; }
        virtual float valueOfState (int /*state*/) const { return 0.0f; }
        virtual int stateOfValue (float /*value*/) const { return 0; }

        virtual bool hasStateLabels() const { return false; }
        virtual juce::String labelOfValue (float /*value*/) const { return {}; }
        virtual juce::StringArray getStateLabels() const { return {}; }

        /** The nearest value the parameter can take; the value unchanged in the base. */
        virtual float snapValue (float value) const { return value; }

        /** Turns values into text for formatValue(); set by the owner. */
        std::function<juce::String (float)> valueToStringFunction;

        /** Turns text into values for parseValue(); set by the owner. */
        std::function<float (const juce::String&)> stringToValueFunction;

        //==============================================================================
        /** The value in force. */
        float getCurrentValue() const noexcept { return currentValue.load(); }

        /** The value last set on the parameter by a user or controller. */
        float getParameterValue() const noexcept { return parameterValue.load(); }

        /** Sets the value as a user or controller does, limited to the range. With a
            notification, an attached cached value takes it too (through its undo manager).
            Message thread. */
        void setParameter (float value, juce::NotificationType);

        /** Binds the parameter to the plugin property that stores its value: the parameter
            takes the property's value now, and setParameter() writes it. The cached value must
            outlive the binding; detach before it goes. */
        void attachToCurrentValue (juce::CachedValue<float>&);
        void detachFromCurrentValue() noexcept { attachedValue = nullptr; }

        const juce::NormalisableRange<float>& getRange() const noexcept { return valueRange; }

        /** True while at least one automation source (curve points, modifiers) drives the value. */
        bool isAutomationActive() const noexcept { return activeSourceCount.load() > 0; }

        /** Recomputes the value from the parameter's automation sources. */
        void updateFromSources (core::TimePosition);

        /** Moves the value to the value of the parameter's curve at the time. */
        void followCurveAt (core::TimePosition);

        /** The parameter's own automation curve, in seconds: the "AUTOMATIONCURVE" child of its
            owner's state that names it, attached there while it has points. */
        AutomationCurve& getAutomationCurve() const noexcept { return *curve; }

        //==============================================================================
        /** The assignments of the sources that modulate the parameter, in element order: the
            elements of the owner's "MODIFIERASSIGNMENTS" child that name this parameter and
            a source of the edit. The same element gives the same assignment object each time. */
        juce::ReferenceCountedArray<ModifierAssignment> getAssignments() const;

        /** Removes the assignment's element (undoably); false when it is not one of this
            parameter's assignments. */
        bool removeModifierAssignment (ModifierAssignment&);

        /** Removes the first assignment made for the source; false when there is none. */
        bool removeModifierForSource (const ModifierSource&);

        //==============================================================================
        const juce::String paramID;
        const juce::String paramName;
        AutomatableEditItem& owner;

        /** Exactly one of these is set for a parameter of a plugin, a modifier or a macro list. */
        Plugin* const owningPlugin;
        Modifier* const owningModifier;
        MacroParameterList* const owningMacroList = nullptr;

    private:
        juce::NormalisableRange<float> valueRange;
        std::atomic<float> currentValue { 0.0f }, parameterValue { 0.0f };
        juce::CachedValue<float>* attachedValue = nullptr;
        std::atomic<int> activeSourceCount { 0 };
        std::unique_ptr<AutomationCurve> curve;
        mutable juce::ReferenceCountedArray<ModifierAssignment> knownAssignments;

        JUCE_DECLARE_NON_COPYABLE (AutomatableParameter)
    };

    /** Every parameter of the edit (tracks included) that has an assignment for the source,
        each once, in the order Edit::visitAllAutomatableParams() reaches them. */
    juce::ReferenceCountedArray<AutomatableParameter> getAllParametersBeingModifiedBy (Edit&, const AutomatableParameter::ModifierSource&);
} // namespace ostrel::engine
