#include <atomic>
#include <gtest/gtest.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>
#include <ostrel_engine/utilities/ostrel_ThreadExitFlags.h>
#include <stdexcept>
#include <thread>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using zephlan::test::runMessageLoopFor;
using zephlan::test::runMessageLoopUntil;

namespace
{
    /** A juce::Thread that runs a function, optionally asked to stop before it starts. */
    struct FunctionThread : public juce::Thread
    {
        FunctionThread (std::function<void()> f, bool stopFirst)
            : juce::Thread ("waiter")
            , function (std::move (f))
            , askedToStop (stopFirst)
        {
        }

        ~FunctionThread() override { stopThread (2000); }

        void run() override
        {
            if (askedToStop)
                signalThreadShouldExit();

            function();
            done = true;
        }

        std::function<void()> function;
        bool askedToStop;
        std::atomic<bool> done { false };
    };
} // namespace

TEST (AsyncFunctionUtilsTests, OnTheMessageThreadTheFunctionRunsAtOnce)
{
    bool ran = false;
    runOnMessageThreadAndWait ([&]
                               { ran = true; });
    EXPECT_TRUE (ran);
}

TEST (AsyncFunctionUtilsTests, AWaitingThreadGetsTheFunctionRunOnTheMessageThread)
{
    std::atomic<bool> ranOnMessageThread { false };
    FunctionThread thread ([&]
                           { runOnMessageThreadAndWait ([&]
                                                        { ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); }); },
                           false);
    thread.startThread();

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return thread.done.load(); }));
    EXPECT_TRUE (ranOnMessageThread.load());
}

TEST (AsyncFunctionUtilsTests, AThreadToldToStopGivesUpAndTheFunctionNeverRuns)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> threw { false };

    auto waitAndCatch = [&]
    {
        try
        {
            runOnMessageThreadAndWait ([&]
                                       { ++runs; });
        }
        catch (const std::runtime_error& e)
        {
            threw = juce::String (e.what()) == "Blocking function unable to complete";
        }
    };

    // A juce::Thread asked to stop.
    {
        FunctionThread thread (waitAndCatch, true);
        thread.startThread();
        EXPECT_TRUE (runMessageLoopUntil ([&]
                                          { return thread.done.load(); }));
    }

    EXPECT_TRUE (threw.load());

    // A plain thread whose exit flag is set while it waits.
    threw = false;
    std::atomic<bool> done { false };
    std::atomic<ThreadExitFlags::ThreadID> waiterID { 0 };

    std::thread plain ([&]
                       {
                           waiterID = ThreadExitFlags::getCurrentThreadID();
                           ThreadExitFlags::getFlag (waiterID);
                           waitAndCatch();
                           ThreadExitFlags::unregister (waiterID);
                           done = true; });

    while (waiterID.load() == 0 || ! ThreadExitFlags::isRegistered (waiterID.load()))
        std::this_thread::yield();

    ThreadExitFlags::getFlag (waiterID.load()) = true;
    plain.join(); // the message loop is not run meanwhile: the waiter stops by its flag alone

    EXPECT_TRUE (done.load());
    EXPECT_TRUE (threw.load());

    runMessageLoopFor (50);
    EXPECT_EQ (runs.load(), 0) << "an abandoned call is never made later";
}
