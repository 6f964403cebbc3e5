#include "../export/RenderJobTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_ReverseRenderJob.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class ReverseRenderJobTests : public RenderJobFixture
    {
    protected:
        /** Starts a reverse job and runs the message loop until it has reported. */
        RenderManager::Job::Ptr render (const juce::File& source, const juce::File& destination, RenderJobRecorder& recorder)
        {
            auto job = ReverseRenderJob::getOrCreateRenderJob (*engine, source, AudioFile (*engine, destination));
            job->addListener (&recorder);
            EXPECT_TRUE (runUntil ([&] { return recorder.hasFinished(); }));
            return job;
        }

        /** True when no file but the expected ones is in the test folder (no temporary leftovers). */
        void expectOnlyFiles (juce::StringArray names)
        {
            juce::StringArray found;

            for (auto& f : temp.getFolder().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                found.add (f.getFileName());

            found.sort (false);
            names.sort (false);
            EXPECT_EQ (found, names);
        }
    };
} // namespace

TEST_F (ReverseRenderJobTests, WritesTheSourceBackwardsWithAtLeastSixteenBits)
{
    struct Case
    {
        int sourceBits, expectedBits;
    };

    for (auto c : { Case { 8, 16 }, Case { 16, 16 }, Case { 24, 24 } })
    {
        SCOPED_TRACE (c.sourceBits);
        const auto source = file ("source" + juce::String (c.sourceBits) + ".wav");
        const auto proxy = file ("render_" + juce::String (c.sourceBits) + ".wav");

        // A ramp in one channel and a sine in the other, so that any reordering shows.
        juce::AudioBuffer<float> buffer (2, 70000); // more than one block of 65536 frames
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (0, i, -0.9f + 1.8f * (float) i / (float) buffer.getNumSamples());
            buffer.setSample (1, i, 0.5f * std::sin ((float) i * 0.01f));
        }

        ASSERT_TRUE (zephlan::test::writeWavFile (source, buffer, 48000.0, c.sourceBits));

        RenderJobRecorder recorder;
        auto job = render (source, proxy, recorder);
        EXPECT_EQ (recorder.events.back(), "finished ok");

        const auto original = zephlan::test::readWavFile (source);
        const auto reversed = zephlan::test::readWavFile (proxy);
        ASSERT_TRUE (reversed.ok);
        EXPECT_EQ (reversed.bitsPerSample, (unsigned int) c.expectedBits);
        EXPECT_EQ (reversed.sampleRate, 48000.0);
        ASSERT_EQ (reversed.buffer.getNumChannels(), 2);
        ASSERT_EQ (reversed.buffer.getNumSamples(), original.buffer.getNumSamples());

        const auto n = original.buffer.getNumSamples();
        for (int i : { 0, 1, 4463, 4464, 40000, n - 1 })
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (reversed.buffer.getSample (ch, i), original.buffer.getSample (ch, n - 1 - i), 1.0 / 16384.0) << "frame " << i;

        EXPECT_FLOAT_EQ (job->getCurrentTaskProgress(), 1.0f);
    }

    expectOnlyFiles ({ "source8.wav", "source16.wav", "source24.wav", "render_8.wav", "render_16.wav", "render_24.wav" });
}

TEST_F (ReverseRenderJobTests, AnUnreadableSourceFailsAndLeavesNoProxyBehind)
{
    const auto source = file ("broken.wav");
    source.replaceWithText ("not audio at all");
    const auto proxy = file ("render_9.wav");

    RenderJobRecorder recorder;
    auto job = render (source, proxy, recorder);

    // The source was copied in place of the render, but a failed job removes its proxy, so
    // that no later client takes the copy for a reversed file.
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "finished failed" }));
    EXPECT_FALSE (proxy.exists());
    expectOnlyFiles ({ "broken.wav" });
}

TEST_F (ReverseRenderJobTests, AskingTwiceForOneProxyGivesTheSameJobUnderItsNewName)
{
    const auto source = zephlan::test::writeSineWavFile (file ("source.wav"), 1, 441000);
    const auto proxy = AudioFile (*engine, file ("render_10.wav"));

    auto first = ReverseRenderJob::getOrCreateRenderJob (*engine, source, proxy);
    first->setName (TRANS ("Reversing") + ": " + "Take 1");
    auto second = ReverseRenderJob::getOrCreateRenderJob (*engine, source, proxy);
    EXPECT_EQ (first.get(), second.get());

    RenderJobRecorder recorder;
    first->addListener (&recorder);
    ASSERT_TRUE (runUntil ([&] { return recorder.hasFinished(); }));
    EXPECT_EQ (recorder.events.back(), "finished ok");
    EXPECT_EQ (first->getName(), "Reversing: Take 1");
}
