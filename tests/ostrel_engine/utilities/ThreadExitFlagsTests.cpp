#include <gtest/gtest.h>
#include <ostrel_engine/utilities/ostrel_ThreadExitFlags.h>

#include <chrono>
#include <thread>

using namespace ostrel::engine;

TEST (ThreadExitFlagsTests, EntriesAreMadeByGetFlagOnlyAndKeepTheirFlag)
{
    constexpr ThreadExitFlags::ThreadID id = 0xfffffff1, other = 0xfffffff2;

    EXPECT_FALSE (ThreadExitFlags::isRegistered (id));
    EXPECT_FALSE (ThreadExitFlags::isRegistered (id)) << "asking enters nothing";

    auto& flag = ThreadExitFlags::getFlag (id);
    EXPECT_FALSE (flag.load());
    EXPECT_TRUE (ThreadExitFlags::isRegistered (id));

    // The reference lasts while other entries come and go.
    for (ThreadExitFlags::ThreadID i = 1; i <= 200; ++i)
        ThreadExitFlags::getFlag (0xffff0000 + i);

    flag = true;
    EXPECT_TRUE (ThreadExitFlags::getFlag (id).load());
    EXPECT_EQ (&ThreadExitFlags::getFlag (id), &flag);

    for (ThreadExitFlags::ThreadID i = 1; i <= 200; ++i)
        ThreadExitFlags::unregister (0xffff0000 + i);

    EXPECT_TRUE (flag.load());

    ThreadExitFlags::unregister (other); // unknown: nothing happens
    EXPECT_TRUE (ThreadExitFlags::isRegistered (id));
    EXPECT_FALSE (ThreadExitFlags::isRegistered (other));

    ThreadExitFlags::unregister (id);
    EXPECT_FALSE (ThreadExitFlags::isRegistered (id));
    EXPECT_FALSE (ThreadExitFlags::getFlag (id).load()) << "a new registration starts again at false";
    ThreadExitFlags::unregister (id);
}

TEST (ThreadExitFlagsTests, CancellerWaitsForThePlainThreadToRegisterThenStopsIt)
{
    using namespace std::chrono_literals;

    std::atomic<ThreadExitFlags::ThreadID> workerID { 0 };
    std::atomic<bool> mayRegister { false }, sawExitFlag { false };

    // A plain thread: it registers itself, then waits in short slices until told to exit.
    std::thread worker ([&]
                        {
                            workerID = ThreadExitFlags::getCurrentThreadID();

                            while (! mayRegister)
                                std::this_thread::yield();

                            auto& shouldExit = ThreadExitFlags::getFlag (ThreadExitFlags::getCurrentThreadID());

                            while (! shouldExit)
                                std::this_thread::sleep_for (1ms);

                            sawExitFlag = true; });

    while (workerID == 0)
        std::this_thread::yield();

    const auto id = workerID.load();
    EXPECT_NE (id, ThreadExitFlags::getCurrentThreadID());

    // The canceller: poll every 1 ms until registered, set the flag, join, unregister.
    std::atomic<int> polls { 0 };
    std::atomic<bool> cancelled { false };

    std::thread canceller ([&]
                           {
                               while (! ThreadExitFlags::isRegistered (id))
                               {
                                   ++polls;
                                   std::this_thread::sleep_until (std::chrono::steady_clock::now() + 1ms);
                               }

                               ThreadExitFlags::getFlag (id).store (true);
                               worker.join();
                               ThreadExitFlags::unregister (id);
                               cancelled = true; });

    while (polls < 3)
        std::this_thread::yield();

    EXPECT_FALSE (ThreadExitFlags::isRegistered (id)) << "no flag is set for a thread that has not registered";
    EXPECT_FALSE (cancelled.load());

    mayRegister = true;
    canceller.join();

    EXPECT_TRUE (sawExitFlag.load());
    EXPECT_TRUE (cancelled.load());
    EXPECT_FALSE (ThreadExitFlags::isRegistered (id));
}
