#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** How a clip's audio is resampled: Lagrange interpolation or one of three windowed-sinc qualities.
        Stored as "lagrange", "sincFast", "sincMedium" or "sincBest". */
    enum class ResamplingQuality : int
    {
        lagrange = 0,
        sincFast = 1,
        sincMedium = 2,
        sincBest = 3
    };

    /** The stored text; any value other than 1, 2 or 3 gives "lagrange". */
    juce::String resamplingQualityToString (ResamplingQuality);

    /** Exact, case-sensitive reading of the stored text; any other text gives lagrange. */
    ResamplingQuality resamplingQualityFromString (const juce::String&);
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::ResamplingQuality>
    {
        static ostrel::engine::ResamplingQuality fromVar (const var& v) { return ostrel::engine::resamplingQualityFromString (v.toString()); }
        static var toVar (ostrel::engine::ResamplingQuality q) { return ostrel::engine::resamplingQualityToString (q); }
    };
} // namespace juce
