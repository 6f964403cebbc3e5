#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** Reads a typed decibel value: -100 when the text contains "INF", otherwise
        the leading number of the text reduced to the characters "0123456789.-"
        (0 when there is none).
    */
    float dbStringToDb (const juce::String& text);

    /** "Centre" for a pan within 0.001 of the middle, otherwise the pan with 3
        decimals followed by "Left" ("-0.500 Left") or, with a "+", "Right"
        ("+0.250 Right").
    */
    juce::String getPanString (float pan);

    /** A pitch offset as text: "+2 semitones", "-1 semitone", "+0.50 semitones";
        whole numbers are shown without decimals when within 0.01.
    */
    juce::String getSemitonesAsString (double semitones);
} // namespace ostrel::engine
