#include <plenk/audio/plenk_AudioFileReaderBase.h>
#include <plenk/audio/plenk_OggAudioFileFormat.h>

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <istream>

namespace plenk::audio
{
    namespace
    {
        constexpr uint32_t framesPerBlock = 4096;

        constexpr std::array<std::string_view, 8> commentKeys { "ENCODER", "TITLE", "ARTIST", "ALBUM", "COMMENT", "DATE", "GENRE", "TRACKNUMBER" };

        char toUpperASCII (char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char> (c - 'a' + 'A') : c; }

        bool startsWithKey (std::string_view comment, std::string_view key) noexcept
        {
            if (comment.size() <= key.size() || comment[key.size()] != '=')
                return false;

            for (size_t i = 0; i < key.size(); ++i)
                if (toUpperASCII (comment[i]) != toUpperASCII (key[i]))
                    return false;

            return true;
        }

        class OggReader final : public detail::AudioFileReaderBase
        {
        public:
            explicit OggReader (std::shared_ptr<std::istream> s)
                : stream (std::move (s))
            {
            }

            ~OggReader() override
            {
                if (isOpen)
                    ov_clear (&file);
            }

            bool open()
            {
                detail::makeStreamThrow (*stream);
                streamStart = stream->tellg();

                const ov_callbacks callbacks { readCallback, seekCallback, closeCallback, tellCallback };

                if (ov_open_callbacks (this, &file, nullptr, 0, callbacks) != 0)
                    return false;

                isOpen = true;
                properties.formatName = "Ogg-Vorbis";

                // A stream whose length can't be found gives an error code here.
                const auto totalFrames = ov_pcm_total (&file, -1);

                if (totalFrames < 0)
                    return false;

                const auto* info = ov_info (&file, -1);

                if (info == nullptr || info->channels <= 0 || info->rate <= 0)
                    return false;

                properties.numFrames = static_cast<uint64_t> (totalFrames);
                properties.numChannels = static_cast<uint32_t> (info->channels);
                properties.sampleRate = static_cast<double> (info->rate);

                readComments();

                const auto blockSize = static_cast<size_t> (properties.numChannels) * framesPerBlock;

                if (blockBuffer.size() != blockSize)
                    blockBuffer.assign (blockSize, 0.0f);

                return true;
            }

        protected:
            bool decodeFrames (uint64_t startFrame, const DoubleView& destination) override { return decode (startFrame, destination); }
            bool decodeFrames (uint64_t startFrame, const FloatView& destination) override { return decode (startFrame, destination); }

        private:
            std::shared_ptr<std::istream> stream;
            std::streampos streamStart {};
            OggVorbis_File file {};
            bool isOpen = false;

            std::vector<float> blockBuffer;
            uint64_t blockStart = 0, blockEnd = 0;

            void readComments()
            {
                const auto* comments = ov_comment (&file, -1);

                if (comments == nullptr)
                    return;

                auto fields = value::Value::createObject ({});

                for (auto key : commentKeys)
                {
                    for (int i = 0; i < comments->comments; ++i)
                    {
                        if (comments->user_comments[i] == nullptr || comments->comment_lengths[i] < 0)
                            continue;

                        const std::string_view comment (comments->user_comments[i], static_cast<size_t> (comments->comment_lengths[i]));

                        if (! startsWithKey (comment, key))
                            continue;

                        if (const auto text = comment.substr (key.size() + 1); ! text.empty())
                            fields.addMember (key, text);

                        break;
                    }
                }

                if (fields.size() > 0)
                    properties.metadata = std::move (fields);
            }

            template <typename View>
            bool decode (uint64_t position, const View& destination)
            {
                using Sample = typename View::Sample;
                const auto numChannels = destination.getNumChannels();
                const auto totalFrames = destination.getNumFrames();
                uint32_t done = 0;

                while (done < totalFrames)
                {
                    if (position >= blockStart && position < blockEnd)
                    {
                        const auto offset = static_cast<uint32_t> (position - blockStart);
                        const auto numFrames = std::min (static_cast<uint32_t> (blockEnd - position), totalFrames - done);
                        const auto* in = blockBuffer.data() + static_cast<size_t> (offset) * numChannels;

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
                blockStart = blockEnd = 0;

                if (ov_pcm_tell (&file) != static_cast<ogg_int64_t> (position))
                    if (ov_pcm_seek (&file, static_cast<ogg_int64_t> (position)) != 0)
                        return false;

                const auto numChannels = properties.numChannels;
                uint32_t filled = 0;

                while (filled < framesPerBlock)
                {
                    float** pcm = nullptr;
                    int link = 0;
                    const auto numRead = ov_read_float (&file, &pcm, static_cast<int> (framesPerBlock - filled), &link);

                    if (numRead == 0)
                        break;

                    if (numRead < 0)
                        return false;

                    // A later link may have fewer or more channels than the first.
                    const auto* info = ov_info (&file, link);
                    const auto linkChannels = info != nullptr ? static_cast<uint32_t> (std::max (info->channels, 0)) : 0u;
                    auto* out = blockBuffer.data() + static_cast<size_t> (filled) * numChannels;

                    for (long i = 0; i < numRead; ++i)
                        for (uint32_t c = 0; c < numChannels; ++c)
                            *out++ = c < linkChannels ? pcm[c][i] : 0.0f;

                    filled += static_cast<uint32_t> (numRead);
                }

                std::fill (blockBuffer.begin() + static_cast<std::ptrdiff_t> (filled) * numChannels, blockBuffer.end(), 0.0f);
                blockStart = position;
                blockEnd = position + framesPerBlock;
                return true;
            }

            //==============================================================================
            static OggReader& readerOf (void* source) { return *static_cast<OggReader*> (source); }

            static size_t readCallback (void* destination, size_t size, size_t count, void* source)
            {
                auto& s = *readerOf (source).stream;
                const auto numBytes = size * count;

                if (numBytes == 0)
                    return 0;

                try
                {
                    s.read (static_cast<char*> (destination), static_cast<std::streamsize> (numBytes));
                    return count;
                }
                catch (...)
                {
                    if (s.eof() && ! s.bad())
                    {
                        const auto bytesRead = static_cast<size_t> (s.gcount());
                        s.clear();
                        return bytesRead / size;
                    }
                }

                return 0;
            }

            static int seekCallback (void* source, ogg_int64_t offset, int whence)
            {
                auto& reader = readerOf (source);

                try
                {
                    if (whence == SEEK_CUR)
                        reader.stream->seekg (static_cast<std::streamoff> (offset), std::ios::cur);
                    else if (whence == SEEK_END)
                        reader.stream->seekg (static_cast<std::streamoff> (offset), std::ios::end);
                    else
                        reader.stream->seekg (reader.streamStart + static_cast<std::streamoff> (offset));

                    return 0;
                }
                catch (...)
                {
                    reader.stream->clear();
                    return -1;
                }
            }

            static int closeCallback (void*) { return 0; }

            static long tellCallback (void* source)
            {
                auto& reader = readerOf (source);

                try
                {
                    return static_cast<long> (reader.stream->tellg() - reader.streamStart);
                }
                catch (...)
                {
                    reader.stream->clear();
                    return -1;
                }
            }
        };
    } // namespace

    //==============================================================================
    std::string OggAudioFileFormat::getFileSuffixes() { return "ogg"; }
    uint32_t OggAudioFileFormat::getMaximumNumChannels() { return 256; }

    std::vector<double> OggAudioFileFormat::getSupportedSampleRates()
    {
        return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
    }

    std::vector<BitDepth> OggAudioFileFormat::getSupportedBitDepths() { return { BitDepth::int16 }; }

    std::vector<std::string> OggAudioFileFormat::getQualityLevels()
    {
        return { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };
    }

    bool OggAudioFileFormat::supportsWriting() { return false; }

    std::unique_ptr<AudioFileReader> OggAudioFileFormat::createReader (std::shared_ptr<std::istream> stream)
    {
        return detail::openReader<OggReader> (std::move (stream));
    }

    std::unique_ptr<AudioFileWriter> OggAudioFileFormat::createWriter (std::shared_ptr<std::ostream>, AudioFileProperties)
    {
        return {};
    }
} // namespace plenk::audio
