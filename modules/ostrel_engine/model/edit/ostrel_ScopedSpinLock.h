#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace ostrel::engine
{
    /** Holds a spin lock for the lifetime of a scope.

        The lock is a 32-bit flag of the guarded object, 0 when free and 1 when held, accessed
        only atomically. Acquiring backs off progressively: 5 attempts in a row, then 10 attempts
        each followed by one processor pause, then batches of 3000 attempts each followed by
        10 pauses, yielding the time slice after every batch that failed. The lock is not
        recursive.
    */
    class ScopedSpinLock
    {
    public:
        using Flag = std::atomic<std::int32_t>;

        explicit ScopedSpinLock (Flag& flagToLock) noexcept
            : lock (&flagToLock)
        {
            ProcessorBackOff backOff;
            acquire (*lock, backOff);
        }

        ~ScopedSpinLock() noexcept
        {
            release (*lock);
        }

        /** One attempt, without waiting: true when the flag was free and is now held. */
        static bool tryAcquire (Flag& flag) noexcept
        {
            return flag.exchange (1) == 0;
        }

        /** Frees a flag taken by tryAcquire(). */
        static void release (Flag& flag) noexcept
        {
            flag.store (0, std::memory_order_release);
        }

        /** Waits on the processor, then gives the time slice back to the system. */
        struct ProcessorBackOff
        {
            static void pause() noexcept
            {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
                asm volatile("yield");
#endif
            }

            static void yield() noexcept { std::this_thread::yield(); }
        };

        /** The back-off algorithm over any flag with an atomic exchange, and any back-off with
            pause() and yield(); returns once the flag is held. */
        template <typename FlagType, typename BackOff>
        static void acquire (FlagType& flag, BackOff& backOff)
        {
            auto attempt = [&flag]
            { return flag.exchange (1, std::memory_order_seq_cst) == 0; };

            for (int i = 0; i < 5; ++i)
                if (attempt())
                    return;

            for (int i = 0; i < 10; ++i)
            {
                if (attempt())
                    return;

                backOff.pause();
            }

            for (;;)
            {
                for (int i = 0; i < 3000; ++i)
                {
                    if (attempt())
                        return;

                    for (int p = 0; p < 10; ++p)
                        backOff.pause();
                }

                backOff.yield();
            }
        }

    private:
        Flag* lock;

        ScopedSpinLock (const ScopedSpinLock&) = delete;
        ScopedSpinLock& operator= (const ScopedSpinLock&) = delete;
    };
} // namespace ostrel::engine
