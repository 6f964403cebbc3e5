#include "ostrel_AudioFadeCurve.h"

#include <cmath>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

namespace ostrel::engine
{
    namespace
    {
        constexpr double halfPi = juce::MathConstants<double>::halfPi;

        float sCurveGain (float alpha) noexcept
        {
            const auto angle = alpha * juce::MathConstants<float>::halfPi;
            return (1.0f - std::cos (angle)) * (1.0f - alpha) + std::sin (angle) * alpha;
        }

        // A value stepping in double precision from sample to sample.
        struct Ramp
        {
            double value, step;

            double next() noexcept
            {
                const auto current = value;
                value += step;
                return current;
            }
        };

        // Multiplies the range of every channel by gainOf (the ramp's value) for
        // each sample: a two-channel buffer in one pass, others channel by
        // channel from the last, each pass restarting the ramp.
        template <typename GainOf>
        void applyRamp (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, const Ramp ramp, GainOf gainOf) noexcept
        {
            if (buffer.getNumChannels() == 2)
            {
                auto* left = buffer.getWritePointer (0, startSample);
                auto* right = buffer.getWritePointer (1, startSample);
                auto r = ramp;

                for (int i = 0; i < numSamples; ++i)
                {
                    const auto gain = gainOf (r.next());
                    left[i] *= gain;
                    right[i] *= gain;
                }

                return;
            }

            for (int channel = buffer.getNumChannels(); --channel >= 0;)
            {
                auto* samples = buffer.getWritePointer (channel, startSample);
                auto r = ramp;

                for (int i = 0; i < numSamples; ++i)
                    samples[i] *= gainOf (r.next());
            }
        }
    } // namespace

    float AudioFadeCurve::alphaToGain (Type type, float alpha) noexcept
    {
        switch (type)
        {
            case convex:
                return std::sin (alpha * juce::MathConstants<float>::halfPi);
            case concave:
                return 1.0f - std::cos (alpha * juce::MathConstants<float>::halfPi);
            case sCurve:
                return sCurveGain (alpha);
            case linear:
            default:
                return alpha;
        }
    }

    void AudioFadeCurve::applyToBuffer (juce::AudioBuffer<float>& buffer,
                                        int startSample,
                                        int numSamples,
                                        Type type,
                                        float startAlpha,
                                        float endAlpha) noexcept
    {
        if (buffer.hasBeenCleared() || numSamples <= 0)
            return;

        jassert (startSample >= 0 && startSample + numSamples <= buffer.getNumSamples());

        if (startSample < 0 || startSample + numSamples > buffer.getNumSamples())
            return;

        const double start = startAlpha;
        const double delta = (static_cast<double> (endAlpha) - start) / numSamples;

        // Linear and S-curve fades step alpha; the others step the angle
        // alpha x pi / 2 and take its sine or cosine in single precision.
        const Ramp alphaRamp { start, delta };
        const Ramp angleRamp { start * halfPi, delta * halfPi };

        switch (type)
        {
            case linear:
                applyRamp (buffer, startSample, numSamples, alphaRamp, [] (double alpha)
                           { return static_cast<float> (alpha); });
                break;

            case sCurve:
                applyRamp (buffer, startSample, numSamples, alphaRamp, [] (double alpha)
                           { return sCurveGain (static_cast<float> (alpha)); });
                break;

            case convex:
                applyRamp (buffer, startSample, numSamples, angleRamp, [] (double angle)
                           { return std::sin (static_cast<float> (angle)); });
                break;

            case concave:
                applyRamp (buffer, startSample, numSamples, angleRamp, [] (double angle)
                           { return 1.0f - std::cos (static_cast<float> (angle)); });
                break;

            default:
                break;
        }
    }

    void AudioFadeCurve::drawFadeCurve (juce::Graphics& g,
                                        Type type,
                                        float x1,
                                        float x2,
                                        float fullGainY,
                                        float zeroGainY,
                                        juce::Rectangle<int> clip)
    {
        juce::Path path;

        if (type == linear)
        {
            path.startNewSubPath (x1, zeroGainY);
            path.lineTo (x2, fullGainY);
        }
        else
        {
            // Only trace the curve where it can be seen, in steps of 3 pixels.
            const auto left = juce::jmax (juce::jmin (x1, x2), static_cast<float> ((clip.getX() & ~3) - 3));
            const auto right = juce::jmin (juce::jmax (x1, x2), static_cast<float> (clip.getX() + clip.getWidth() + 5));
            const auto fadeIn = x1 < x2;

            path.startNewSubPath (left, fadeIn ? zeroGainY : fullGainY);

            // An integer step count, so that huge coordinates can't stall the loop.
            for (int step = 0;; ++step)
            {
                const auto x = left + 3.0f * static_cast<float> (step);

                if (! (x < right))
                    break;

                const auto alpha = (x - x1) / (x2 - x1);
                path.lineTo (x, zeroGainY - alphaToGain (type, alpha) * (zeroGainY - fullGainY));
            }

            path.lineTo (right, fadeIn ? fullGainY : zeroGainY);
        }

        if (! g.isClipEmpty())
            g.strokePath (path, juce::PathStrokeType (1.5f));

        path.lineTo (x1, fullGainY);
        path.closeSubPath();

        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (0.3f);
        g.fillPath (path);
    }
} // namespace ostrel::engine
