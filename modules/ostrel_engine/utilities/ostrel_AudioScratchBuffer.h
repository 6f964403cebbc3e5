#pragma once

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace ostrel::engine
{
    /** A temporary audio buffer taken from a process-wide pool for the life of one scope.

        Taking and giving back a buffer allocates nothing once the pool is warm, so audio
        callbacks may use it. The buffer is not cleared: it holds whatever its last user left.
    */
    class AudioScratchBuffer
    {
    public:
        /** Takes a pool entry and sizes it to the given channels and samples. */
        AudioScratchBuffer (int numChannels, int numSamples);

        /** Takes a pool entry, sizes it like the source and copies the source's samples into it. */
        explicit AudioScratchBuffer (const juce::AudioBuffer<float>& source);

        /** Gives the entry back to the pool. */
        ~AudioScratchBuffer() noexcept;

        //==============================================================================
        /** One buffer of the pool. */
        struct Entry
        {
            Entry();

            juce::AudioBuffer<float> buffer;
            std::atomic<bool> isFree { true };
        };

        /** The process-wide pool. It only grows. */
        class BufferList : private juce::DeletedAtShutdown
        {
        public:
            ~BufferList() override;

            /** The pool, made on first use with eight free entries of 2 channels by 41 000 samples. */
            static BufferList* getInstance();

            /** A free entry, marked in use; a new one is added when every entry is taken. */
            Entry& get();

            /** The number of entries in the pool. */
            int size() const;

            static constexpr int initialNumEntries = 8;
            static constexpr int initialNumChannels = 2;
            static constexpr int initialNumSamples = 41000;

        private:
            BufferList();

            std::vector<std::unique_ptr<Entry>> buffers;
            mutable std::shared_mutex lock;

            JUCE_DECLARE_NON_COPYABLE (BufferList)
        };

        Entry& allocation;
        juce::AudioBuffer<float>& buffer;

    private:
        JUCE_DECLARE_NON_COPYABLE (AudioScratchBuffer)
    };
} // namespace ostrel::engine
