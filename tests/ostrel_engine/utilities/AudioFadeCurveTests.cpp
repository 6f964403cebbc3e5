#include <gtest/gtest.h>

#include <cmath>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>
#include <ostrel_engine/utilities/ostrel_AudioFadeCurve.h>

using namespace ostrel::engine;

namespace
{
    juce::AudioBuffer<float> makeFilled (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numSamples);

        return buffer;
    }
} // namespace

TEST (AudioFadeCurve, AlphaToGainFollowsTheFourShapes)
{
    const auto halfPi = juce::MathConstants<float>::halfPi;

    for (auto a : { 0.0f, 0.1f, 0.5f, 0.9f, 1.0f })
    {
        EXPECT_FLOAT_EQ (AudioFadeCurve::alphaToGain (AudioFadeCurve::linear, a), a);
        EXPECT_NEAR (AudioFadeCurve::alphaToGain (AudioFadeCurve::convex, a), std::sin (a * halfPi), 1.0e-6f);
        EXPECT_NEAR (AudioFadeCurve::alphaToGain (AudioFadeCurve::concave, a), 1.0f - std::cos (a * halfPi), 1.0e-6f);
        EXPECT_NEAR (AudioFadeCurve::alphaToGain (AudioFadeCurve::sCurve, a),
                     (1.0f - std::cos (a * halfPi)) * (1.0f - a) + std::sin (a * halfPi) * a,
                     1.0e-6f);
        EXPECT_FLOAT_EQ (AudioFadeCurve::alphaToGain (static_cast<AudioFadeCurve::Type> (9), a), a);
    }
}

TEST (AudioFadeCurve, LinearFadeRampsTowardsTheEndAlpha)
{
    auto buffer = makeFilled (1, 4, 1.0f);
    AudioFadeCurve::applyToBuffer (buffer, 0, 4, AudioFadeCurve::linear, 0.0f, 1.0f);

    const float expected[] = { 0.0f, 0.25f, 0.5f, 0.75f };

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), expected[i]);

    auto fadeOut = makeFilled (1, 4, 2.0f);
    AudioFadeCurve::applyToBuffer (fadeOut, 0, 4, AudioFadeCurve::linear, 1.0f, 0.0f);

    const float expectedOut[] = { 2.0f, 1.5f, 1.0f, 0.5f };

    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (fadeOut.getSample (0, i), expectedOut[i]);
}

TEST (AudioFadeCurve, EveryShapeAndChannelLayoutGetsTheSameGainsInTheRangeOnly)
{
    const int start = 3, count = 50, total = 60;
    const float startAlpha = 0.2f, endAlpha = 0.9f;

    for (auto type : { AudioFadeCurve::linear, AudioFadeCurve::convex, AudioFadeCurve::concave, AudioFadeCurve::sCurve })
    {
        for (int numChannels : { 1, 2, 3 })
        {
            auto buffer = makeFilled (numChannels, total, 0.5f);
            AudioFadeCurve::applyToBuffer (buffer, start, count, type, startAlpha, endAlpha);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                for (int i = 0; i < total; ++i)
                {
                    auto expected = 0.5f;

                    if (i >= start && i < start + count)
                    {
                        const auto alpha = startAlpha + (i - start) * (endAlpha - startAlpha) / count;
                        expected *= AudioFadeCurve::alphaToGain (type, alpha);
                    }

                    ASSERT_NEAR (buffer.getSample (ch, i), expected, 2.0e-6f)
                        << "type " << type << " channels " << numChannels << " channel " << ch << " sample " << i;
                }
            }
        }
    }
}

TEST (AudioFadeCurve, LeavesClearBuffersAndUnknownTypesAlone)
{
    juce::AudioBuffer<float> cleared (2, 16);
    cleared.clear();
    AudioFadeCurve::applyToBuffer (cleared, 0, 16, AudioFadeCurve::convex, 0.0f, 1.0f);
    EXPECT_TRUE (cleared.hasBeenCleared());

    auto buffer = makeFilled (2, 16, 0.7f);
    AudioFadeCurve::applyToBuffer (buffer, 0, 16, static_cast<AudioFadeCurve::Type> (0), 0.0f, 1.0f);
    AudioFadeCurve::applyToBuffer (buffer, 0, 16, static_cast<AudioFadeCurve::Type> (5), 0.0f, 1.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), 0.7f);
}

//==============================================================================
namespace
{
    // A fade drawn in black onto white: x from 20 to 180, full gain at y 10,
    // zero gain at y 110.
    struct FadeDrawing
    {
        juce::Image image { juce::Image::RGB, 200, 120, true, juce::SoftwareImageType() };

        FadeDrawing (AudioFadeCurve::Type type, float x1, float x2, juce::Rectangle<int> clip)
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            AudioFadeCurve::drawFadeCurve (g, type, x1, x2, 10.0f, 110.0f, clip);
        }

        FadeDrawing (AudioFadeCurve::Type type, float x1, float x2)
            : FadeDrawing (type, x1, x2, { 0, 0, 200, 120 })
        {
        }

        int brightness (int x, int y) const { return image.getPixelAt (x, y).getRed(); }
    };

    constexpr int white = 255;
    constexpr int filled = 179; // black at opacity 0.3 over white
} // namespace

TEST (AudioFadeCurve, DrawsALinearFadeWithAStrokeAndAFaintFill)
{
    FadeDrawing fade (AudioFadeCurve::linear, 20.0f, 180.0f);

    // The line runs from (20, 110) to (180, 10); the fill lies between it and the top.
    EXPECT_NEAR (fade.brightness (40, 30), filled, 3);
    EXPECT_NEAR (fade.brightness (100, 40), filled, 3);
    EXPECT_EQ (fade.brightness (150, 100), white);
    EXPECT_EQ (fade.brightness (10, 50), white);
    EXPECT_LT (fade.brightness (100, 60), 140) << "the stroke";
}

TEST (AudioFadeCurve, DrawsCurvedFadesAlongTheirGain)
{
    // Convex at the middle: y = 110 - sin (pi / 4) x 100, about 39.
    FadeDrawing convex (AudioFadeCurve::convex, 20.0f, 180.0f);
    EXPECT_NEAR (convex.brightness (100, 25), filled, 3);
    EXPECT_EQ (convex.brightness (100, 60), white);
    EXPECT_LT (convex.brightness (100, 39), 120);

    // Concave at the middle: y = 110 - (1 - cos (pi / 4)) x 100, about 81.
    FadeDrawing concave (AudioFadeCurve::concave, 20.0f, 180.0f);
    EXPECT_NEAR (concave.brightness (100, 60), filled, 3);
    EXPECT_EQ (concave.brightness (100, 100), white);

    // A fade-out mirrors the fade-in: full gain at x2 = 20, silent at x1 = 180.
    FadeDrawing fadeOut (AudioFadeCurve::convex, 180.0f, 20.0f);
    EXPECT_NEAR (fadeOut.brightness (100, 25), filled, 3);
    EXPECT_EQ (fadeOut.brightness (100, 60), white);
    EXPECT_NEAR (fadeOut.brightness (40, 40), white, 3) << "near full gain the curve is high";
    EXPECT_NEAR (fadeOut.brightness (170, 40), filled, 3);
}

TEST (AudioFadeCurve, TracesCurvesOnlyNearTheClipRectangle)
{
    // Clip x 0, width 60: the curve is traced only up to x 65, then the path goes
    // straight to the full-gain side, so nothing is filled further right.
    FadeDrawing clipped (AudioFadeCurve::convex, 20.0f, 180.0f, { 0, 0, 60, 120 });
    FadeDrawing whole (AudioFadeCurve::convex, 20.0f, 180.0f);

    EXPECT_NEAR (clipped.brightness (40, 30), filled, 3);
    EXPECT_EQ (clipped.brightness (120, 15), white);
    EXPECT_NEAR (whole.brightness (120, 15), filled, 3);
}
