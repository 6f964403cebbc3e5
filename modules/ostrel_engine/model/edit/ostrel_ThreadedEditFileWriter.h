#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace ostrel::engine
{
    /** The background thread ("TemporyFileWriter") that writes quick binary copies of edit trees,
        so that automatic saves never keep the message thread waiting.

        One per process while anybody holds it: getInstance() hands out the live writer or makes
        a new one. Writes are carried out in the order they were queued; each writes the tree in
        the binary value-tree form to a temporary file beside its file, then renames it over the
        file. Nothing is reported: a write that fails leaves the file as it was.
    */
    class ThreadedEditFileWriter : public juce::Thread
    {
    public:
        static std::shared_ptr<ThreadedEditFileWriter> getInstance();

        /** Writes out everything still queued, then stops the thread (waiting up to 10 s). */
        ~ThreadedEditFileWriter() override;

        /** Queues a write of the tree, which the caller must not change any more (pass a copy),
            and starts the thread when it isn't running. The owner, when given, names whoever
            queued it, so that its writes can be dropped (cancelWritesFrom). */
        void queueWrite (juce::ValueTree, juce::File, const void* owner = nullptr);

        /** Starts the thread if needed and returns once no write is queued or under way. */
        void waitUntilQueueEmpty();

        /** Drops every queued write of the owner and waits for one of its writes that is under way. */
        void cancelWritesFrom (const void* owner);

    private:
        struct PendingWrite
        {
            juce::ValueTree state;
            juce::File file;
            const void* owner = nullptr;
        };

        juce::CriticalSection pendingLock;
        juce::Array<PendingWrite> pending;
        const void* ownerOfCurrentWrite = nullptr;
        bool isWriting = false;
        juce::WaitableEvent wakeUp;

        ThreadedEditFileWriter();

        bool hasWorkFor (const void* owner, bool anyOwner);
        static void writeSafely (const juce::ValueTree&, const juce::File&);
        void run() override;

        JUCE_DECLARE_NON_COPYABLE (ThreadedEditFileWriter)
    };
} // namespace ostrel::engine
