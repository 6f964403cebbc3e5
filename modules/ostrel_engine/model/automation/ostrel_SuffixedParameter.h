#pragma once

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>

namespace ostrel::engine
{
    /** A continuous parameter whose values are shown with a unit. */
    class SuffixedParameter : public AutomatableParameter
    {
    public:
        SuffixedParameter (const juce::String& paramID,
                           const juce::String& name,
                           AutomatableEditItem& owner,
                           juce::NormalisableRange<float> valueRange,
                           juce::String suffix);
        ~SuffixedParameter() override;

        juce::String getUnitLabel() const override { return suffix; }

        /** Whole numbers when the range steps by exactly 1, else the value-to-text function. */
        juce::String formatValue (float value) const override;

        const juce::String suffix;

    private:
        JUCE_DECLARE_NON_COPYABLE (SuffixedParameter)
    };
} // namespace ostrel::engine
