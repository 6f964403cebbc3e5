#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_ScopedSpinLock.h>

namespace ostrel::engine
{
    /** A beat on the clip launcher's ever-increasing beat line. */
    struct MonotonicBeat
    {
        core::BeatPosition v;
    };

    /** The launch state of one clip-launcher clip, shared by the clip, the playback graph and
        whatever shows the state.

        The current play state is one byte that the audio side writes. A play or stop request
        waits in the queued state until the audio side acts on it; the queued state is guarded
        by a spin flag that writers take with a spin lock and that readers on the message thread
        try only once, so they never wait for the audio thread.
    */
    class LaunchHandle
    {
    public:
        enum class PlayState : std::uint8_t
        {
            stopped = 0,
            playing = 1
        };

        enum class QueueState : std::uint8_t
        {
            stopQueued = 0,
            playQueued = 1
        };

        LaunchHandle() = default;

        /** The current play state. Any thread. */
        PlayState getPlayingStatus() const noexcept { return playState.load (std::memory_order_acquire); }

        /** One attempt at the request flag: the queued state, or nothing when none is queued or
            the flag is held at that instant. Never waits. */
        std::optional<QueueState> getQueuedStatus() noexcept;

        /** The beat at which the queued request takes effect, when it has one (nothing while the
            flag is held). */
        std::optional<MonotonicBeat> getQueuedTime() noexcept;

        /** Queues a play request, at the beat or as soon as possible. */
        void play (std::optional<MonotonicBeat>) noexcept;

        /** Queues a stop request while playing (at the beat or as soon as possible); otherwise
            cancels a queued play request. */
        void stop (std::optional<MonotonicBeat>) noexcept;

        /** Drops the queued request. */
        void clearQueuedState() noexcept;

        /** Written by the audio side when a queued request takes effect. */
        void setPlayingStatus (PlayState) noexcept;

    private:
        std::atomic<PlayState> playState { PlayState::stopped };
        ScopedSpinLock::Flag queueFlag { 0 };
        std::optional<QueueState> queuedState;
        std::optional<MonotonicBeat> queuedTime;

        LaunchHandle (const LaunchHandle&) = delete;
        LaunchHandle& operator= (const LaunchHandle&) = delete;
    };

    /** A new, stopped launch handle with nothing queued. */
    std::shared_ptr<LaunchHandle> makeLaunchHandle();
} // namespace ostrel::engine
