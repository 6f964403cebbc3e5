#include "zephlan_test_support/MessageLoop.h"

namespace zephlan::test
{
    bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        auto* mm = juce::MessageManager::getInstance();
        jassert (mm->isThisTheMessageThread());

        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        for (;;)
        {
            if (condition())
                return true;

            if (juce::Time::getMillisecondCounterHiRes() >= end)
                return condition();

            // Short slices keep the check responsive while timers still fire normally.
            mm->runDispatchLoopUntil (1);
        }
    }

    void runMessageLoopFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        runMessageLoopUntil ([end] { return juce::Time::getMillisecondCounterHiRes() >= end; },
                             milliseconds + 1000);
    }
}
