#pragma once

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>

namespace ostrel::engine
{
    /** A parameter with a fixed number of named steps over a linear range: an on/off switch,
        a choice of wave shapes. All arithmetic is in single precision. */
    class DiscreteLabelledParameter : public AutomatableParameter
    {
    public:
        DiscreteLabelledParameter (const juce::String& paramID,
                                   const juce::String& name,
                                   AutomatableEditItem& owner,
                                   float rangeStart,
                                   float rangeEnd,
                                   int numStates,
                                   juce::StringArray labels);
        ~DiscreteLabelledParameter() override;

        bool isQuantised() const override { return numStates != 0; }
        int countStates() const override { return numStates; }

        /** The value of a state index; the range start with fewer than two states. */
        float valueOfState (int state) const override;

        /** The nearest state of a value (halves to the even neighbour); 0 with fewer than two states. */
        int stateOfValue (float value) const override;

        bool hasStateLabels() const override { return ! labels.isEmpty(); }

        /** The label of the value's state; empty for a state outside the states or the labels. */
        juce::String labelOfValue (float value) const override;

        /** Takes the value as a state index: the value of the nearest state within the states. */
        float snapValue (float value) const override;

        juce::StringArray getStateLabels() const override { return labels; }

        /** The labels of an on/off parameter: "Disabled" and "Enabled". */
        static juce::StringArray getEnabledDisabledLabels();

        const int numStates;
        const juce::StringArray labels;

    private:
        JUCE_DECLARE_NON_COPYABLE (DiscreteLabelledParameter)
    };
} // namespace ostrel::engine
