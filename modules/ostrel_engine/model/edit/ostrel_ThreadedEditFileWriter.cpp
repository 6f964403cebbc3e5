#include "ostrel_ThreadedEditFileWriter.h"

#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    std::shared_ptr<ThreadedEditFileWriter> ThreadedEditFileWriter::getInstance()
    {
        static juce::SpinLock instanceLock;
        static std::weak_ptr<ThreadedEditFileWriter> current;

        const juce::SpinLock::ScopedLockType sl (instanceLock);

        if (auto existing = current.lock())
            return existing;

        std::shared_ptr<ThreadedEditFileWriter> created (new ThreadedEditFileWriter());
        current = created;
        return created;
    }

    ThreadedEditFileWriter::ThreadedEditFileWriter()
        : juce::Thread ("TemporyFileWriter")
    {
    }

    ThreadedEditFileWriter::~ThreadedEditFileWriter()
    {
        waitUntilQueueEmpty();
        signalThreadShouldExit();
        wakeUp.signal();
        stopThread (10000);
    }

    void ThreadedEditFileWriter::queueWrite (juce::ValueTree state, juce::File file, const void* owner)
    {
        {
            const juce::ScopedLock sl (pendingLock);
            pending.add ({ std::move (state), std::move (file), owner });
        }

        wakeUp.signal();
        startThread();
    }

    bool ThreadedEditFileWriter::hasWorkFor (const void* owner, bool anyOwner)
    {
        const juce::ScopedLock sl (pendingLock);

        if (isWriting && (anyOwner || ownerOfCurrentWrite == owner))
            return true;

        if (anyOwner)
            return ! pending.isEmpty();

        return false;
    }

    void ThreadedEditFileWriter::waitUntilQueueEmpty()
    {
        wakeUp.signal();
        startThread();

        // The write under way is waited for too: a full save of the same file follows.
        while (hasWorkFor (nullptr, true))
            juce::Thread::sleep (50);
    }

    void ThreadedEditFileWriter::cancelWritesFrom (const void* owner)
    {
        {
            const juce::ScopedLock sl (pendingLock);
            pending.removeIf ([owner] (const PendingWrite& w)
                              { return w.owner == owner; });
        }

        while (hasWorkFor (owner, false))
            juce::Thread::sleep (1);
    }

    void ThreadedEditFileWriter::writeSafely (const juce::ValueTree& state, const juce::File& file)
    {
        // Written beside the file and renamed over it, so the copy already there survives a
        // failed or interrupted write.
        juce::TemporaryFile temp (file);
        bool ok = false;

        {
            juce::FileOutputStream out (temp.getFile(), 16384);

            if (out.openedOk())
            {
                state.writeToStream (out);
                out.flush();
                ok = out.getStatus().wasOk();
            }
        }

        if (ok)
            temp.overwriteTargetFileWithTemporary();
    }

    void ThreadedEditFileWriter::run()
    {
        CRASH_TRACER;

        while (! threadShouldExit())
        {
            for (;;)
            {
                PendingWrite write;

                {
                    const juce::ScopedLock sl (pendingLock);

                    if (pending.isEmpty())
                        break;

                    write = pending.getFirst();
                    pending.remove (0);
                    isWriting = true;
                    ownerOfCurrentWrite = write.owner;
                }

                writeSafely (write.state, write.file);

                write.state = {};

                const juce::ScopedLock sl (pendingLock);
                isWriting = false;
                ownerOfCurrentWrite = nullptr;
            }

            wakeUp.wait (1000);
        }
    }
} // namespace ostrel::engine
