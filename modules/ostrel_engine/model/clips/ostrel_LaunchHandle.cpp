#include "ostrel_LaunchHandle.h"

namespace ostrel::engine
{
    std::optional<LaunchHandle::QueueState> LaunchHandle::getQueuedStatus() noexcept
    {
        if (! ScopedSpinLock::tryAcquire (queueFlag))
            return std::nullopt;

        auto result = queuedState;
        ScopedSpinLock::release (queueFlag);
        return result;
    }

    std::optional<MonotonicBeat> LaunchHandle::getQueuedTime() noexcept
    {
        if (! ScopedSpinLock::tryAcquire (queueFlag))
            return std::nullopt;

        auto result = queuedState.has_value() ? queuedTime : std::nullopt;
        ScopedSpinLock::release (queueFlag);
        return result;
    }

    void LaunchHandle::play (std::optional<MonotonicBeat> beat) noexcept
    {
        const ScopedSpinLock sl (queueFlag);
        queuedState = QueueState::playQueued;
        queuedTime = beat;
    }

    void LaunchHandle::stop (std::optional<MonotonicBeat> beat) noexcept
    {
        const ScopedSpinLock sl (queueFlag);

        if (getPlayingStatus() == PlayState::playing)
        {
            queuedState = QueueState::stopQueued;
            queuedTime = beat;
        }
        else if (queuedState == QueueState::playQueued)
        {
            queuedState.reset();
            queuedTime.reset();
        }
    }

    void LaunchHandle::clearQueuedState() noexcept
    {
        const ScopedSpinLock sl (queueFlag);
        queuedState.reset();
        queuedTime.reset();
    }

    void LaunchHandle::setPlayingStatus (PlayState newState) noexcept
    {
        playState.store (newState, std::memory_order_release);
    }

    std::shared_ptr<LaunchHandle> makeLaunchHandle()
    {
        return std::make_shared<LaunchHandle>();
    }
} // namespace ostrel::engine
