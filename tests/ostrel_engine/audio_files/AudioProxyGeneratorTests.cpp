#include "../utilities/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/audio_files/ostrel_AudioProxyGenerator.h>
#include <zephlan_test_support/MessageLoop.h>
#include <zephlan_test_support/WavFiles.h>

#include <atomic>
#include <thread>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** What the test jobs did, shared with the test so that it outlives them. */
    struct JobRecord
    {
        std::atomic<int> renders { 0 }, finishedRenders { 0 };
        std::atomic<bool> release { true }, succeed { true }, stoppedEarly { false };
    };

    /** Writes a short WAV file as its proxy, waiting first until the test releases it (or the
        job is asked to stop). */
    class WavProxyJob : public AudioProxyGenerator::GeneratorJob
    {
    public:
        WavProxyJob (const AudioFile& proxyFile, std::shared_ptr<JobRecord> r)
            : GeneratorJob (proxyFile)
            , record (std::move (r))
        {
        }

    protected:
        bool render() override
        {
            ++record->renders;
            progress = 0.5f;

            while (! record->release.load())
            {
                if (shouldExit())
                {
                    record->stoppedEarly = true;
                    return false;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            ++record->finishedRenders;

            if (! record->succeed.load())
            {
                proxy.getFile().replaceWithText ("half a file");
                return false;
            }

            return zephlan::test::writeWavFile (proxy.getFile(), zephlan::test::makeSine (1, 441, 44100.0, 440.0), 44100.0);
        }

    private:
        std::shared_ptr<JobRecord> record;
    };

    class AudioProxyGeneratorTests : public EngineOwningFixture
    {
    protected:
        AudioProxyGenerator& generator() { return engine->getAudioFileManager().proxyGenerator; }

        AudioFile proxy (const char* name) { return AudioFile (*engine, temp.file (name)); }

        void begin (const AudioFile& file) { generator().beginJob (new WavProxyJob (file, record)); }

        bool waitUntilDone (const AudioFile& file)
        {
            return zephlan::test::runMessageLoopUntil ([&] { return ! generator().isProxyBeingGenerated (file); });
        }

        std::shared_ptr<JobRecord> record = std::make_shared<JobRecord>();
    };
} // namespace

TEST_F (AudioProxyGeneratorTests, OneJobRunsPerProxyAndReportsItsProgress)
{
    const auto file = proxy ("clip_1.wav");
    EXPECT_EQ (generator().getProportionComplete (file), 1.0f) << "no job";

    record->release = false;
    begin (file);
    begin (file);
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return record->renders.load() == 1; }));
    EXPECT_TRUE (generator().isProxyBeingGenerated (file));
    EXPECT_EQ (generator().getProportionComplete (file), 0.5f);

    record->release = true;
    ASSERT_TRUE (waitUntilDone (file));
    EXPECT_EQ (record->renders.load(), 1);
    EXPECT_EQ (generator().getProportionComplete (file), 1.0f);
    EXPECT_TRUE (zephlan::test::readWavFile (file.getFile()).ok);
}

TEST_F (AudioProxyGeneratorTests, AReadableProxyIsKeptAndAnUnreadableOneMadeAgain)
{
    const auto good = proxy ("clip_good.wav");
    zephlan::test::writeSineWavFile (good.getFile());
    const auto modified = good.getFile().getLastModificationTime();

    begin (good);
    zephlan::test::runMessageLoopFor (50);
    EXPECT_EQ (record->renders.load(), 0);
    EXPECT_EQ (good.getFile().getLastModificationTime(), modified);

    const auto broken = proxy ("clip_broken.wav");
    ASSERT_TRUE (broken.getFile().replaceWithText ("not audio"));
    begin (broken);
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return record->finishedRenders.load() == 1; }));
    ASSERT_TRUE (waitUntilDone (broken));
    EXPECT_TRUE (zephlan::test::readWavFile (broken.getFile()).ok);
}

TEST_F (AudioProxyGeneratorTests, AFailedRenderLeavesNoFile)
{
    const auto file = proxy ("clip_fail.wav");
    record->succeed = false;
    begin (file);
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return record->finishedRenders.load() == 1; }));
    ASSERT_TRUE (waitUntilDone (file));
    EXPECT_FALSE (file.getFile().exists());
}

TEST_F (AudioProxyGeneratorTests, DeletingAProxyStopsItsJobAndRemovesTheFile)
{
    const auto running = proxy ("clip_running.wav");
    record->release = false;
    begin (running);
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return record->renders.load() == 1; }));

    generator().deleteProxy (running);
    EXPECT_TRUE (record->stoppedEarly.load());
    EXPECT_FALSE (generator().isProxyBeingGenerated (running));
    EXPECT_FALSE (running.getFile().exists());

    // Without a job only the file goes.
    const auto idle = proxy ("clip_idle.wav");
    zephlan::test::writeSineWavFile (idle.getFile());
    generator().deleteProxy (idle);
    EXPECT_FALSE (idle.getFile().exists());
}

TEST_F (AudioProxyGeneratorTests, JobsStillWaitingWhenTheEngineGoesAreStopped)
{
    record->release = false;

    for (int i = 0; i < 12; ++i) // more jobs than pool threads, so some are still queued
        begin (proxy (("clip_" + juce::String (i) + ".wav").toRawUTF8()));

    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return record->renders.load() >= 1; }));
    engine.reset();
    EXPECT_TRUE (record->stoppedEarly.load());
}
