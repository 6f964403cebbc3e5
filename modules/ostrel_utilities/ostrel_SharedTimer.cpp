#include "ostrel_SharedTimer.h"

namespace ostrel::engine
{
    SharedTimer::SharedTimer (int ticksPerSecond)
        : rate (ticksPerSecond)
    {
    }

    SharedTimer::~SharedTimer()
    {
        stopTimer();
    }

    void SharedTimer::addListener (Listener* l)
    {
        {
            const std::lock_guard<std::mutex> sl (listenerMutex);
            listeners.add (l);
        }

        if (! isTimerRunning())
        {
            if (rate > 0)
                startTimer (1000 / rate);
            else
                stopTimer();
        }
    }

    void SharedTimer::removeListener (Listener* l)
    {
        bool isEmpty = false;

        {
            const std::lock_guard<std::mutex> sl (listenerMutex);
            listeners.remove (l);
            isEmpty = listeners.isEmpty();
        }

        if (isEmpty)
            stopTimer();
    }

    void SharedTimer::timerCallback()
    {
        const std::lock_guard<std::mutex> sl (listenerMutex);
        listeners.call ([] (Listener& l)
                        { l.sharedTimerCallback(); });
    }
} // namespace ostrel::engine
