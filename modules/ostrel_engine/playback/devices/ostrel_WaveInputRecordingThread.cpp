#include "ostrel_WaveInputRecordingThread.h"

namespace ostrel::engine
{
    WaveInputRecordingThread::WaveInputRecordingThread (Engine& e)
        : juce::Thread ("WaveInputRecordingThread")
        , engine (e)
    {
    }

    WaveInputRecordingThread::~WaveInputRecordingThread()
    {
        stopAndDrain();
    }

    void WaveInputRecordingThread::stopAndDrain()
    {
        stopThread (30000);
    }

    void WaveInputRecordingThread::run()
    {
        while (! threadShouldExit())
            wait (500);
    }
} // namespace ostrel::engine
