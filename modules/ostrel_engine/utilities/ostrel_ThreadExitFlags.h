#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace ostrel::engine
{
    /** Exit signals for plain operating-system threads, which have no signal of their own.

        A process-wide table from the system's numeric thread id to an atomic flag. A thread
        registers itself with getFlag; whoever cancels it sets the flag; code that waits for
        the message thread on a registered thread gives up once its flag is set.
    */
    class ThreadExitFlags
    {
    public:
        using ThreadID = std::uint32_t;

        /** The process-wide table, made on first use and destroyed at exit. */
        static ThreadExitFlags& getInstance();

        /** The flag of that thread, entered with false when the thread has none yet. The
            reference stays valid until the thread's entry is removed. */
        static std::atomic<bool>& getFlag (ThreadID);

        /** Whether the thread has an entry; enters nothing. */
        static bool isRegistered (ThreadID);

        /** Removes the thread's entry; an id with no entry is ignored. */
        static void unregister (ThreadID);

        /** The system's id of the calling thread. */
        static ThreadID getCurrentThreadID() noexcept;

    private:
        ThreadExitFlags();

        std::mutex mutex;
        std::unordered_map<ThreadID, std::atomic<bool>> flags;
    };
} // namespace ostrel::engine
