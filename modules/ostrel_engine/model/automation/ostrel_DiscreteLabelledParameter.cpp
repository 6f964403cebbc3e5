#include "ostrel_DiscreteLabelledParameter.h"

#include <cmath>

namespace ostrel::engine
{
    DiscreteLabelledParameter::DiscreteLabelledParameter (const juce::String& id,
                                                          const juce::String& name,
                                                          AutomatableEditItem& ownerItem,
                                                          float rangeStart,
                                                          float rangeEnd,
                                                          int states,
                                                          juce::StringArray stateLabels)
        : AutomatableParameter (id, name, ownerItem, { rangeStart, rangeEnd })
        , numStates (states)
        , labels (std::move (stateLabels))
    {
    }

    DiscreteLabelledParameter::~DiscreteLabelledParameter() = default;

    float DiscreteLabelledParameter::valueOfState (int state) const
    {
        const auto& range = getRange();

        // With one state the formula would divide by zero: the only state sits at the start.
        if (numStates < 2)
            return numStates == 0 ? 0.0f : range.start;

        return range.start + (range.end - range.start) * static_cast<float> (state) / static_cast<float> (numStates - 1);
    }

    int DiscreteLabelledParameter::stateOfValue (float value) const
    {
        const auto& range = getRange();

        if (numStates < 2 || range.end == range.start)
            return 0;

        // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
        return static_cast<int> (std::nearbyint (static_cast<float> (numStates - 1) * (value - range.start) / (range.end - range.start)));
    }

    juce::String DiscreteLabelledParameter::labelOfValue (float value) const
    {
        const auto state = stateOfValue (value);

        if (state < 0 || state >= countStates() || state >= labels.size())
            return {};

        return labels[state];
    }

    float DiscreteLabelledParameter::snapValue (float value) const
    {
        if (numStates == 0)
            return valueOfState (0);

        const auto state = juce::jlimit (0, numStates - 1, static_cast<int> (std::nearbyint (value)));
        return valueOfState (state);
    }

    juce::StringArray DiscreteLabelledParameter::getEnabledDisabledLabels()
    {
        return { TRANS ("Disabled"), TRANS ("Enabled") };
    }
} // namespace ostrel::engine
