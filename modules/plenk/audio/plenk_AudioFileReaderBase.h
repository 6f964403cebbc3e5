#pragma once

// Shared by the readers of this folder; not part of the public interface.

#include <plenk/audio/plenk_AudioFileFormat.h>

#include <istream>
#include <memory>

namespace plenk::audio::detail
{
    /** A reader that applies the common readFrames rules, so that the formats only
        decode requests that lie inside the file and are not empty. Exceptions thrown
        while decoding become false.
    */
    class AudioFileReaderBase : public AudioFileReader
    {
    public:
        const AudioFileProperties& getProperties() const override { return properties; }

        bool readFrames (uint64_t startFrame, const DoubleView& destination) final { return readWithinFile (startFrame, destination); }
        bool readFrames (uint64_t startFrame, const FloatView& destination) final { return readWithinFile (startFrame, destination); }

    protected:
        AudioFileProperties properties;

        /** Called with 1 or more frames, all before numFrames. */
        virtual bool decodeFrames (uint64_t startFrame, const DoubleView& destination) = 0;
        virtual bool decodeFrames (uint64_t startFrame, const FloatView& destination) = 0;

    private:
        template <typename View>
        bool readWithinFile (uint64_t startFrame, const View& destination)
        {
            if (destination.getNumChannels() != properties.numChannels)
                return false;

            if (destination.getNumFrames() == 0)
                return true;

            if (startFrame >= properties.numFrames)
            {
                destination.clear();
                return true;
            }

            auto framesInFile = properties.numFrames - startFrame;
            auto toDecode = destination;

            if (framesInFile < destination.getNumFrames())
            {
                destination.fromFrame (static_cast<uint32_t> (framesInFile)).clear();
                toDecode = destination.getFrameRange (0, static_cast<uint32_t> (framesInFile));
            }

            try
            {
                return decodeFrames (startFrame, toDecode);
            }
            catch (const std::exception&)
            {
                return false;
            }
        }
    };

    /** Puts the stream into the mode where a failed operation throws. A stream that
        has already failed throws at once.
    */
    inline void makeStreamThrow (std::istream& stream)
    {
        stream.exceptions (std::ios::failbit | std::ios::badbit);
    }
    /** Makes a reader of the given type on the stream and opens it: null when the stream
        has already failed, the reader's open() says no, or making or opening it throws.
    */
    template <typename ReaderType>
    std::unique_ptr<AudioFileReader> openReader (std::shared_ptr<std::istream> stream)
    {
        if (stream == nullptr || stream->fail())
            return {};

        try
        {
            auto reader = std::make_unique<ReaderType> (std::move (stream));

            if (reader->open())
                return reader;
        }
        catch (...)
        {
        }

        return {};
    }
} // namespace plenk::audio::detail
