#include <plenk/audio/plenk_AudioFileReaderBase.h>
#include <plenk/audio/plenk_MP3AudioFileFormat.h>

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <istream>

namespace plenk::audio
{
    namespace
    {
        constexpr uint32_t framesPerBlock = 4608; // four MPEG-1 layer III frames

        bool isAnotherFormatsSignature (const char* start) noexcept
        {
            for (auto* magic : { "RIFF", "RF64", "fLaC", "OggS" })
                if (std::memcmp (start, magic, 4) == 0)
                    return true;

            return false;
        }

        /** The decoder finds frame headers anywhere in its input, including the sample
            data of other formats; content that starts like one of them, after any
            ID3v2 tags, is not MP3. Leaves the stream's position anywhere.
        */
        bool startsLikeAnotherFormat (std::istream& stream)
        {
            auto& buffer = *stream.rdbuf();

            for (int tag = 0; tag < 16; ++tag)
            {
                char header[10] = {};
                const auto numRead = buffer.sgetn (header, sizeof (header));

                if (numRead >= 4 && isAnotherFormatsSignature (header))
                    return true;

                if (numRead < 10 || std::memcmp (header, "ID3", 3) != 0)
                    return false;

                // The tag's size: four 7-bit bytes, then a footer when the flags say so.
                std::streamoff size = 0;

                for (int i = 6; i < 10; ++i)
                {
                    if ((header[i] & 0x80) != 0)
                        return false;

                    size = (size << 7) | header[i];
                }

                if ((header[5] & 0x10) != 0)
                    size += 10;

                if (buffer.pubseekoff (size, std::ios::cur, std::ios::in) == std::streampos (-1))
                    return false;
            }

            return false;
        }

        class MP3Reader final : public detail::AudioFileReaderBase
        {
        public:
            explicit MP3Reader (std::shared_ptr<std::istream> s)
                : stream (std::move (s))
            {
            }

            ~MP3Reader() override
            {
                if (handle != nullptr)
                {
                    mpg123_close (handle);
                    mpg123_delete (handle);
                }
            }

            bool open()
            {
                [[maybe_unused]] static const int libraryInitialised = mpg123_init();

                detail::makeStreamThrow (*stream);
                streamStart = stream->tellg();

                if (startsLikeAnotherFormat (*stream))
                    return false;

                stream->seekg (streamStart);

                int error = MPG123_OK;
                handle = mpg123_new (nullptr, &error);

                if (handle == nullptr || mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0) != MPG123_OK || mpg123_replace_reader_handle (handle, readCallback, seekCallback, nullptr) != MPG123_OK || mpg123_open_handle (handle, this) != MPG123_OK)
                    return false;

                // Without a header frame the length is only a guess from the file size.
                if (mpg123_scan (handle) != MPG123_OK)
                    return false;

                long rate = 0;
                int channels = 0, encoding = 0;

                if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK)
                    return false;

                if (rate <= 0 || channels <= 0 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
                    return false;

                // Keep this format for the whole stream.
                if (mpg123_format_none (handle) != MPG123_OK || mpg123_format (handle, rate, channels, encoding) != MPG123_OK)
                    return false;

                const auto length = mpg123_length (handle);

                if (length < 0)
                    return false;

                properties.formatName = "MP3";
                properties.numChannels = static_cast<uint32_t> (channels);
                properties.sampleRate = static_cast<double> (rate);
                properties.bitDepth = BitDepth::int16;
                block.assign (static_cast<size_t> (framesPerBlock) * properties.numChannels, 0.0f);

                if (! decodeBlockAt (0))
                    return false;

                properties.numFrames = static_cast<uint64_t> (length);
                return true;
            }

        protected:
            bool decodeFrames (uint64_t startFrame, const DoubleView& destination) override { return decode (startFrame, destination); }
            bool decodeFrames (uint64_t startFrame, const FloatView& destination) override { return decode (startFrame, destination); }

        private:
            std::shared_ptr<std::istream> stream;
            std::streampos streamStart {};
            mpg123_handle* handle = nullptr;

            std::vector<float> block;
            uint64_t blockStart = 0, blockLength = 0, nextFrame = 0;

            template <typename View>
            bool decode (uint64_t position, const View& destination)
            {
                using Sample = typename View::Sample;
                const auto numChannels = destination.getNumChannels();
                const auto totalFrames = destination.getNumFrames();
                uint32_t done = 0;

                while (done < totalFrames)
                {
                    if (position >= blockStart && position < blockStart + blockLength)
                    {
                        const auto offset = static_cast<uint32_t> (position - blockStart);
                        const auto numFrames = std::min (static_cast<uint32_t> (blockLength) - offset, totalFrames - done);
                        const auto* in = block.data() + static_cast<size_t> (offset) * numChannels;

                        for (uint32_t i = 0; i < numFrames; ++i)
                            for (uint32_t c = 0; c < numChannels; ++c)
                                destination.getChannel (c)[done + i] = static_cast<Sample> (*in++);

                        done += numFrames;
                        position += numFrames;
                    }
                    else if (! decodeBlockAt (position))
                    {
                        return false;
                    }
                }

                return true;
            }

            bool decodeBlockAt (uint64_t position)
            {
                blockLength = 0;

                if (position != nextFrame)
                {
                    if (mpg123_seek (handle, static_cast<off_t> (position), SEEK_SET) != static_cast<off_t> (position))
                    {
                        nextFrame = ~uint64_t (0);
                        return false;
                    }

                    nextFrame = position;
                }

                const auto bytesWanted = block.size() * sizeof (float);
                auto* out = reinterpret_cast<unsigned char*> (block.data());
                size_t filled = 0;

                for (int idleCalls = 0; filled < bytesWanted && idleCalls < 8;)
                {
                    size_t bytesDone = 0;
                    const auto result = mpg123_read (handle, out + filled, bytesWanted - filled, &bytesDone);
                    filled += bytesDone;
                    idleCalls = bytesDone == 0 ? idleCalls + 1 : 0;

                    if (result == MPG123_DONE)
                        break;

                    if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                        return false;
                }

                const auto numFrames = filled / (sizeof (float) * properties.numChannels);

                if (numFrames == 0)
                    return false;

                blockStart = position;
                blockLength = numFrames;
                nextFrame = position + numFrames;
                return true;
            }

            //==============================================================================
            static MP3Reader& readerOf (void* source) { return *static_cast<MP3Reader*> (source); }

            static mpg123_ssize_t readCallback (void* source, void* destination, size_t numBytes)
            {
                auto& s = *readerOf (source).stream;

                try
                {
                    s.read (static_cast<char*> (destination), static_cast<std::streamsize> (numBytes));
                    return static_cast<mpg123_ssize_t> (numBytes);
                }
                catch (...)
                {
                    if (s.eof() && ! s.bad())
                    {
                        const auto bytesRead = s.gcount();
                        s.clear();
                        return static_cast<mpg123_ssize_t> (bytesRead);
                    }
                }

                return -1;
            }

            static off_t seekCallback (void* source, off_t offset, int whence)
            {
                auto& reader = readerOf (source);
                auto& s = *reader.stream;

                try
                {
                    if (whence == SEEK_CUR)
                        s.seekg (static_cast<std::streamoff> (offset), std::ios::cur);
                    else if (whence == SEEK_END)
                        s.seekg (static_cast<std::streamoff> (offset), std::ios::end);
                    else
                        s.seekg (reader.streamStart + static_cast<std::streamoff> (offset));

                    return static_cast<off_t> (s.tellg() - reader.streamStart);
                }
                catch (...)
                {
                    s.clear();
                    return -1;
                }
            }
        };
    } // namespace

    //==============================================================================
    std::string MP3AudioFileFormat::getFileSuffixes() { return "mp3"; }
    uint32_t MP3AudioFileFormat::getMaximumNumChannels() { return 2; }
    std::vector<double> MP3AudioFileFormat::getSupportedSampleRates() { return {}; }
    std::vector<BitDepth> MP3AudioFileFormat::getSupportedBitDepths() { return { BitDepth::int16 }; }
    std::vector<std::string> MP3AudioFileFormat::getQualityLevels() { return {}; }
    bool MP3AudioFileFormat::supportsWriting() { return false; }

    std::unique_ptr<AudioFileReader> MP3AudioFileFormat::createReader (std::shared_ptr<std::istream> stream)
    {
        return detail::openReader<MP3Reader> (std::move (stream));
    }

    std::unique_ptr<AudioFileWriter> MP3AudioFileFormat::createWriter (std::shared_ptr<std::ostream>, AudioFileProperties)
    {
        return {};
    }
} // namespace plenk::audio
