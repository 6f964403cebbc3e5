#include <gtest/gtest.h>
#include <ostrel_engine/timestretch/ostrel_TimeStretch.h>
#include <zephlan_test_support/WavFiles.h>

#include <juce_audio_basics/juce_audio_basics.h>

using namespace ostrel::engine;

namespace
{
    /** Runs the whole buffer through the stretcher the way the renderers do: ask, feed, take,
        then flush what is left. */
    juce::AudioBuffer<float> stretch (TimeStretcher& stretcher, const juce::AudioBuffer<float>& input, int blockSize)
    {
        const int numChannels = input.getNumChannels();
        juce::AudioBuffer<float> output (numChannels, input.getNumSamples() * 4 + 100000);
        juce::AudioBuffer<float> block (numChannels, blockSize);
        int read = 0, written = 0;

        auto append = [&] (int num)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                output.copyFrom (ch, written, block, ch, 0, num);

            written += num;
        };

        while (read < input.getNumSamples())
        {
            const int needed = juce::jmin (stretcher.getFramesNeeded(), input.getNumSamples() - read);
            EXPECT_LE (needed, stretcher.getMaxFramesNeeded());

            juce::AudioBuffer<float> in (numChannels, juce::jmax (1, needed));
            for (int ch = 0; ch < numChannels; ++ch)
                in.copyFrom (ch, 0, input, ch, read, needed);

            const int got = stretcher.processData (in.getArrayOfReadPointers(), needed, block.getArrayOfWritePointers());
            EXPECT_LE (got, blockSize);
            append (got);
            read += needed;
        }

        while (const int got = stretcher.flush (block.getArrayOfWritePointers()))
            append (got);

        output.setSize (numChannels, written, true);
        return output;
    }
} // namespace

TEST (TimeStretcherTests, ModesHaveTheirNamesAndUnavailableModesBecomePro)
{
    EXPECT_EQ (TimeStretcher::getNameOfMode (6), "Elastique (Pro)");
    EXPECT_EQ (TimeStretcher::getNameOfMode (13), "Elastique Direct (Efficient)");
    EXPECT_EQ (TimeStretcher::getNameOfMode (4), "SoundTouch (Better)");
    EXPECT_EQ (TimeStretcher::getNameOfMode (11), "RubberBand (Percussive)");
    EXPECT_EQ (TimeStretcher::getNameOfMode (5), "Melodyne");

    for (int mode : { 0, 1, 2, 15, -1 })
        EXPECT_EQ (TimeStretcher::getNameOfMode (mode), juce::String()) << mode;

    EXPECT_EQ (TimeStretcher::getModeFromName ("Elastique (Mobile)"), TimeStretcher::elastiqueMobile);
    EXPECT_EQ (TimeStretcher::getModeFromName ("Melodyne"), TimeStretcher::melodyne);
    EXPECT_EQ (TimeStretcher::getModeFromName ("elastique (pro)"), TimeStretcher::disabled);
    EXPECT_EQ (TimeStretcher::getModeFromName ("SoundTouch (Normal)"), TimeStretcher::disabled);

    for (int mode : { 1, 2, 3, 4, 10, 11 })
        EXPECT_EQ (TimeStretcher::replaceUnavailableMode (mode), 6) << mode;

    for (int mode : { 0, 5, 6, 9, 12, 14 })
        EXPECT_EQ (TimeStretcher::replaceUnavailableMode (mode), mode) << mode;

    EXPECT_EQ (TimeStretcher::getPitchFactor (0.0f), 1.0);
    EXPECT_NEAR (TimeStretcher::getPitchFactor (12.0f), 2.0, 1.0e-9);
    EXPECT_EQ (TimeStretcher::getPitchFactor (36.0f), 4.0);
    EXPECT_EQ (TimeStretcher::getPitchFactor (-36.0f), 0.25);
}

TEST (TimeStretcherTests, ModesWithoutAnEngineLeaveTheStretcherIdle)
{
    for (auto mode : { TimeStretcher::disabled, TimeStretcher::melodyne, TimeStretcher::soundtouchNormal })
    {
        TimeStretcher stretcher;
        stretcher.initialise (44100.0, 512, 2, mode, {}, false);
        EXPECT_FALSE (stretcher.isInitialised()) << mode;
        EXPECT_FALSE (stretcher.setStretchAndPitch (2.0f, 0.0f));
        EXPECT_EQ (stretcher.getFramesNeeded(), 0);

        juce::AudioBuffer<float> in (2, 512), out (2, 512);
        in.clear();
        EXPECT_EQ (stretcher.processData (in.getArrayOfReadPointers(), 512, out.getArrayOfWritePointers()), 0);
        EXPECT_EQ (stretcher.flush (out.getArrayOfWritePointers()), 0);
    }
}

TEST (TimeStretcherTests, StretchingChangesTheLengthAndKeepsThePitch)
{
    constexpr double sampleRate = 44100.0;
    const auto input = zephlan::test::makeSine (2, 44100, sampleRate, 441.0);

    struct Case
    {
        TimeStretcher::Mode mode;
        float ratio, semitones;
        double expectedFrequency;
    };

    for (auto c : { Case { TimeStretcher::elastiquePro, 2.0f, 0.0f, 441.0 },
                    Case { TimeStretcher::elastiqueEfficient, 0.5f, 0.0f, 441.0 },
                    Case { TimeStretcher::elastiqueDirectMobile, 1.0f, 12.0f, 882.0 } })
    {
        SCOPED_TRACE (c.mode);
        TimeStretcher stretcher;
        stretcher.initialise (sampleRate, 1024, 2, c.mode, {}, false);
        ASSERT_TRUE (stretcher.isInitialised());
        ASSERT_TRUE (stretcher.setStretchAndPitch (c.ratio, c.semitones));

        const auto output = stretch (stretcher, input, 1024);
        const double expectedLength = input.getNumSamples() * c.ratio;
        EXPECT_NEAR (output.getNumSamples(), expectedLength, 0.05 * expectedLength);

        // Away from the ends the tone is the source's, shifted only by the semitones.
        const int n = output.getNumSamples();
        EXPECT_NEAR (zephlan::test::frequencyOf (output, n / 4, 3 * n / 4, sampleRate), c.expectedFrequency, 0.05 * c.expectedFrequency);
        EXPECT_GT (output.getRMSLevel (0, n / 4, n / 2), 0.2f);

        // The output starts where the input starts: no silence is put before it.
        EXPECT_GT (output.getMagnitude (0, 0, 200), 0.1f);
    }

    TimeStretcher stretcher;
    stretcher.initialise (sampleRate, 1024, 2, TimeStretcher::elastiquePro, {}, false);
    EXPECT_FALSE (stretcher.setStretchAndPitch (0.0f, 0.0f));
    EXPECT_FALSE (stretcher.setStretchAndPitch (-1.0f, 0.0f));
}
