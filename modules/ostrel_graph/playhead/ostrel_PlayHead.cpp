#include "ostrel_PlayHead.h"

#include <algorithm>
#include <chrono>

namespace ostrel::graph
{
    namespace
    {
        juce::Range<int64_t> toRange (std::pair<int64_t, int64_t> p) noexcept
        {
            return { p.first, p.second };
        }

        inline void pauseProcessor() noexcept
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile ("yield");
#endif
        }

        int64_t systemTimeInTicks() noexcept
        {
            using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
            return std::chrono::duration_cast<Ticks> (std::chrono::system_clock::now().time_since_epoch()).count();
        }
    } // namespace

    //==============================================================================
    void GuardedPair::lockForWriting() noexcept
    {
        for (;;)
        {
            for (int i = 0; i < 5; ++i)
                if (writeLock.exchange (1, std::memory_order_acquire) == 0)
                    return;

            for (int i = 0; i < 10; ++i)
            {
                pauseProcessor();

                if (writeLock.exchange (1, std::memory_order_acquire) == 0)
                    return;
            }
        }
    }

    void GuardedPair::set (int64_t newFirst, int64_t newSecond) noexcept
    {
        lockForWriting();
        sequence.fetch_add (1); // odd: a write is in progress
        first.store (newFirst);
        second.store (newSecond);
        sequence.fetch_add (1);
        writeLock.store (0, std::memory_order_release);
    }

    std::pair<int64_t, int64_t> GuardedPair::get() const noexcept
    {
        for (;;)
        {
            const auto before = sequence.load();

            if ((before & 1) != 0)
                continue;

            const auto a = first.load();
            const auto b = second.load();

            if (sequence.load() == before)
                return { a, b };
        }
    }

    //==============================================================================
    PlayHead::PlayHead()
    {
        lastUserInteractionTime = systemTimeInTicks();
    }

    void PlayHead::noteUserInteraction() noexcept
    {
        // Readers only compare stamps for equality, so every interaction gets a new one even
        // when two fall within one tick of the clock.
        auto previous = lastUserInteractionTime.load();

        while (! lastUserInteractionTime.compare_exchange_weak (previous, std::max (systemTimeInTicks(), previous + 1)))
        {
        }
    }

    int64_t PlayHead::deviceToUnloopedTimelinePosition (int64_t deviceSample) const noexcept
    {
        const auto [syncDevice, syncTimeline] = syncPoint.get();
        return speed.load() * (deviceSample - syncDevice) + syncTimeline;
    }

    int64_t PlayHead::deviceToTimelinePosition (int64_t deviceSample) const noexcept
    {
        if (userDragging.load())
        {
            const auto [syncDevice, syncTimeline] = syncPoint.get();
            const auto window = scrubWindowLength.load();

            if (window <= 0)
                return syncTimeline;

            return (deviceSample - syncDevice) % window + syncTimeline;
        }

        const auto unlooped = deviceToUnloopedTimelinePosition (deviceSample);

        if (! looping.load() || rollInToLoop.load())
            return unlooped;

        const auto loop = getLoopRange();
        const auto length = loop.getLength();

        // An empty loop has nothing to fold into.
        if (length <= 0)
            return unlooped;

        const auto r = (unlooped - loop.getStart()) % length;
        return r < 0 ? r + loop.getEnd() : r + loop.getStart();
    }

    juce::Range<int64_t> PlayHead::getLoopRange() const noexcept
    {
        return toRange (loopRange.get());
    }

    juce::Range<int64_t> PlayHead::getDeviceSampleRange() const noexcept
    {
        return toRange (deviceSampleRange.get());
    }

    int64_t PlayHead::getPosition() const noexcept
    {
        return deviceToTimelinePosition (getDeviceSampleRange().getStart());
    }

    int64_t PlayHead::getUnloopedPosition() const noexcept
    {
        return deviceToUnloopedTimelinePosition (getDeviceSampleRange().getStart());
    }

    //==============================================================================
    void PlayHead::setDeviceSampleRange (juce::Range<int64_t> range) noexcept
    {
        deviceSampleRange.set (range.getStart(), range.getEnd());

        if (rollInToLoop.load() && deviceToTimelinePosition (range.getStart()) >= getLoopRange().getStart())
            rollInToLoop = false;
    }

    void PlayHead::setPosition (int64_t timelineSample) noexcept
    {
        if (timelineSample != getPosition())
            noteUserInteraction();

        rebasePosition (timelineSample);
    }

    void PlayHead::rebasePosition (int64_t timelineSample) noexcept
    {
        if (looping.load())
        {
            const auto loop = getLoopRange();

            if (rollInToLoop.load())
                timelineSample = std::min (timelineSample, loop.getEnd());
            else
                timelineSample = timelineSample < loop.getStart() ? loop.getStart() : std::min (timelineSample, loop.getEnd());
        }

        syncPoint.set (getDeviceSampleRange().getStart(), timelineSample);
    }

    void PlayHead::play() noexcept
    {
        setPosition (getPosition());
        speed = 1;
    }

    void PlayHead::play (juce::Range<int64_t> range, bool looped) noexcept
    {
        loopRange.set (range.getStart(), range.getEnd());
        looping = looped && range.getLength() > 50;
        setPosition (range.getStart());
        speed = 1;
    }

    void PlayHead::playRangeOnce (juce::Range<int64_t> range) noexcept
    {
        loopRange.set (range.getStart(), range.getEnd());
        looping = false;
        setPosition (range.getStart());
        speed = 1;
        syncPoint.set (0, 0);
    }

    void PlayHead::stop() noexcept
    {
        const auto position = getPosition();
        speed = 0;
        setPosition (position);
    }

    void PlayHead::setLoopRange (bool loop, juce::Range<int64_t> range) noexcept
    {
        if (loop == looping.load() && (! loop || range == getLoopRange()))
            return;

        const auto position = getPosition();
        looping = loop;
        loopRange.set (range.getStart(), range.getEnd());
        setPosition (position);
    }

    void PlayHead::setRollInToLoop (int64_t startPosition) noexcept
    {
        rollInToLoop = true;
        syncPoint.set (getDeviceSampleRange().getStart(), std::min (startPosition, getLoopRange().getEnd()));
    }

    void PlayHead::setUserDragging (bool dragging) noexcept
    {
        noteUserInteraction();
        userDragging = dragging;
    }

    void PlayHead::setScrubWindowLength (int64_t numSamples) noexcept
    {
        scrubWindowLength = numSamples;
    }
} // namespace ostrel::graph
