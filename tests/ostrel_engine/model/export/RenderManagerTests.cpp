#include "RenderJobTestSupport.h"

#include <atomic>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** Writes its proxy in a few blocks; can be held in its render loop, and tells when it is deleted. */
    class CountingJob : public RenderManager::Job
    {
    public:
        static RenderManager::Job::Ptr getOrCreate (Engine& e, const AudioFile& proxyFile, std::atomic<int>* deletions)
        {
            if (auto existing = e.getRenderManager().findJobForFile (proxyFile))
                return existing;

            return new CountingJob (e, proxyFile, deletions);
        }

        ~CountingJob() override
        {
            if (deletions != nullptr)
                ++*deletions;
        }

        std::atomic<bool> hold { false }, proxyExistedAtSetUp { false };
        std::atomic<int> setUpCalls { 0 }, blockCalls { 0 }, completeCalls { 0 };
        bool setUpResult = true, completeResult = true;
        int numBlocks = 3;

    protected:
        bool setUpRender() override
        {
            proxyExistedAtSetUp = proxy.getFile().exists();
            proxy.getFile().replaceWithText ("");
            ++setUpCalls;
            return setUpResult;
        }

        bool renderNextBlock() override
        {
            if (hold)
            {
                // Keeps writing, as a render would, even while a cancel is under way.
                proxy.getFile().appendText (".");
                juce::Thread::sleep (1);
                return false;
            }

            proxy.getFile().appendText ("block");
            progress = (float) ++blockCalls / (float) numBlocks;
            return blockCalls >= numBlocks;
        }

        bool completeRender() override
        {
            ++completeCalls;
            return completeResult;
        }

    private:
        CountingJob (Engine& e, const AudioFile& f, std::atomic<int>* d)
            : RenderManager::Job (e, f)
            , deletions (d)
        {
        }

        std::atomic<int>* deletions;
    };

    class RenderManagerTests : public RenderJobFixture
    {
    protected:
        CountingJob& asCounting (const RenderManager::Job::Ptr& p) { return *dynamic_cast<CountingJob*> (p.get()); }

        AudioFile proxyFile (const juce::String& name) { return AudioFile (*engine, file (name)); }

        std::atomic<int> deletions { 0 };
    };
} // namespace

TEST_F (RenderManagerTests, AJobReplacesItsProxyAndReportsOnlyAfterLeavingThePool)
{
    auto proxy = proxyFile ("render_1.wav");
    proxy.getFile().replaceWithText ("stale");

    RenderJobRecorder recorder;
    auto job = CountingJob::getOrCreate (*engine, proxy, &deletions);
    job->addListener (&recorder);

    EXPECT_EQ (job->getJobName(), "Render Job");
    EXPECT_EQ (engine->getRenderManager().getNumJobs(), 1);

    ASSERT_TRUE (runUntil ([&] { return recorder.hasFinished(); }));

    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "finished ok" }));
    EXPECT_TRUE (recorder.finishedOutsidePool);
    EXPECT_FALSE (asCounting (job).proxyExistedAtSetUp.load()); // the stale file went before the set-up
    EXPECT_EQ (proxy.getFile().loadFileAsString(), "blockblockblock");
    EXPECT_FLOAT_EQ (job->getCurrentTaskProgress(), 1.0f);
    EXPECT_EQ (engine->getRenderManager().getNumJobs(), 0);
    EXPECT_EQ (job->getReferenceCount(), 1); // the job's own reference went with the completion

    job = nullptr;
    EXPECT_EQ (deletions.load(), 1);
}

TEST_F (RenderManagerTests, ClientsOfOneProxyShareTheJobAndEachReleaseTheirCount)
{
    auto proxy = proxyFile ("render_2.wav");
    RenderJobRecorder recorder;

    auto first = CountingJob::getOrCreate (*engine, proxy, &deletions);
    asCounting (first).hold = true;
    first->addListener (&recorder);

    auto second = CountingJob::getOrCreate (*engine, proxy, &deletions);
    auto other = CountingJob::getOrCreate (*engine, proxyFile ("render_3.wav"), &deletions);

    EXPECT_EQ (first.get(), second.get());
    EXPECT_NE (first.get(), other.get());
    EXPECT_EQ (first->getReferenceCount(), 3);
    EXPECT_EQ (engine->getRenderManager().findJobsForFile (proxy).size(), 1);

    // One client letting go leaves the render running for the other.
    second = nullptr;
    ASSERT_TRUE (runUntil ([&] { return asCounting (first).setUpCalls > 0; }));
    EXPECT_FALSE (recorder.hasFinished());

    asCounting (first).hold = false;
    ASSERT_TRUE (runUntil ([&] { return recorder.hasFinished(); }));
    EXPECT_EQ (recorder.events.back(), "finished ok");

    first = nullptr;
    other = nullptr;
    ASSERT_TRUE (runUntil ([&] { return deletions.load() == 2; }));
}

TEST_F (RenderManagerTests, ReleasingTheLastClientCancelsARunningJobAndRemovesItsProxy)
{
    auto proxy = proxyFile ("render_4.wav");
    RenderJobRecorder recorder;

    auto job = CountingJob::getOrCreate (*engine, proxy, &deletions);
    auto& counting = asCounting (job);
    counting.hold = true;
    job->addListener (&recorder);

    ASSERT_TRUE (runUntil ([&] { return counting.setUpCalls > 0; }));
    EXPECT_TRUE (proxy.getFile().exists());

    job = nullptr;

    ASSERT_TRUE (runUntil ([&] { return deletions.load() == 1; }));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "finished failed" }));
    EXPECT_FALSE (proxy.getFile().exists());
    EXPECT_EQ (engine->getRenderManager().getNumJobs(), 0);
}

TEST_F (RenderManagerTests, AFailedSetUpCompletesAtOnceWithTheCompletionResult)
{
    for (bool completeResult : { true, false })
    {
        SCOPED_TRACE (completeResult);
        auto proxy = proxyFile (completeResult ? "render_5.wav" : "render_6.wav");
        RenderJobRecorder recorder;

        auto job = CountingJob::getOrCreate (*engine, proxy, &deletions);
        auto& counting = asCounting (job);
        counting.setUpResult = false;
        counting.completeResult = completeResult;
        job->addListener (&recorder);

        ASSERT_TRUE (runUntil ([&] { return recorder.hasFinished(); }));
        EXPECT_EQ (counting.blockCalls.load(), 0);
        EXPECT_EQ (counting.completeCalls.load(), 1);
        EXPECT_EQ (recorder.events.back(), completeResult ? "finished ok" : "finished failed");
        EXPECT_EQ (proxy.getFile().exists(), completeResult); // a failed job leaves no file behind
    }
}

TEST_F (RenderManagerTests, ACancelledJobIsReportedOnceAsFailed)
{
    RenderJobRecorder recorder;
    auto job = CountingJob::getOrCreate (*engine, proxyFile ("render_7.wav"), &deletions);
    asCounting (job).hold = true;
    job->addListener (&recorder);

    ASSERT_TRUE (runUntil ([&] { return asCounting (job).setUpCalls > 0; }));
    job->cancelJob();
    job->cancelJob();

    ASSERT_TRUE (runUntil ([&] { return recorder.hasFinished(); }));
    runFor (120);
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "started", "finished failed" }));
}

TEST_F (RenderManagerTests, RenderFileNamesKeepTheSignOfTheHash)
{
    const auto folder = file ("edit_1");
    EXPECT_EQ (RenderManager::getRenderFile (*engine, folder, -42).getFile(), folder.getChildFile ("render_-42.wav"));
    EXPECT_EQ (RenderManager::getRenderFile (*engine, folder, 1234567890123).getFile(), folder.getChildFile ("render_1234567890123.wav"));
}

TEST_F (RenderManagerTests, CleanUpLetsGoOfJobsThatAreStillRunning)
{
    auto job = CountingJob::getOrCreate (*engine, proxyFile ("render_8.wav"), &deletions);
    asCounting (job).hold = true;
    ASSERT_TRUE (runUntil ([&] { return asCounting (job).setUpCalls > 0; }));

    engine->getRenderManager().cleanUp();
    EXPECT_EQ (engine->getRenderManager().getNumJobs(), 0);
    EXPECT_FALSE (engine->getBackgroundJobManager().getThreadPool().contains (job.get()));

    job = nullptr;
    EXPECT_EQ (deletions.load(), 1);
}
