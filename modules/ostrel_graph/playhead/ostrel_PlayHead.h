#pragma once

#include <atomic>
#include <cstdint>
#include <juce_core/juce_core.h>
#include <utility>

namespace ostrel::graph
{
    /** Two 64-bit values that change together. Writers serialise on a spin lock and bump a
        sequence counter around their stores; readers never lock or write: they copy the values
        and retry while the counter shows a write in progress or moved on meanwhile.
    */
    class GuardedPair
    {
    public:
        GuardedPair() noexcept = default;

        /** Stores both values; safe from any thread. */
        void set (int64_t first, int64_t second) noexcept;

        /** A consistent copy of the two values; readers never block a writer. */
        std::pair<int64_t, int64_t> get() const noexcept;

    private:
        std::atomic<int32_t> writeLock { 0 };
        std::atomic<int64_t> first { 0 }, second { 0 };
        std::atomic<uint64_t> sequence { 2 };

        void lockForWriting() noexcept;

        JUCE_DECLARE_NON_COPYABLE (GuardedPair)
    };

    //==============================================================================
    /** Maps the reference sample clock (the count of samples the device callback or a renderer
        advances block by block, "device samples") to positions on the timeline, in samples.

        It holds whether the transport plays, the loop range and looping flag, the roll-in mode
        (start before the loop and enter it later) and the scrubbing mode (a short window that
        repeats while the user drags the position). Control operations come from the message
        thread or a renderer's thread; the audio thread maps positions without blocking.
    */
    class PlayHead
    {
    public:
        PlayHead();

        //==============================================================================
        /** speed × (device − sync device sample) + sync timeline sample. */
        int64_t deviceToUnloopedTimelinePosition (int64_t deviceSample) const noexcept;

        /** The timeline position of a device sample: repeating in the scrub window while the user
            drags, folded into the loop range while looping (unless rolling in), else unlooped. */
        int64_t deviceToTimelinePosition (int64_t deviceSample) const noexcept;

        /** The timeline position of the start of the current device range. */
        int64_t getPosition() const noexcept;
        int64_t getUnloopedPosition() const noexcept;

        //==============================================================================
        bool isPlaying() const noexcept { return speed.load() != 0; }
        bool isLooping() const noexcept { return looping.load(); }
        bool isUserDragging() const noexcept { return userDragging.load(); }
        bool isRollingIntoLoop() const noexcept { return rollInToLoop.load(); }

        /** The loop range in timeline samples, end exclusive; both ends read together. */
        juce::Range<int64_t> getLoopRange() const noexcept;

        /** The device range of the block being processed; both ends read together. */
        juce::Range<int64_t> getDeviceSampleRange() const noexcept;

        /** The time of the last position move made by a user (system clock, 100 ns ticks). */
        int64_t getLastUserInteractionTime() const noexcept { return lastUserInteractionTime.load(); }

        int64_t getScrubWindowLength() const noexcept { return scrubWindowLength.load(); }

        //==============================================================================
        /** Stores the device range of the block about to be processed (audio thread). Ends a
            roll-in once the range starts at or after the loop start. */
        void setDeviceSampleRange (juce::Range<int64_t>) noexcept;

        /** Moves the head to a timeline sample; a real move counts as a user interaction. */
        void setPosition (int64_t timelineSample) noexcept;

        /** Moves the head (kept inside the loop while looping) without counting as a user move. */
        void rebasePosition (int64_t timelineSample) noexcept;

        /** Resumes playback from where the head is. */
        void play() noexcept;

        /** Plays the range from its start, looping it when asked and longer than 50 samples. */
        void play (juce::Range<int64_t>, bool looped) noexcept;

        /** Plays the range once with device samples equal to timeline samples (offline rendering). */
        void playRangeOnce (juce::Range<int64_t>) noexcept;

        /** Stops where the head is. */
        void stop() noexcept;

        /** Switches looping and the loop range, keeping the current position (clamped into the
            new loop). Nothing happens when neither changes. */
        void setLoopRange (bool loop, juce::Range<int64_t>) noexcept;

        /** Starts from a position before the loop and enters the loop when it gets there. */
        void setRollInToLoop (int64_t startPosition) noexcept;

        void setUserDragging (bool) noexcept;
        void setScrubWindowLength (int64_t numSamples) noexcept;

    private:
        GuardedPair syncPoint;         // {device sample, timeline sample}
        GuardedPair deviceSampleRange; // {start, end}
        GuardedPair loopRange;         // {start, end}, timeline samples
        std::atomic<int64_t> scrubWindowLength { 3528 };
        std::atomic<int32_t> speed { 0 };
        std::atomic<bool> looping { false }, userDragging { false }, rollInToLoop { false };
        std::atomic<int64_t> lastUserInteractionTime { 0 };

        void noteUserInteraction() noexcept;

        JUCE_DECLARE_NON_COPYABLE (PlayHead)
    };
} // namespace ostrel::graph
