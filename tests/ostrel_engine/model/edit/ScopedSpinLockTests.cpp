#include <gtest/gtest.h>
#include <ostrel_engine/model/edit/ostrel_ScopedSpinLock.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

using ostrel::engine::ScopedSpinLock;

namespace
{
    /** A flag that is held for a given number of attempts, and a back-off that records where
        the pauses and yields fall. */
    struct ScriptedFlag
    {
        std::int32_t exchange (std::int32_t, std::memory_order)
        {
            ++attempts;
            return attempts > failuresBeforeSuccess ? 0 : 1;
        }

        int failuresBeforeSuccess = 0;
        int attempts = 0;
    };

    struct RecordingBackOff
    {
        void pause()
        {
            ++pauses;
            pausesAfterAttempt[flag->attempts]++;
        }

        void yield() { yieldsAfterAttempt.push_back (flag->attempts); }

        ScriptedFlag* flag = nullptr;
        int pauses = 0;
        std::map<int, int> pausesAfterAttempt;
        std::vector<int> yieldsAfterAttempt;
    };

    RecordingBackOff acquireAfter (ScriptedFlag& flag, int failures)
    {
        flag.failuresBeforeSuccess = failures;
        RecordingBackOff backOff;
        backOff.flag = &flag;
        ScopedSpinLock::acquire (flag, backOff);
        return backOff;
    }
} // namespace

TEST (ScopedSpinLockTests, BacksOffInThreeStages)
{
    {
        ScriptedFlag flag;
        auto backOff = acquireAfter (flag, 0);
        EXPECT_EQ (flag.attempts, 1) << "a free lock costs one exchange";
        EXPECT_EQ (backOff.pauses, 0);
    }
    {
        ScriptedFlag flag;
        auto backOff = acquireAfter (flag, 5);
        EXPECT_EQ (flag.attempts, 6);
        EXPECT_EQ (backOff.pauses, 0) << "the first five attempts follow each other directly";
    }
    {
        ScriptedFlag flag;
        auto backOff = acquireAfter (flag, 15);
        EXPECT_EQ (flag.attempts, 16);
        EXPECT_EQ (backOff.pauses, 10);

        for (int attempt = 6; attempt <= 15; ++attempt)
            EXPECT_EQ (backOff.pausesAfterAttempt[attempt], 1) << attempt;

        EXPECT_TRUE (backOff.yieldsAfterAttempt.empty());
    }
    {
        // Two whole batches fail, the third succeeds at its 7th attempt.
        ScriptedFlag flag;
        auto backOff = acquireAfter (flag, 15 + 2 * 3000 + 6);
        EXPECT_EQ (flag.attempts, 15 + 2 * 3000 + 7);
        EXPECT_EQ (backOff.yieldsAfterAttempt, (std::vector<int> { 3015, 6015 }));
        EXPECT_EQ (backOff.pausesAfterAttempt[16], 10);
        EXPECT_EQ (backOff.pausesAfterAttempt[3015], 10);
        EXPECT_EQ (backOff.pauses, 10 + (2 * 3000 + 6) * 10);
    }
}

TEST (ScopedSpinLockTests, TheGuardTakesAndReleasesTheFlag)
{
    ScopedSpinLock::Flag flag { 0 };

    {
        const ScopedSpinLock sl (flag);
        EXPECT_EQ (flag.load(), 1);

        EXPECT_FALSE (ScopedSpinLock::tryAcquire (flag)) << "a try on a held flag fails";
        EXPECT_EQ (flag.load(), 1) << "and leaves it held";
    }

    EXPECT_EQ (flag.load(), 0);
    EXPECT_TRUE (ScopedSpinLock::tryAcquire (flag));
    EXPECT_EQ (flag.load(), 1);
    ScopedSpinLock::release (flag);
    EXPECT_EQ (flag.load(), 0);
}

TEST (ScopedSpinLockTests, TwoThreadsNeverHoldTheLockTogether)
{
    ScopedSpinLock::Flag flag { 0 };
    std::atomic<int> inside { 0 }, overlaps { 0 };
    long long counter = 0; // guarded by the lock only
    constexpr int iterations = 200000;

    auto work = [&]
    {
        for (int i = 0; i < iterations; ++i)
        {
            const ScopedSpinLock sl (flag);

            if (inside.fetch_add (1) != 0)
                ++overlaps;

            ++counter;

            // Now and then hold the lock long enough to send the other thread into its batches.
            if (i % 50000 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

            inside.fetch_sub (1);
        }
    };

    std::thread other (work);
    work();
    other.join();

    EXPECT_EQ (overlaps.load(), 0);
    EXPECT_EQ (counter, 2LL * iterations);
    EXPECT_EQ (flag.load(), 0);
}
