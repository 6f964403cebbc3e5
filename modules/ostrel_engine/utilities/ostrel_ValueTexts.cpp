#include "ostrel_ValueTexts.h"

#include <cmath>

namespace ostrel::engine
{
    float dbStringToDb (const juce::String& text)
    {
        if (text.contains ("INF"))
            return -100.0f;

        return text.retainCharacters ("0123456789.-").getFloatValue();
    }

    juce::String getPanString (float pan)
    {
        if (std::abs (pan) < 0.001f)
            return TRANS ("Centre");

        if (pan < 0.0f)
            return juce::String (pan, 3) + " " + TRANS ("Left");

        return "+" + juce::String (pan, 3) + " " + TRANS ("Right");
    }

    juce::String getSemitonesAsString (double semitones)
    {
        juce::String number (semitones > 0.0 ? "+" : "");
        const auto wholePart = std::trunc (semitones);

        // The integer form is only used where the whole part fits one.
        if (std::abs (semitones - wholePart) < 0.01 && std::abs (wholePart) < 1.0e15)
            number << juce::String (static_cast<juce::int64> (wholePart));
        else
            number << juce::String (semitones, 2);

        if (std::abs (semitones) == 1.0)
            return TRANS ("1 semitone").replace ("1", number);

        return TRANS ("33 semitones").replace ("33", number);
    }
} // namespace ostrel::engine
