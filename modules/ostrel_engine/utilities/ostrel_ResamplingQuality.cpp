#include "ostrel_ResamplingQuality.h"

namespace ostrel::engine
{
    namespace
    {
        constexpr const char* qualityNames[] = { "lagrange", "sincFast", "sincMedium", "sincBest" };
    }

    juce::String resamplingQualityToString (ResamplingQuality quality)
    {
        const auto index = static_cast<int> (quality);

        if (index < 1 || index > 3)
            return qualityNames[0];

        return qualityNames[index];
    }

    ResamplingQuality resamplingQualityFromString (const juce::String& text)
    {
        for (int i = 1; i <= 3; ++i)
            if (text == qualityNames[i])
                return static_cast<ResamplingQuality> (i);

        return ResamplingQuality::lagrange;
    }
} // namespace ostrel::engine
