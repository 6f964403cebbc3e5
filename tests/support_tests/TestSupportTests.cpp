#include <zephlan_test_support/MessageLoop.h>
#include <zephlan_test_support/TemporaryFolder.h>
#include <zephlan_test_support/WavFiles.h>

using namespace zephlan::test;

using MessageLoopTests = MessageLoopFixture;

TEST_F (MessageLoopTests, RunsTimersAndAsyncCallsUntilTheConditionHolds)
{
    int asyncCalls = 0;
    juce::MessageManager::callAsync ([&] { ++asyncCalls; });

    struct CountingTimer : juce::Timer
    {
        int ticks = 0;
        void timerCallback() override { ++ticks; }
    } timer;

    timer.startTimer (5);
    EXPECT_TRUE (runUntil ([&] { return timer.ticks >= 3; }, 2000));
    timer.stopTimer();
    EXPECT_EQ (asyncCalls, 1);
}

TEST_F (MessageLoopTests, GivesUpAtTheTimeLimit)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (runUntil ([] { return false; }, 50));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 50.0);
}

TEST (TemporaryFolderTests, IsCreatedEmptyAndRemovedWithItsContents)
{
    juce::File folder;

    {
        TemporaryFolder temp;
        folder = temp.getFolder();
        ASSERT_TRUE (folder.isDirectory());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

        ASSERT_TRUE (temp.file ("sub/a.txt").create().wasOk());
        ASSERT_TRUE (temp.file ("sub/a.txt").replaceWithText ("x"));
    }

    EXPECT_FALSE (folder.exists());
}

using WavFileTests = TemporaryFolderFixture;

TEST_F (WavFileTests, RoundTripsSamplesAtEachBitDepth)
{
    for (int bits : { 16, 24, 32 })
    {
        SCOPED_TRACE (bits);
        const auto source = makeSine (2, 1000, 48000.0, 1000.0, 0.25f);
        const auto f = file ("sine" + juce::String (bits) + ".wav");
        ASSERT_TRUE (writeWavFile (f, source, 48000.0, bits));

        const auto read = readWavFile (f);
        ASSERT_TRUE (read.ok);
        EXPECT_EQ (read.sampleRate, 48000.0);
        EXPECT_EQ (read.bitsPerSample, (unsigned int) bits);
        ASSERT_EQ (read.buffer.getNumChannels(), 2);
        ASSERT_EQ (read.buffer.getNumSamples(), 1000);

        const float tolerance = bits == 16 ? 1.0e-4f : 1.0e-6f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; ++i)
                ASSERT_NEAR (read.buffer.getSample (ch, i), source.getSample (ch, i), tolerance);
    }
}

TEST_F (WavFileTests, ReadingAFileThatIsNotWavFails)
{
    const auto f = file ("not.wav");
    ASSERT_TRUE (f.replaceWithText ("definitely not RIFF"));
    EXPECT_FALSE (readWavFile (f).ok);
}
