#pragma once

#include <juce_core/juce_core.h>

namespace zephlan::test
{
    /** A real child process started from an argument list (no shell), with its
        standard output and error merged into one pipe that the test can read. */
    class ChildProcess
    {
    public:
        ChildProcess() = default;
        ~ChildProcess();

        /** Starts the executable `args[0]` with the given arguments. */
        bool start (const juce::StringArray& args);

        /** Reads output until it contains `text` or the time limit passes. */
        bool waitForOutput (const juce::String& text, int timeoutMs);

        /** Everything the child has written so far. */
        const juce::String& getOutput() const noexcept  { return output; }

        bool sendSignal (int signalNumber);

        /** Waits for the child to end; returns its exit code, or -1 when it did not
            end in time or was ended by a signal. */
        int waitForExit (int timeoutMs);

        bool isRunning();

    private:
        int pid = -1, outputFd = -1;
        bool exited = false;
        int exitStatus = 0;
        juce::String output;

        void readAvailable (int timeoutMs);

        JUCE_DECLARE_NON_COPYABLE (ChildProcess)
    };
}
