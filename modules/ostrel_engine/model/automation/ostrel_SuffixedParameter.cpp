#include "ostrel_SuffixedParameter.h"

namespace ostrel::engine
{
    SuffixedParameter::SuffixedParameter (const juce::String& id,
                                          const juce::String& name,
                                          AutomatableEditItem& ownerItem,
                                          juce::NormalisableRange<float> range,
                                          juce::String unit)
        : AutomatableParameter (id, name, ownerItem, std::move (range))
        , suffix (std::move (unit))
    {
    }

    SuffixedParameter::~SuffixedParameter() = default;

    juce::String SuffixedParameter::formatValue (float value) const
    {
        if (getRange().interval == 1.0f)
            return juce::String (juce::roundToInt (value));

        return AutomatableParameter::formatValue (value);
    }
} // namespace ostrel::engine
