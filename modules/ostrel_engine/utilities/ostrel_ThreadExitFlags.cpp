#include "ostrel_ThreadExitFlags.h"

#include <unistd.h>

namespace ostrel::engine
{
    ThreadExitFlags::ThreadExitFlags()
        : flags (16)
    {
    }

    ThreadExitFlags& ThreadExitFlags::getInstance()
    {
        static ThreadExitFlags instance;
        return instance;
    }

    std::atomic<bool>& ThreadExitFlags::getFlag (ThreadID id)
    {
        auto& instance = getInstance();
        const std::lock_guard<std::mutex> sl (instance.mutex);
        return instance.flags.try_emplace (id, false).first->second;
    }

    bool ThreadExitFlags::isRegistered (ThreadID id)
    {
        auto& instance = getInstance();
        const std::lock_guard<std::mutex> sl (instance.mutex);
        return instance.flags.find (id) != instance.flags.end();
    }

    void ThreadExitFlags::unregister (ThreadID id)
    {
        auto& instance = getInstance();
        const std::lock_guard<std::mutex> sl (instance.mutex);
        instance.flags.erase (id);
    }

    ThreadExitFlags::ThreadID ThreadExitFlags::getCurrentThreadID() noexcept
    {
        return (ThreadID) gettid();
    }
} // namespace ostrel::engine
