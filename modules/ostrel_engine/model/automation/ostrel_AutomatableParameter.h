#pragma once

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class AutomatableEditItem;
    class AutomationCurve;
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

        /** The nearest value the parameter can take; the value unchanged in the base. */
        virtual float snapValue (float value) const { return value; }

        //==============================================================================
        /** The value in force. */
        float getCurrentValue() const noexcept { return currentValue.load(); }

        /** The value last set on the parameter by a user or controller. */
        float getParameterValue() const noexcept { return parameterValue.load(); }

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
        std::atomic<int> activeSourceCount { 0 };
        std::unique_ptr<AutomationCurve> curve;

        JUCE_DECLARE_NON_COPYABLE (AutomatableParameter)
    };
} // namespace ostrel::engine
