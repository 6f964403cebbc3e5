#pragma once

#include <atomic>
#include <functional>
#include <juce_events/juce_events.h>
#include <mutex>

namespace ostrel::engine
{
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
