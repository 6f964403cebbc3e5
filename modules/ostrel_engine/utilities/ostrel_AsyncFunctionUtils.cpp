#include "ostrel_AsyncFunctionUtils.h"

#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_ThreadExitFlags.h>
#include <stdexcept>

namespace ostrel::engine
{
    AsyncCaller::AsyncCaller (std::function<void()> f)
        : function (std::move (f))
    {
    }

    AsyncCaller::~AsyncCaller()
    {
        cancelPendingUpdate();
    }

    void AsyncCaller::setFunction (std::function<void()> f)
    {
        function = std::move (f);
    }

    void AsyncCaller::handleAsyncUpdate()
    {
        function();
    }

    //==============================================================================
    AsyncFunctionCaller::~AsyncFunctionCaller()
    {
        cancelPendingUpdate();
    }

    void AsyncFunctionCaller::addFunction (int functionID, std::function<void()> f)
    {
        auto& entry = functions[functionID];
        entry.pending = false;
        entry.function = std::move (f);
    }

    void AsyncFunctionCaller::updateAsync (int functionID)
    {
        if (auto found = functions.find (functionID); found != functions.end())
        {
            found->second.pending = true;
            triggerAsyncUpdate();
        }
    }

    void AsyncFunctionCaller::handleAsyncUpdate()
    {
        // A function may mark itself (or another) again: that waits for the next pass.
        for (auto& [functionID, entry] : functions)
        {
            if (entry.pending)
            {
                entry.pending = false;
                entry.function();
            }
        }
    }

    //==============================================================================
    MessageThreadCallback::MessageThreadCallback() = default;

    MessageThreadCallback::~MessageThreadCallback()
    {
        cancelPendingUpdate();
    }

    void MessageThreadCallback::handleAsyncUpdate()
    {
        CRASH_TRACER;

        {
            const std::lock_guard<std::mutex> sl (startLock);

            if (abandoned.load())
                return;

            started = true;
        }

        performAction();
        finished = true;
        event.signal();
    }

    void MessageThreadCallback::waitUntil (const std::function<bool()>& shouldStop)
    {
        for (;;)
        {
            if (finished.load())
                return;

            if (shouldStop())
                break;

            event.wait (50);
        }

        {
            const std::lock_guard<std::mutex> sl (startLock);

            if (! started)
            {
                // The call has not begun: it never will.
                abandoned = true;
                cancelPendingUpdate();
                return;
            }
        }

        // The action is running on the message thread: this object must outlive it.
        while (! finished.load())
            event.wait (50);
    }

    void MessageThreadCallback::triggerAndWaitForCallback()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            handleAsyncUpdate();
            return;
        }

        triggerAsyncUpdate();

        if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob())
        {
            waitUntil ([job]
                       { return job->shouldExit(); });
            return;
        }

        if (auto* thread = juce::Thread::getCurrentThread())
        {
            waitUntil ([thread]
                       { return thread->threadShouldExit(); });
            return;
        }

        const auto threadID = ThreadExitFlags::getCurrentThreadID();

        if (ThreadExitFlags::isRegistered (threadID))
        {
            auto& flag = ThreadExitFlags::getFlag (threadID);
            waitUntil ([&flag]
                       { return flag.load(); });
            return;
        }

        event.wait (-1);

        if (! finished.load())
            juce::Logger::writeToLog ("*** ERROR: triggerAndWaitForCallback() unable to complete");
    }

    //==============================================================================
    BlockingFunction::BlockingFunction (std::function<void()> f)
        : function (std::move (f))
    {
    }

    void BlockingFunction::performAction()
    {
        function();
    }

    void runOnMessageThreadAndWait (std::function<void()> f)
    {
        BlockingFunction blockingFunction (std::move (f));
        blockingFunction.triggerAndWaitForCallback();

        if (! blockingFunction.hasFinished())
            throw std::runtime_error ("Blocking function unable to complete");
    }
} // namespace ostrel::engine
