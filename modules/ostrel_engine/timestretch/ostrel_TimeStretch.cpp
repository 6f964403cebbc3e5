#include "ostrel_TimeStretch.h"

namespace ostrel::engine
{
    juce::String TimeStretcher::ElastiqueProOptions::toString() const
    {
        return "1/" + juce::String (midSideStereo ? 1 : 0) + "/" + juce::String (synchroniseStretchAndPitch ? 1 : 0) + "/" + juce::String (preserveFormants ? 1 : 0) + "/" + juce::String (envelopeOrder);
    }

    TimeStretcher::ElastiqueProOptions TimeStretcher::ElastiqueProOptions::fromString (const juce::String& text)
    {
        ElastiqueProOptions options;

        if (! text.startsWith ("1/"))
            return options;

        const auto parts = juce::StringArray::fromTokens (text, "/", {});

        if (parts.size() != 5)
            return options;

        options.midSideStereo = parts[1].getIntValue() != 0;
        options.synchroniseStretchAndPitch = parts[2].getIntValue() != 0;
        options.preserveFormants = parts[3].getIntValue() != 0;
        options.envelopeOrder = parts[4].getIntValue();
        return options;
    }
} // namespace ostrel::engine
