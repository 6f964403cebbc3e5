#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/edit/ostrel_EditItem.h>

namespace ostrel::engine
{
    /** The base of every item of an edit that owns automatable parameters: plugins, modifiers
        and macro parameter lists. Keeps the registry of the owner's parameters and stores
        their values in the owner's state.
    */
    class AutomatableEditItem : public EditItem
    {
    public:
        /** Reads the item's identifier from the state, or makes and writes one. */
        AutomatableEditItem (Edit&, const juce::ValueTree& state);
        ~AutomatableEditItem() override;

        /** Writes the item's live state into its tree; the base stores the parameter values. */
        virtual void flushPluginStateToValueTree();

        //==============================================================================
        /** Appends a parameter to the registry (no duplicate check). */
        void addAutomatableParameter (const AutomatableParameter::Ptr&);

        /** The registered parameters, in order of addition. */
        juce::Array<AutomatableParameter*> getAutomatableParameters() const;

        /** The first registered parameter with the identifier, or null. */
        AutomatableParameter::Ptr getAutomatableParameterByID (const juce::String& paramID) const;

        /** Writes the values of the parameters whose current value differs from the value set on
            them into the binary "parameters" property (removed when no parameter qualifies). */
        void saveParameterState();

        /** The item's state tree, shared with the subclass. */
        juce::ValueTree elementState;

        /** Whether the item's automation follows the beats when the tempo changes. */
        juce::CachedValue<bool> remapOnTempoChange;

    private:
        juce::ReferenceCountedArray<AutomatableParameter> automatableParams;

        JUCE_DECLARE_NON_COPYABLE (AutomatableEditItem)
    };
} // namespace ostrel::engine
