#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/utilities/ostrel_BandlimitedWaveLookupTables.h>
#include <ostrel_engine/utilities/ostrel_Oscillators.h>

using namespace ostrel::engine;

namespace
{
    constexpr double rate = 44100.0;

    class OscillatorTest : public ::testing::Test
    {
    protected:
        BandlimitedWaveLookupTables::Ptr tables = BandlimitedWaveLookupTables::findOrCreate (rate);

        void prepare (Oscillator& oscillator, int shape, float note)
        {
            oscillator.setSampleRate (rate);
            oscillator.setTables (tables.get());
            oscillator.setWaveShape (shape);
            oscillator.setNote (note);
        }

        // One oscillator's output, alone in a one-channel buffer.
        std::vector<float> render (int shape, float note, float gain, int numSamples, float pulseWidth = 0.5f, float phase = 0.0f)
        {
            Oscillator oscillator;
            prepare (oscillator, shape, note);
            oscillator.setGain (gain);
            oscillator.setPulseWidth (pulseWidth);
            oscillator.setPhase (phase);

            juce::AudioBuffer<float> buffer (1, numSamples);
            buffer.clear();
            oscillator.process (buffer, numSamples);
            return { buffer.getReadPointer (0), buffer.getReadPointer (0) + numSamples };
        }

        static double frequencyOf (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }
    };
} // namespace

TEST_F (OscillatorTest, StartsWithTheDocumentedSettings)
{
    Oscillator oscillator;
    EXPECT_EQ (oscillator.getWaveShape(), Oscillator::sine);
    EXPECT_EQ (oscillator.getPhase(), 0.0f);
    EXPECT_EQ (oscillator.getGain(), 1.0f);
    EXPECT_EQ (oscillator.getNote(), 69.0f);
    EXPECT_EQ (oscillator.getPulseWidth(), 0.5f);
    EXPECT_EQ (oscillator.getSampleRate(), 44100.0);
    EXPECT_EQ (oscillator.getTables(), nullptr);

    MultiVoiceOscillator multi;
    EXPECT_EQ (multi.getNumVoices(), 1);
    EXPECT_EQ (multi.getDetune(), 0.0f);
    EXPECT_EQ (multi.getSpread(), 0.0f);
    EXPECT_EQ (multi.getGain(), 1.0f);
    EXPECT_EQ (multi.getNote(), 69.0f);
    EXPECT_EQ (multi.getPan(), 0.0f);
}

TEST_F (OscillatorTest, SineAddsTheScaledWaveToEveryChannel)
{
    Oscillator oscillator;
    prepare (oscillator, Oscillator::sine, 69.0f);
    oscillator.setGain (0.5f);

    const int n = 500;
    juce::AudioBuffer<float> buffer (3, n + 10);

    for (int ch = 0; ch < 3; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, n + 10);

    oscillator.process (buffer, n);

    for (int i = 0; i < n; ++i)
    {
        const auto expected = 0.25 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate);

        for (int ch = 0; ch < 3; ++ch)
            ASSERT_NEAR (buffer.getSample (ch, i), expected, 5.0e-4) << "channel " << ch << " sample " << i;
    }

    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ (buffer.getSample (ch, n), 0.25f) << "past the requested samples";

    // The phase carries on from block to block.
    const auto phaseAfter = std::fmod (n * 440.0 / rate, 1.0);
    EXPECT_NEAR (oscillator.getPhase(), phaseAfter, 1.0e-4);
}

TEST_F (OscillatorTest, PitchIsLimitedToHalfTheSampleRate)
{
    Oscillator oscillator;
    prepare (oscillator, Oscillator::sine, 200.0f);

    juce::AudioBuffer<float> buffer (1, 3);
    buffer.clear();
    oscillator.process (buffer, 3);

    // The increment is 0.5: the phase goes 0, 0.5, 0 (wrapped) and ends at 0.5.
    EXPECT_EQ (oscillator.getPhase(), 0.5f);

    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (buffer.getSample (0, i), 0.0f, 1.0e-5f);
}

TEST_F (OscillatorTest, SawAndTriangleReadTheTableOfTheirNote)
{
    // Note 127 reads the last table, which holds only the fundamental; the table
    // below it would add a second harmonic.
    const int n = 200;
    const auto increment = frequencyOf (127.0) / rate;
    const auto saw = render (Oscillator::saw, 127.0f, 1.0f, n);
    const auto triangle = render (Oscillator::triangle, 127.0f, 1.0f, n);

    for (int i = 0; i < n; ++i)
    {
        const auto s = std::sin (juce::MathConstants<double>::twoPi * std::fmod (i * increment, 1.0));
        ASSERT_NEAR (saw[(size_t) i], 0.63661975 * s, 1.0e-3) << i;
        ASSERT_NEAR (triangle[(size_t) i], 0.8105694 * s, 1.0e-3) << i;
    }

    // A low saw ramps up through 0 and falls back at the half cycle.
    const auto low = render (Oscillator::saw, 33.0f, 1.0f, 1000); // 55 Hz: about 802 samples a cycle
    EXPECT_NEAR (low[0], 0.0f, 1.0e-3f);
    EXPECT_NEAR (low[200], 2.0f * 200.0f * 55.0f / 44100.0f, 0.02f);
    EXPECT_NEAR (low[600], 2.0f * (600.0f * 55.0f / 44100.0f - 1.0f), 0.02f);
}

TEST_F (OscillatorTest, SquareIsAPulseOfTheGivenWidth)
{
    // Width 0.5 is symmetric: half a cycle later the value is negated.
    for (auto phase : { 0.0f, 0.1f, 0.2f, 0.3f, 0.45f })
    {
        const auto a = render (Oscillator::square, 45.0f, 1.0f, 1, 0.5f, phase);
        const auto b = render (Oscillator::square, 45.0f, 1.0f, 1, 0.5f, phase + 0.5f);
        EXPECT_NEAR (a[0], -b[0], 1.0e-6f) << phase;
    }

    // A low square sits near +1 for the first quarter and near -1 in the middle.
    EXPECT_NEAR (render (Oscillator::square, 20.0f, 1.0f, 1, 0.5f, 0.1f)[0], 1.0f, 0.05f);
    EXPECT_NEAR (render (Oscillator::square, 20.0f, 1.0f, 1, 0.5f, 0.5f)[0], -1.0f, 0.05f);

    // Width 0.25: a pulse that sits at its low level (-1.5) for a quarter of each
    // cycle and at +0.5 for the rest.
    const int cycle = 1000;
    const auto note = static_cast<float> (69.0 + 12.0 * std::log2 (rate / cycle / 440.0));
    const auto narrow = render (Oscillator::square, note, 1.0f, cycle, 0.25f);
    int numLow = 0;

    for (auto v : narrow)
        if (v < -0.5f)
            ++numLow;

    EXPECT_NEAR (numLow, 250, 6);
    EXPECT_NEAR (narrow[200], 0.5f, 0.05f);
    EXPECT_NEAR (narrow[500], -1.5f, 0.05f) << "the low part is centred half a cycle on";

    // Width 0: the two saws cancel.
    for (auto v : render (Oscillator::square, 60.0f, 1.0f, 300, 0.0f))
        ASSERT_EQ (v, 0.0f);
}

TEST_F (OscillatorTest, NoiseIsSeededNormalNoiseOnEveryChannel)
{
    Oscillator oscillator;
    prepare (oscillator, Oscillator::noise, 69.0f);

    const int n = 20000;
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    oscillator.process (buffer, n);

    std::mt19937 reference; // seed 5489
    std::normal_distribution<float> distribution (0.0f, 0.1f);
    double sum = 0.0, sumOfSquares = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const auto v = buffer.getSample (0, i);
        ASSERT_EQ (buffer.getSample (1, i), v);

        if (i < 10)
        {
            EXPECT_EQ (v, distribution (reference)) << i;
        }

        sum += v;
        sumOfSquares += v * v;
    }

    const auto mean = sum / n;
    EXPECT_NEAR (mean, 0.0, 0.003);
    EXPECT_NEAR (std::sqrt (sumOfSquares / n - mean * mean), 0.1, 0.003);
    EXPECT_EQ (oscillator.getPhase(), 0.0f) << "noise leaves the phase alone";
}

TEST_F (OscillatorTest, AddsNothingWithoutTablesOrForOtherShapes)
{
    for (auto shape : { 0, 6, -1 })
    {
        Oscillator oscillator;
        prepare (oscillator, shape, 60.0f);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        oscillator.process (buffer, 64);
        EXPECT_TRUE (buffer.hasBeenCleared()) << shape;
    }

    Oscillator withoutTables;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    withoutTables.process (buffer, 64);
    EXPECT_TRUE (buffer.hasBeenCleared());
}

TEST_F (OscillatorTest, SurvivesSettingsThatWouldStallThePhase)
{
    Oscillator oscillator;
    prepare (oscillator, Oscillator::square, std::numeric_limits<float>::quiet_NaN());
    oscillator.setPhase (std::numeric_limits<float>::infinity());
    oscillator.setPulseWidth (std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    oscillator.process (buffer, 64);
    EXPECT_TRUE (std::isfinite (oscillator.getPhase()));

    oscillator.setSampleRate (0.0);
    oscillator.setNote (60.0f);
    oscillator.process (buffer, 64);
    EXPECT_TRUE (std::isfinite (oscillator.getPhase()));
}

//==============================================================================
namespace
{
    class MultiVoiceOscillatorTest : public OscillatorTest
    {
    protected:
        MultiVoiceOscillator multi;
        juce::AudioBuffer<float> output { 2, 256 };

        void SetUp() override
        {
            for (int i = 0; i < MultiVoiceOscillator::numOscillators; ++i)
                prepare (multi.getOscillator (i), Oscillator::saw, 60.0f);

            output.clear();
        }

        void expectChannel (int channel, const std::vector<float>& expected)
        {
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR (output.getSample (channel, (int) i), expected[i], 1.0e-5f) << "channel " << channel << " sample " << i;
        }

        static std::vector<float> sum (std::initializer_list<std::vector<float>> parts)
        {
            std::vector<float> total (parts.begin()->size(), 0.0f);

            for (auto& part : parts)
                for (size_t i = 0; i < total.size(); ++i)
                    total[i] += part[i];

            return total;
        }
    };
} // namespace

TEST_F (MultiVoiceOscillatorTest, OneVoiceIsPannedBetweenTheChannels)
{
    multi.setNote (57.0f);
    multi.setGain (0.8f);
    multi.setPan (1.0f);
    multi.process (output, 256);

    // Pan 1: nothing on the left, twice the level on the right.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (output.getSample (0, i), 0.0f);

    expectChannel (1, render (Oscillator::saw, 57.0f, 1.6f, 256));

    output.clear();
    MultiVoiceOscillator centred;

    for (int i = 0; i < 2; ++i)
        prepare (centred.getOscillator (i), Oscillator::triangle, 60.0f);

    centred.setPan (-0.5f);
    centred.process (output, 256);
    expectChannel (0, render (Oscillator::triangle, 69.0f, 1.5f, 256));
    expectChannel (1, render (Oscillator::triangle, 69.0f, 0.5f, 256));
}

TEST_F (MultiVoiceOscillatorTest, UnisonVoicesAreDetunedAndSpread)
{
    // Two voices, detune 1: notes 59.5 and 60.5; voice 0 at +spread, voice 1 at -spread.
    multi.setNote (60.0f);
    multi.setNumVoices (2);
    multi.setDetune (1.0f);
    multi.setSpread (0.5f);
    multi.setPan (1.0f); // not used with several voices
    multi.process (output, 256);

    expectChannel (0, sum ({ render (Oscillator::saw, 59.5f, 0.5f / 2.0f, 256), render (Oscillator::saw, 60.5f, 1.5f / 2.0f, 256) }));
    expectChannel (1, sum ({ render (Oscillator::saw, 59.5f, 1.5f / 2.0f, 256), render (Oscillator::saw, 60.5f, 0.5f / 2.0f, 256) }));

    // Three voices spread over 2 semitones: 59, 60 and 61; spread held to -1..1.
    output.clear();

    for (int i = 0; i < MultiVoiceOscillator::numOscillators; ++i)
        multi.getOscillator (i).setPhase (0.0f);

    multi.setNumVoices (3);
    multi.setDetune (2.0f);
    multi.setSpread (3.0f);
    multi.process (output, 256);

    expectChannel (0, sum ({ render (Oscillator::saw, 59.0f, 0.0f, 256), render (Oscillator::saw, 60.0f, 2.0f / 3.0f, 256), render (Oscillator::saw, 61.0f, 0.0f, 256) }));
    expectChannel (1, sum ({ render (Oscillator::saw, 59.0f, 2.0f / 3.0f, 256), render (Oscillator::saw, 60.0f, 0.0f, 256), render (Oscillator::saw, 61.0f, 2.0f / 3.0f, 256) }));
}

TEST_F (MultiVoiceOscillatorTest, AtMostEightVoicesSound)
{
    multi.setNote (60.0f);
    multi.setNumVoices (12);
    multi.process (output, 256);

    // Eight sounding voices, each at gain 1 / 12 on both sides.
    expectChannel (0, render (Oscillator::saw, 60.0f, 8.0f / 12.0f, 256));
    expectChannel (1, render (Oscillator::saw, 60.0f, 8.0f / 12.0f, 256));
}

TEST_F (MultiVoiceOscillatorTest, NeedsTwoChannels)
{
    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    multi.process (mono, 64);
    EXPECT_TRUE (mono.hasBeenCleared());
}
