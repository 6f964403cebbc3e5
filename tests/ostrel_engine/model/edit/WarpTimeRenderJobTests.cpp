#include "../clips/WarpTestSupport.h"
#include "../export/RenderJobTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_WarpTimeRenderJob.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class WarpTimeRenderJobTests : public WarpFixture
    {
    protected:
        /** Starts a warp job for the clip and runs the message loop until it has reported. */
        RenderManager::Job::Ptr render (WaveAudioClip& clip, const juce::File& source, const juce::File& destination,
                                        RenderJobRecorder& recorder)
        {
            auto job = WarpTimeRenderJob::getOrCreateRenderJob (clip, source, destination);
            job->addListener (&recorder);
            EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return recorder.hasFinished(); }, 60000));
            return job;
        }

        static TimeStretcher::Mode modeOf (const RenderManager::Job::Ptr& job)
        {
            return dynamic_cast<WarpTimeRenderJob&> (*job).getTimeStretchMode();
        }
    };
} // namespace

TEST_F (WarpTimeRenderJobTests, ASectionWarpedToTwiceItsLengthIsStretchedInTheProxy)
{
    // Two seconds of a 441 Hz tone: the first second is played over two seconds, the second as it is.
    const auto source = zephlan::test::writeSineWavFile (file ("source.wav"), 2, 88200, 44100.0, 441.0);
    auto& clip = loadClip (source, [] { juce::StringPairArray a; a.set ("warpTime", "1"); a.set ("elastiqueMode", "7"); return a; }());
    setMarkers (*clip.getWarpTimeManager(), { { 0.0, 0.0 }, { 1.0, 2.0 }, { 2.0, 3.0 } }, 3.0);

    const auto proxy = file ("render_1.wav");
    RenderJobRecorder recorder;
    auto job = render (clip, source, proxy, recorder);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "finished ok" }));
    EXPECT_EQ (modeOf (job), TimeStretcher::elastiqueEfficient);

    const auto result = zephlan::test::readWavFile (proxy);
    ASSERT_TRUE (result.ok);
    EXPECT_EQ (result.sampleRate, 44100.0);
    EXPECT_EQ (result.bitsPerSample, 16u);
    ASSERT_EQ (result.buffer.getNumChannels(), 2);

    // Three seconds, written in whole blocks of 1024 frames.
    EXPECT_EQ (result.buffer.getNumSamples(), (1 + 3 * 44100 / 1024) * 1024);

    // The tone keeps its pitch and level through the stretched and the plain part, and the
    // crossfade between them leaves no gap.
    for (auto [from, to] : { std::pair { 0.2, 1.8 }, std::pair { 2.2, 2.8 }, std::pair { 1.9, 2.1 } })
    {
        SCOPED_TRACE (from);
        const int start = (int) (from * 44100), end = (int) (to * 44100);
        EXPECT_NEAR (zephlan::test::frequencyOf (result.buffer, start, end, 44100.0), 441.0, 10.0);
        EXPECT_GT (result.buffer.getRMSLevel (0, start, end - start), 0.25f);
        EXPECT_GT (result.buffer.getRMSLevel (1, start, end - start), 0.25f);
    }

    // After the end marker there is nothing.
    EXPECT_LT (result.buffer.getMagnitude (0, 3 * 44100 + 10, result.buffer.getNumSamples() - 3 * 44100 - 10), 0.01f);
    EXPECT_FLOAT_EQ (job->getCurrentTaskProgress(), (float) (1 + 3 * 44100 / 1024 - 1) / (float) (1 + 3 * 44100 / 1024));
}

TEST_F (WarpTimeRenderJobTests, NoStretchingAndThePluginModeRenderWithTheProMode)
{
    const auto source = zephlan::test::writeSineWavFile (file ("source.wav"), 1, 22050, 44100.0, 441.0);

    struct Case
    {
        const char* stored;
        TimeStretcher::Mode used;
    };

    int n = 0;
    for (auto c : { Case { "5", TimeStretcher::elastiquePro }, Case { "0", TimeStretcher::elastiquePro },
                    Case { "8", TimeStretcher::elastiqueMobile } })
    {
        SCOPED_TRACE (c.stored);
        juce::StringPairArray attributes;
        attributes.set ("elastiqueMode", c.stored);
        auto& clip = loadClip (source, attributes);

        const auto proxy = file ("render_mode" + juce::String (++n) + ".wav");
        RenderJobRecorder recorder;
        auto job = render (clip, source, proxy, recorder);
        EXPECT_EQ (modeOf (job), c.used);
        EXPECT_EQ (recorder.events.back(), "finished ok");

        const auto result = zephlan::test::readWavFile (proxy);
        ASSERT_TRUE (result.ok);
        EXPECT_EQ (result.buffer.getNumSamples(), (1 + 22050 / 1024) * 1024);
        EXPECT_GT (result.buffer.getRMSLevel (0, 4410, 13230), 0.25f);
    }
}

TEST_F (WarpTimeRenderJobTests, TheProxyHasTheSourcesFormatWithAtLeastSixteenBits)
{
    for (auto [sourceBits, expectedBits] : { std::pair { 8, 16u }, std::pair { 24, 24u } })
    {
        SCOPED_TRACE (sourceBits);
        const auto source = file ("source" + juce::String (sourceBits) + ".wav");
        ASSERT_TRUE (zephlan::test::writeWavFile (source, zephlan::test::makeSine (1, 11025, 22050.0, 441.0), 22050.0, sourceBits));
        auto& clip = loadClip (source);

        const auto proxy = file ("render_" + juce::String (sourceBits) + ".wav");
        RenderJobRecorder recorder;
        auto job = render (clip, source, proxy, recorder);
        EXPECT_EQ (recorder.events.back(), "finished ok");

        const auto result = zephlan::test::readWavFile (proxy);
        ASSERT_TRUE (result.ok);
        EXPECT_EQ (result.bitsPerSample, expectedBits);
        EXPECT_EQ (result.sampleRate, 22050.0);
        EXPECT_EQ (result.buffer.getNumChannels(), 1);
    }
}

TEST_F (WarpTimeRenderJobTests, AFailedRenderIsReportedAsAFailureAndLeavesNoProxy)
{
    const auto source = file ("broken.wav");
    source.replaceWithText ("not audio at all");
    auto& clip = loadClip (source);

    // The source is copied in place of the render, but a failed job removes its proxy, so that
    // no later client takes the copy for a warped file.
    const auto proxy = file ("render_2.wav");
    RenderJobRecorder recorder;
    auto job = render (clip, source, proxy, recorder);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "finished failed" }));
    EXPECT_FALSE (proxy.exists());
    EXPECT_TRUE (source.existsAsFile());
}

TEST_F (WarpTimeRenderJobTests, AskingTwiceForOneProxyGivesTheSameJob)
{
    const auto source = zephlan::test::writeSineWavFile (file ("source.wav"), 1, 22050);
    auto& clip = loadClip (source);
    const auto proxy = file ("render_3.wav");

    auto first = WarpTimeRenderJob::getOrCreateRenderJob (clip, source, proxy);
    first->setName (TRANS ("Warping") + ": " + clip.getName());
    auto second = WarpTimeRenderJob::getOrCreateRenderJob (clip, source, proxy);
    EXPECT_EQ (first.get(), second.get());

    RenderJobRecorder recorder;
    first->addListener (&recorder);
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return recorder.hasFinished(); }, 60000));
    EXPECT_EQ (recorder.events.back(), "finished ok");
    EXPECT_EQ (first->getName(), "Warping: Take 1");
}
