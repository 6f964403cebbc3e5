#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;

namespace
{
    struct NamedJob : public ThreadPoolJobWithProgress
    {
        using ThreadPoolJobWithProgress::ThreadPoolJobWithProgress;
        JobStatus runJob() override { return jobHasFinished; }
        float getCurrentTaskProgress() override { return 0.5f; }
    };

    struct ChangeCounter : public BackgroundJobManager::Listener
    {
        void backgroundJobsChanged() override { ++changes; }
        int changes = 0;
    };

    class BackgroundJobNameTests : public zephlan::test::MessageLoopFixture
    {
    };
} // namespace

TEST_F (BackgroundJobNameTests, RenamingARegisteredJobRefreshesTheShownName)
{
    BackgroundJobManager manager;
    ChangeCounter counter;
    manager.addListener (&counter);

    NamedJob job ("Render Job");
    manager.addJob (&job);
    EXPECT_EQ (job.getManager(), &manager);
    ASSERT_TRUE (runUntil ([&] { return counter.changes > 0; }));

    const auto changesBefore = counter.changes;
    job.setName ("Reversing: Take 1");
    EXPECT_EQ (job.getName(), "Reversing: Take 1");
    EXPECT_EQ (job.getJobName(), "Reversing: Take 1");

    ASSERT_TRUE (runUntil ([&] { return counter.changes > changesBefore; }));
    EXPECT_EQ (manager.getJobNames(), juce::StringArray ("Reversing: Take 1"));

    manager.removeListener (&counter);
}

TEST_F (BackgroundJobNameTests, RenamingAnUnregisteredJobOnlyChangesItsName)
{
    BackgroundJobManager manager;
    ChangeCounter counter;
    manager.addListener (&counter);

    NamedJob job ("before");
    job.setName ("after");
    runFor (50);

    EXPECT_EQ (job.getName(), "after");
    EXPECT_EQ (job.getManager(), nullptr);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_TRUE (manager.getJobNames().isEmpty());

    manager.removeListener (&counter);
}

TEST_F (BackgroundJobNameTests, ADeletedJobLeavesItsManager)
{
    BackgroundJobManager manager;
    auto job = std::make_unique<NamedJob> ("gone soon");
    manager.addJob (job.get());
    EXPECT_EQ (manager.getJobNames().size(), 1);

    job.reset();
    EXPECT_TRUE (manager.getJobNames().isEmpty());

    // A job that was removed by hand does not try to leave again when it is deleted.
    NamedJob other ("other");
    manager.addJob (&other);
    manager.removeJob (&other);
    EXPECT_EQ (other.getManager(), nullptr);
}
