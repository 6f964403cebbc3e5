#pragma once

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>

namespace ostrel::engine
{
    /** A knob made by the user on a plugin, a rack, a track or the edit, the live object of a
        "MACROPARAMETER" element. Its paramID is the element's "id" in decimal; it is also a
        modulation source for the parameters assigned to it. */
    class MacroParameter : public AutomatableParameter
        , public AutomatableParameter::ModifierSource
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MacroParameter>;

        /** The owner is the macro parameter list that keeps the element. */
        MacroParameter (AutomatableEditItem& owner, Edit&, const juce::ValueTree&);
        ~MacroParameter() override;

        /** The macro's "name". */
        juce::String getDisplayName() const override;

        Edit& edit;
        juce::ValueTree state;
        juce::CachedValue<float> value, defaultValue;
        juce::CachedValue<juce::String> name;

    private:
        JUCE_DECLARE_NON_COPYABLE (MacroParameter)
    };
} // namespace ostrel::engine
