#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace zephlan::test
{
    /** Runs the message loop until `condition` holds or `timeoutMs` passes.
        Returns whether the condition held. Call on the message thread. */
    bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Runs the message loop for the given time, dispatching every message. */
    void runMessageLoopFor (int milliseconds);

    /** Fixture for tests of timer- and async-driven code. */
    class MessageLoopFixture  : public ::testing::Test
    {
    protected:
        bool runUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
        {
            return runMessageLoopUntil (condition, timeoutMs);
        }

        void runFor (int milliseconds)      { runMessageLoopFor (milliseconds); }
    };
}
