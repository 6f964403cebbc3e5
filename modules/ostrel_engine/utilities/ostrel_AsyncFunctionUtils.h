#pragma once

#include <atomic>
#include <functional>
#include <juce_events/juce_events.h>
#include <map>
#include <mutex>

namespace ostrel::engine
{
    /** Calls one function on the message thread each time it is triggered; triggers that come
        before the call merge into it. Any thread may trigger. */
    class AsyncCaller : public juce::AsyncUpdater
    {
    public:
        AsyncCaller() = default;
        explicit AsyncCaller (std::function<void()>);

        /** Cancels a pending call. */
        ~AsyncCaller() override;

        /** Replaces the function; set one before triggering. */
        void setFunction (std::function<void()>);

        void handleAsyncUpdate() override;

    private:
        std::function<void()> function;

        JUCE_DECLARE_NON_COPYABLE (AsyncCaller)
    };

    //==============================================================================
    /** Functions kept under numbers, each run once on the next message-thread pass after it was
        asked for (requests made before it runs merge into one run), in ascending number order.
        Message thread only. */
    class AsyncFunctionCaller : public juce::AsyncUpdater
    {
    public:
        AsyncFunctionCaller() = default;

        /** Cancels a pending pass. */
        ~AsyncFunctionCaller() override;

        /** Stores the function under the number, replacing (and unmarking) an earlier one. */
        void addFunction (int functionID, std::function<void()>);

        /** Marks the function of the number to run; an unknown number is ignored. */
        void updateAsync (int functionID);

        void handleAsyncUpdate() override;

    private:
        struct Entry
        {
            bool pending = false;
            std::function<void()> function;
        };

        std::map<int, Entry> functions;

        JUCE_DECLARE_NON_COPYABLE (AsyncFunctionCaller)
    };

    //==============================================================================
    /** Lets a background thread run something on the message thread and wait until it has run,
        without hanging when the waiting thread is told to stop.
    */
    class MessageThreadCallback : private juce::AsyncUpdater
    {
    public:
        MessageThreadCallback();
        ~MessageThreadCallback() override;

        /** Runs performAction() on the message thread and blocks until it has run; on the message
            thread itself it runs at once. A waiting pool job, juce::Thread or thread with an exit
            flag (ThreadExitFlags) that is asked to stop gives up within about 50 ms: the action
            then never runs (an action already under way is waited for). */
        void triggerAndWaitForCallback();

        /** Whether performAction() has completed. */
        bool hasFinished() const noexcept { return finished.load(); }

        /** The work to run on the message thread. */
        virtual void performAction() = 0;

    private:
        std::atomic<bool> finished { false }, abandoned { false };
        bool started = false;
        std::mutex startLock;
        juce::WaitableEvent event;

        void handleAsyncUpdate() override;
        void waitUntil (const std::function<bool()>& shouldStop);

        JUCE_DECLARE_NON_COPYABLE (MessageThreadCallback)
    };

    //==============================================================================
    /** A MessageThreadCallback that calls a function. */
    class BlockingFunction : public MessageThreadCallback
    {
    public:
        explicit BlockingFunction (std::function<void()>);

        void performAction() override;

    private:
        std::function<void()> function;
    };

    /** Runs the function on the message thread and waits for it (at once on the message thread).
        Throws std::runtime_error ("Blocking function unable to complete") when the waiting thread
        was told to stop before the function ran. */
    void runOnMessageThreadAndWait (std::function<void()>);
} // namespace ostrel::engine
