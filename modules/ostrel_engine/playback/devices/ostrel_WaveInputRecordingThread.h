#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Engine;

    /** The thread that writes recorded audio to its files. */
    class WaveInputRecordingThread : private juce::Thread
    {
    public:
        explicit WaveInputRecordingThread (Engine&);
        ~WaveInputRecordingThread() override;

        /** Stops the thread once everything queued has been written. */
        void stopAndDrain();

        Engine& engine;

    private:
        void run() override;

        JUCE_DECLARE_NON_COPYABLE (WaveInputRecordingThread)
    };
} // namespace ostrel::engine
