#include "ostrel_AudioUtilities.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <juce_audio_basics/juce_audio_basics.h>

namespace ostrel::engine
{
    float sliderPositionToDb (float position) noexcept
    {
        if (position > 0.0f)
            return 20.0f * std::log (position) + 6.0f;

        return -100.0f;
    }

    float dbToSliderPosition (float dB) noexcept
    {
        if (dB > -100.0f)
            return std::exp ((dB - 6.0f) * 0.05f);

        return 0.0f;
    }

    float sliderPositionToGain (float position) noexcept
    {
        if (position > 0.0f)
            return std::pow (10.0f, (20.0f * std::log (position) + 6.0f) / 20.0f);

        return 0.0f;
    }

    //==============================================================================
    void sanitiseBuffer (juce::AudioBuffer<float>& buffer,
                         int startSample,
                         int numSamples,
                         float maxLevel,
                         float minLevel) noexcept
    {
        jassert (startSample >= 0 && numSamples >= 0 && startSample + numSamples <= buffer.getNumSamples());

        if (startSample < 0 || numSamples <= 0 || startSample + numSamples > buffer.getNumSamples())
            return;

        for (int channel = buffer.getNumChannels(); --channel >= 0;)
        {
            auto* samples = buffer.getWritePointer (channel, startSample);

            for (int i = 0; i < numSamples; ++i)
            {
                auto s = samples[i];

                if (s > maxLevel)
                    samples[i] = maxLevel;
                else if (s < -maxLevel)
                    samples[i] = -maxLevel;
                else if (! (std::abs (s) >= minLevel)) // also catches NaN
                    samples[i] = 0.0f;
            }
        }
    }

    void convertToInt32InPlace (juce::AudioBuffer<float>& buffer) noexcept
    {
        static_assert (sizeof (float) == sizeof (std::int32_t));

        const auto numSamples = buffer.getNumSamples();

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto s = samples[i];
                std::int32_t value = 0;

                if (s <= -1.0f)
                    value = std::numeric_limits<std::int32_t>::min();
                else if (s >= 1.0f)
                    value = std::numeric_limits<std::int32_t>::max();
                else if (! std::isnan (s))
                    value = static_cast<std::int32_t> (std::nearbyint (static_cast<double> (s) * 2147483647.0));

                std::memcpy (samples + i, &value, sizeof (value));
            }
        }
    }
} // namespace ostrel::engine
