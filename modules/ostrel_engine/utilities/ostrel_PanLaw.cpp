#include "ostrel_PanLaw.h"

#include <cmath>

#include "ostrel_AudioUtilities.h"

namespace ostrel::engine
{
    std::atomic<PanLaw> defaultPanLaw { PanLaw::linear };

    static_assert (std::atomic<PanLaw>::is_always_lock_free);

    juce::StringArray getPanLawChoices (bool includeDefault)
    {
        juce::StringArray choices;

        if (includeDefault)
            choices.add ("(" + TRANS ("Use Default") + ")");

        choices.add (TRANS ("Linear"));
        choices.add (TRANS ("-2.5 dB Center"));
        choices.add (TRANS ("-3.0 dB Center"));
        choices.add (TRANS ("-4.5 dB Center"));
        choices.add (TRANS ("-6.0 dB Center"));

        return choices;
    }

    void getGainsFromSliderPositionAndPan (float sliderPosition,
                                           float pan,
                                           PanLaw panLaw,
                                           float& leftGain,
                                           float& rightGain) noexcept
    {
        const auto gain = sliderPositionToGain (sliderPosition);

        if (panLaw == PanLaw::linear)
        {
            leftGain = gain * (1.0f - pan);
            rightGain = gain * (1.0f + pan);
            return;
        }

        float exponent = 1.0f;

        switch (panLaw)
        {
            case PanLaw::minus2_5dBCenter:
                exponent = 0.8333333f;
                break;
            case PanLaw::minus4_5dBCenter:
                exponent = 1.5f;
                break;
            case PanLaw::minus6dBCenter:
                exponent = 2.0f;
                break;
            case PanLaw::useDefault:
            case PanLaw::linear:
            case PanLaw::minus3dBCenter:
            default:
                break;
        }

        // Outside -1..1 a sine would go negative, and a fractional power of it NaN.
        const auto d = (juce::jlimit (-1.0f, 1.0f, pan) + 1.0f) * 0.5f;
        const auto left = std::sin ((1.0f - d) * juce::MathConstants<float>::halfPi);
        const auto right = std::sin (d * juce::MathConstants<float>::halfPi);

        leftGain = std::pow (juce::jmax (0.0f, left), exponent) * gain;
        rightGain = std::pow (juce::jmax (0.0f, right), exponent) * gain;
    }
} // namespace ostrel::engine
