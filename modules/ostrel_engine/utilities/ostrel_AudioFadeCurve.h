#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
    class Graphics;

    template <typename Type>
    class AudioBuffer;

    template <typename ValueType>
    class Rectangle;
} // namespace juce

namespace ostrel::engine
{
    /** The shapes of fade-ins and fade-outs, and how they are applied and drawn. */
    struct AudioFadeCurve
    {
        /** Stored as an int; alpha runs from 0 (silent end) to 1 (full gain). */
        enum Type : int
        {
            linear = 1,  ///< "Linear": alpha
            convex = 2,  ///< "Convex": sin (alpha x pi / 2)
            concave = 3, ///< "Concave": 1 - cos (alpha x pi / 2)
            sCurve = 4   ///< "S-Curve": a blend of concave and convex
        };

        /** The gain of a fade of the given type at alpha; unknown types are linear. */
        static float alphaToGain (Type type, float alpha) noexcept;

        /** Multiplies numSamples samples of every channel by the fade gain, alpha
            ramping linearly from startAlpha at the first sample towards endAlpha
            (reached one sample after the last). A buffer flagged as clear and
            unknown types are left alone.
        */
        static void applyToBuffer (juce::AudioBuffer<float>& buffer,
                                   int startSample,
                                   int numSamples,
                                   Type type,
                                   float startAlpha,
                                   float endAlpha) noexcept;

        /** Draws a fade for display in the current colour: the curve from x1 (the
            silent end) to x2 (the full end) between the y of full gain and the y of
            zero gain, stroked, with the area between it and the full-gain side
            filled at opacity 0.3. Only the part near the clip rectangle is traced.
        */
        static void drawFadeCurve (juce::Graphics& g,
                                   Type type,
                                   float x1,
                                   float x2,
                                   float fullGainY,
                                   float zeroGainY,
                                   juce::Rectangle<int> clip);
    };
} // namespace ostrel::engine

namespace juce
{
    /** A fade type is stored as its number. */
    template <>
    struct VariantConverter<ostrel::engine::AudioFadeCurve::Type>
    {
        static ostrel::engine::AudioFadeCurve::Type fromVar (const var& v) { return static_cast<ostrel::engine::AudioFadeCurve::Type> (static_cast<int> (v)); }
        static var toVar (ostrel::engine::AudioFadeCurve::Type t) { return static_cast<int> (t); }
    };
} // namespace juce
