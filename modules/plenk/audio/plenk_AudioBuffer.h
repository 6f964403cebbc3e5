#pragma once

// Views of multi-channel sample data and the buffers that own it.
//
// A view holds one data pointer per channel and a frame offset shared by every
// channel; it owns nothing. A ChannelBuffer owns numChannels × numFrames samples
// and hands out views of them.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

namespace plenk::buffer
{
    /** The extent of a block of sample data. */
    struct Size
    {
        uint32_t numChannels = 0;
        uint32_t numFrames = 0;

        bool operator== (const Size&) const = default;
    };

    /** Channels stored separately: one pointer per channel, and a frame offset that
        applies to every channel.
    */
    template <typename SampleType>
    struct SeparateChannelLayout
    {
        SampleType* const* channels = nullptr;
        uint32_t offset = 0;

        SampleType* getChannel (uint32_t channel) const noexcept { return channels[channel] + offset; }

        SeparateChannelLayout withOffset (uint32_t extraFrames) const noexcept { return { channels, offset + extraFrames }; }
    };

    /** A view of sample data in a given layout. */
    template <typename SampleType, template <typename> typename Layout>
    struct BufferView
    {
        using Sample = SampleType;

        Layout<SampleType> data;
        Size size;

        uint32_t getNumChannels() const noexcept { return size.numChannels; }
        uint32_t getNumFrames() const noexcept { return size.numFrames; }

        SampleType* getChannel (uint32_t channel) const noexcept
        {
            assert (channel < size.numChannels);
            return data.getChannel (channel);
        }

        SampleType& getSample (uint32_t channel, uint32_t frame) const noexcept
        {
            assert (frame < size.numFrames);
            return getChannel (channel)[frame];
        }

        /** Sets every sample to 0. */
        void clear() const noexcept
        {
            for (uint32_t c = 0; c < size.numChannels; ++c)
                std::fill_n (getChannel (c), size.numFrames, SampleType());
        }

        /** The frames from startFrame on, at most numFramesWanted of them. */
        BufferView getFrameRange (uint32_t startFrame, uint32_t numFramesWanted) const noexcept
        {
            startFrame = std::min (startFrame, size.numFrames);
            return { data.withOffset (startFrame), { size.numChannels, std::min (numFramesWanted, size.numFrames - startFrame) } };
        }

        /** The frames from startFrame to the end. */
        BufferView fromFrame (uint32_t startFrame) const noexcept { return getFrameRange (startFrame, size.numFrames); }
    };

    template <typename SampleType>
    using ChannelArrayView = BufferView<SampleType, SeparateChannelLayout>;

    /** Owns numChannels × numFrames samples, each channel in one contiguous run. New
        buffers are cleared.
    */
    template <typename SampleType>
    class ChannelBuffer
    {
    public:
        ChannelBuffer() = default;

        explicit ChannelBuffer (Size newSize)
            : size (newSize)
            , samples (static_cast<size_t> (newSize.numChannels) * newSize.numFrames)
            , channels (newSize.numChannels)
        {
            for (uint32_t c = 0; c < size.numChannels; ++c)
                channels[c] = samples.data() + static_cast<size_t> (c) * size.numFrames;
        }

        ChannelBuffer (uint32_t numChannels, uint32_t numFrames)
            : ChannelBuffer (Size { numChannels, numFrames })
        {
        }

        ChannelBuffer (ChannelBuffer&&) noexcept = default;
        ChannelBuffer& operator= (ChannelBuffer&&) noexcept = default;

        ChannelBuffer (const ChannelBuffer& other)
            : ChannelBuffer (other.size)
        {
            samples = other.samples;
        }

        ChannelBuffer& operator= (const ChannelBuffer& other)
        {
            if (this != &other)
            {
                ChannelBuffer copy (other);
                *this = std::move (copy);
            }

            return *this;
        }

        Size getSize() const noexcept { return size; }
        uint32_t getNumChannels() const noexcept { return size.numChannels; }
        uint32_t getNumFrames() const noexcept { return size.numFrames; }

        ChannelArrayView<SampleType> getView() const noexcept { return { { channels.data(), 0 }, size }; }

        SampleType* getChannel (uint32_t channel) const noexcept { return channels[channel]; }

        void clear() noexcept { std::fill (samples.begin(), samples.end(), SampleType()); }

    private:
        Size size;
        std::vector<SampleType> samples;
        std::vector<SampleType*> channels;
    };
} // namespace plenk::buffer
