#pragma once

#include <juce_events/juce_events.h>
#include <mutex>

namespace ostrel::engine
{
    /** One timer that ticks many listeners at one rate. */
    class SharedTimer : private juce::Timer
    {
    public:
        /** Ticks per second; the timer runs while it has listeners. */
        explicit SharedTimer (int ticksPerSecond);
        ~SharedTimer() override;

        struct Listener
        {
            virtual ~Listener() = default;
            virtual void sharedTimerCallback() = 0;
        };

        void addListener (Listener*);
        void removeListener (Listener*);

        int getRate() const noexcept { return rate; }
        bool isRunning() const noexcept { return isTimerRunning(); }

    private:
        const int rate;
        juce::ListenerList<Listener> listeners;
        std::mutex listenerMutex;

        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (SharedTimer)
    };
} // namespace ostrel::engine
