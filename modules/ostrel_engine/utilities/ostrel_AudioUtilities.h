#pragma once

namespace juce
{
    template <typename Type>
    class AudioBuffer;
}

namespace ostrel::engine
{
    //==============================================================================
    // The fader law shared by every volume control: a fader position is 0 at
    // silence and maps through natural logarithms above that, with 1.0 at +6 dB.

    /** 20 x ln (position) + 6, or -100 dB at or below position 0. */
    float sliderPositionToDb (float position) noexcept;

    /** The inverse of sliderPositionToDb: exp ((dB - 6) x 0.05), or 0 at or below -100 dB. */
    float dbToSliderPosition (float dB) noexcept;

    /** The linear gain of sliderPositionToDb (position), or 0 at or below position 0. */
    float sliderPositionToGain (float position) noexcept;

    //==============================================================================
    /** Limits samples to +/- maxLevel and turns samples quieter than minLevel
        (and NaNs) into 0, over the given range of every channel. Marks the buffer
        as not clear.
    */
    void sanitiseBuffer (juce::AudioBuffer<float>& buffer,
                         int startSample,
                         int numSamples,
                         float maxLevel,
                         float minLevel) noexcept;

    /** Turns every sample, in place, into a 32-bit signed integer stored in the
        sample's own 4 bytes: full scale at or beyond +/-1.0, otherwise
        sample x 2147483647 rounded to the nearest integer (ties to even).
        NaN becomes 0. Marks the buffer as not clear.
    */
    void convertToInt32InPlace (juce::AudioBuffer<float>& buffer) noexcept;
} // namespace ostrel::engine
