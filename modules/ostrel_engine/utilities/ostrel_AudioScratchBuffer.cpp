#include "ostrel_AudioScratchBuffer.h"

#include <mutex>

namespace ostrel::engine
{
    namespace
    {
        std::atomic<AudioScratchBuffer::BufferList*> bufferListInstance { nullptr };
        std::atomic<bool> bufferListBeingCreated { false };
        juce::CriticalSection bufferListCreationLock;

        void sizeBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
        {
            if (buffer.getNumChannels() != numChannels || buffer.getNumSamples() != numSamples)
                buffer.setSize (numChannels, numSamples, false, false, true);
        }
    } // namespace

    AudioScratchBuffer::Entry::Entry()
        : buffer (BufferList::initialNumChannels, BufferList::initialNumSamples)
    {
    }

    //==============================================================================
    AudioScratchBuffer::BufferList::BufferList()
    {
        for (int i = 0; i < initialNumEntries; ++i)
            buffers.push_back (std::make_unique<Entry>());
    }

    AudioScratchBuffer::BufferList::~BufferList()
    {
        auto* self = this;
        bufferListInstance.compare_exchange_strong (self, nullptr);
    }

    AudioScratchBuffer::BufferList* AudioScratchBuffer::BufferList::getInstance()
    {
        if (auto* list = bufferListInstance.load())
            return list;

        const juce::ScopedLock sl (bufferListCreationLock);

        if (auto* list = bufferListInstance.load())
            return list;

        if (bufferListBeingCreated)
            return nullptr;

        bufferListBeingCreated = true;
        auto* list = new BufferList();
        bufferListInstance = list;
        bufferListBeingCreated = false;
        return list;
    }

    AudioScratchBuffer::Entry& AudioScratchBuffer::BufferList::get()
    {
        {
            std::shared_lock sl (lock);

            for (auto& entry : buffers)
            {
                bool expected = true;

                if (entry->isFree.compare_exchange_strong (expected, false))
                    return *entry;
            }
        }

        auto entry = std::make_unique<Entry>();
        entry->isFree = false;
        auto& result = *entry;

        std::unique_lock sl (lock);
        buffers.push_back (std::move (entry));
        return result;
    }

    int AudioScratchBuffer::BufferList::size() const
    {
        std::shared_lock sl (lock);
        return (int) buffers.size();
    }

    //==============================================================================
    AudioScratchBuffer::AudioScratchBuffer (int numChannels, int numSamples)
        : allocation (BufferList::getInstance()->get())
        , buffer (allocation.buffer)
    {
        sizeBuffer (buffer, numChannels, numSamples);
    }

    AudioScratchBuffer::AudioScratchBuffer (const juce::AudioBuffer<float>& source)
        : allocation (BufferList::getInstance()->get())
        , buffer (allocation.buffer)
    {
        const auto numChannels = source.getNumChannels();
        const auto numSamples = source.getNumSamples();
        sizeBuffer (buffer, numChannels, numSamples);

        if (numChannels > 0 && numSamples > 0)
            for (int i = 0; i < numChannels; ++i)
                buffer.copyFrom (i, 0, source, i, 0, numSamples);
    }

    AudioScratchBuffer::~AudioScratchBuffer() noexcept
    {
        allocation.isFree.store (true);
    }
} // namespace ostrel::engine
