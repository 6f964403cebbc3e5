#include <plenk/audio/plenk_AudioFileReaderBase.h>
#include <plenk/audio/plenk_WAVImplementation.h>

#include <array>
#include <limits>

namespace plenk::audio
{
    using Impl = WAVAudioFileFormat::Implementation;

    namespace
    {
        constexpr uint16_t formatTagPCM = 1;
        constexpr uint16_t formatTagFloat = 3;
        constexpr uint16_t formatTagExtensible = 0xfffe;

        using GUID = std::array<uint8_t, 16>;

        // The usual GUID byte order: the first three groups little-endian.
        constexpr GUID pcmGUID { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        constexpr GUID floatGUID { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        constexpr GUID ambisonicPCMGUID { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

        constexpr uint32_t numSpeakerMaskBits = 18;
        constexpr uint64_t riffSizeLimit = 0x100000000ull;
        constexpr uint64_t headerSize = 4 + 36 + 48; // after the RIFF size: "WAVE", JUNK or ds64, "fmt "
        constexpr uint32_t minimumReadBufferSize = 2048;
        constexpr uint32_t framesPerWriteBlock = 512;

        BitDepth floatBitDepth (uint32_t bits) noexcept
        {
            return bits == 32 ? BitDepth::float32 : bits == 64 ? BitDepth::float64
                                                               : BitDepth::none;
        }

        //==============================================================================
        // Samples in the file to samples in a view.

        template <typename Sample>
        struct SampleDecoder
        {
            static constexpr Sample scale8 = Sample (1) / Sample (127);
            static constexpr Sample scale16 = Sample (1) / Sample (32767);
            static constexpr Sample scale24 = Sample (1) / Sample (8388607);
            static constexpr Sample scale32 = Sample (1) / Sample (2147483647);

            static Sample decode (BitDepth depth, const uint8_t* p) noexcept
            {
                switch (depth)
                {
                    case BitDepth::int8:
                        return static_cast<Sample> (static_cast<int> (p[0]) - 128) * scale8;
                    case BitDepth::int16:
                        return static_cast<Sample> (Impl::readLittleEndian<int16_t> (p)) * scale16;
                    case BitDepth::int24:
                    {
                        const auto u = static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8) | (static_cast<uint32_t> (p[2]) << 16);
                        return static_cast<Sample> (static_cast<int32_t> (u << 8) >> 8) * scale24;
                    }
                    case BitDepth::int32:
                        return static_cast<Sample> (Impl::readLittleEndian<int32_t> (p)) * scale32;
                    case BitDepth::float32:
                    {
                        float f;
                        std::memcpy (&f, p, sizeof (f));
                        return static_cast<Sample> (f);
                    }
                    case BitDepth::float64:
                    {
                        double d;
                        std::memcpy (&d, p, sizeof (d));
                        return static_cast<Sample> (d);
                    }
                    case BitDepth::none:
                    default:
                        return 0;
                }
            }
        };

        // Samples in a view to samples in the file: scaled, clamped to the integer
        // range and truncated toward zero.
        template <typename Sample, typename Int>
        Int toInteger (Sample x, Sample scale, int64_t minimum, int64_t maximum) noexcept
        {
            const Sample v = x * scale;

            if (v <= static_cast<Sample> (minimum))
                return static_cast<Int> (minimum);

            if (v >= static_cast<Sample> (maximum))
                return static_cast<Int> (maximum);

            if (v != v)
                return 0;

            return static_cast<Int> (v);
        }

        template <typename Sample>
        void encodeSample (BitDepth depth, Sample x, uint8_t* p) noexcept
        {
            switch (depth)
            {
                case BitDepth::int8:
                    p[0] = static_cast<uint8_t> (toInteger<Sample, int32_t> (x, Sample (127), -128, 127) + 128);
                    break;
                case BitDepth::int16:
                    Impl::writeLittleEndian (p, toInteger<Sample, int16_t> (x, Sample (32767), -32768, 32767));
                    break;
                case BitDepth::int24:
                {
                    const auto v = static_cast<uint32_t> (toInteger<Sample, int32_t> (x, Sample (8388607), -8388608, 8388607));
                    p[0] = static_cast<uint8_t> (v);
                    p[1] = static_cast<uint8_t> (v >> 8);
                    p[2] = static_cast<uint8_t> (v >> 16);
                    break;
                }
                case BitDepth::int32:
                    Impl::writeLittleEndian (p, toInteger<Sample, int32_t> (x, Sample (2147483647), -2147483648ll, 2147483647));
                    break;
                case BitDepth::float32:
                {
                    const auto f = static_cast<float> (x);
                    std::memcpy (p, &f, sizeof (f));
                    break;
                }
                case BitDepth::float64:
                {
                    const auto d = static_cast<double> (x);
                    std::memcpy (p, &d, sizeof (d));
                    break;
                }
                case BitDepth::none:
                default:
                    break;
            }
        }

        //==============================================================================
        class WAVReader final : public detail::AudioFileReaderBase
        {
        public:
            explicit WAVReader (std::shared_ptr<std::istream> s)
                : stream (std::move (s))
            {
            }

            /** False for content that isn't a RIFF or RF64 file; throws for a malformed one. */
            bool open()
            {
                properties.formatName = "WAV";
                detail::makeStreamThrow (*stream);

                const auto start = stream->tellg();
                stream->seekg (0, std::ios::end);
                streamLength = Impl::getPosition (*stream);
                stream->seekg (start);

                const auto riffID = Impl::readIdentifier (*stream);
                const bool isRF64 = riffID == "RF64";

                if (riffID != "RIFF" && ! isRF64)
                    return false;

                const auto riffSize = Impl::read<uint32_t> (*stream);
                const auto riffStart = Impl::getPosition (*stream);
                auto riffEnd = riffStart + clampToStream (riffStart, riffSize);

                if (Impl::readIdentifier (*stream) != "WAVE")
                    throw Impl::FormatException();

                uint64_t ds64DataLength = 0;

                if (isRF64)
                {
                    if (Impl::readIdentifier (*stream) != "ds64")
                        throw Impl::FormatException();

                    const auto ds64Size = Impl::read<uint32_t> (*stream);
                    const auto ds64Start = Impl::getPosition (*stream);
                    const auto ds64Length = clampToStream (ds64Start, ds64Size);

                    if (ds64Length < 28)
                        throw Impl::FormatException();

                    riffEnd = riffStart + clampToStream (riffStart, Impl::read<uint64_t> (*stream));
                    ds64DataLength = Impl::read<uint64_t> (*stream);
                    seekWithinStream (ds64Start + ds64Length + (ds64Length & 1));
                }

                for (auto position = Impl::getPosition (*stream); position + 8 <= riffEnd; position = Impl::getPosition (*stream))
                {
                    const auto id = Impl::readIdentifier (*stream);
                    const auto sizeField = Impl::read<uint32_t> (*stream);
                    const auto bodyStart = Impl::getPosition (*stream);
                    auto size = clampToStream (bodyStart, sizeField);

                    if (size == 0)
                        break;

                    if (id == "fmt ")
                    {
                        readFormat (size);
                    }
                    else if (id == "data")
                    {
                        dataStart = bodyStart;
                        dataLength = size;

                        if (isRF64 && ds64DataLength != 0)
                        {
                            dataLength = ds64DataLength;

                            // An RF64 size field holds no length: step over the real data,
                            // so that chunks after it are still found.
                            if (sizeField == 0xffffffffu)
                                size = clampToStream (bodyStart, ds64DataLength);
                        }

                        properties.numFrames = bytesPerFrame != 0 ? dataLength / bytesPerFrame : 0;
                    }
                    else if (id != "JUNK")
                    {
                        Impl::readMetadataChunk (*stream, id, size, streamLength, properties.metadata);
                    }

                    seekWithinStream (bodyStart + size + (size & 1));
                }

                readBuffer.resize (std::max (minimumReadBufferSize, bytesPerFrame));
                return true;
            }

        protected:
            bool decodeFrames (uint64_t startFrame, const DoubleView& destination) override { return decode (startFrame, destination); }
            bool decodeFrames (uint64_t startFrame, const FloatView& destination) override { return decode (startFrame, destination); }

        private:
            std::shared_ptr<std::istream> stream;
            uint64_t dataStart = 0, dataLength = 0, streamLength = 0;
            uint32_t bytesPerFrame = 0, bytesPerSample = 0;
            std::vector<uint8_t> readBuffer;

            uint64_t clampToStream (uint64_t position, uint64_t size) const noexcept
            {
                const auto available = streamLength > position ? streamLength - position : 0;
                return std::min (size, available);
            }

            void seekWithinStream (uint64_t position) { Impl::seekTo (*stream, std::min (position, streamLength)); }

            void readFormat (uint64_t length)
            {
                if (length < 16)
                    throw Impl::FormatException();

                uint8_t fields[16];
                Impl::readBytes (*stream, fields, sizeof (fields));

                const auto formatTag = Impl::readLittleEndian<uint16_t> (fields);
                const auto numChannels = Impl::readLittleEndian<uint16_t> (fields + 2);
                const auto sampleRate = Impl::readLittleEndian<uint32_t> (fields + 4);
                auto blockAlign = static_cast<uint32_t> (Impl::readLittleEndian<uint16_t> (fields + 12));
                const auto bitsPerSample = static_cast<uint32_t> (Impl::readLittleEndian<uint16_t> (fields + 14));

                // Samples are found by their container width, so it has to be whole
                // bytes, and a frame has to hold all of its channels.
                if (numChannels == 0 || bitsPerSample == 0 || bitsPerSample % 8 != 0)
                    throw Impl::FormatException();

                const auto containerBytes = bitsPerSample / 8;
                const auto minimumBlockAlign = containerBytes * numChannels;

                if (blockAlign == 0)
                    blockAlign = minimumBlockAlign;

                if (blockAlign < minimumBlockAlign)
                    throw Impl::FormatException();

                auto depth = BitDepth::none;
                std::vector<SpeakerPosition> speakers;

                if (formatTag == formatTagPCM)
                {
                    depth = getIntegerBitDepth (bitsPerSample);
                }
                else if (formatTag == formatTagFloat)
                {
                    depth = floatBitDepth (bitsPerSample);
                }
                else if (formatTag == formatTagExtensible)
                {
                    if (length < 40)
                        throw Impl::FormatException();

                    uint8_t extension[24];
                    Impl::readBytes (*stream, extension, sizeof (extension));

                    if (Impl::readLittleEndian<uint16_t> (extension) < 22)
                        throw Impl::FormatException();

                    const auto validBits = static_cast<uint32_t> (Impl::readLittleEndian<uint16_t> (extension + 2));
                    const auto channelMask = Impl::readLittleEndian<uint32_t> (extension + 4);

                    for (uint32_t bit = 0; bit < numSpeakerMaskBits; ++bit)
                        if ((channelMask & (1u << bit)) != 0)
                            speakers.push_back (static_cast<SpeakerPosition> (bit + 1));

                    GUID subFormat;
                    std::memcpy (subFormat.data(), extension + 8, subFormat.size());

                    if (subFormat == floatGUID)
                        depth = floatBitDepth (validBits);
                    else if (subFormat == pcmGUID || subFormat == ambisonicPCMGUID)
                        depth = getIntegerBitDepth (validBits);
                }

                // A depth wider than its container would read into the next sample.
                if (depth == BitDepth::none || getBytesPerSample (depth) > containerBytes)
                    throw Impl::FormatException();

                properties.numChannels = numChannels;
                properties.sampleRate = sampleRate;
                properties.bitDepth = depth;
                properties.speakerPositions = std::move (speakers);
                bytesPerFrame = blockAlign;
                bytesPerSample = containerBytes;
            }

            template <typename View>
            bool decode (uint64_t startFrame, const View& destination)
            {
                using Sample = typename View::Sample;

                if (bytesPerFrame == 0)
                    return false;

                const auto depth = properties.bitDepth;
                const auto numChannels = destination.getNumChannels();

                if (getBytesPerSample (depth) == 0)
                    return false;

                // A failure of an earlier read leaves the stream failed: start afresh.
                stream->clear();
                Impl::seekTo (*stream, dataStart + startFrame * bytesPerFrame);

                const auto framesPerBlock = static_cast<uint32_t> (readBuffer.size() / bytesPerFrame);
                const auto totalFrames = destination.getNumFrames();

                for (uint32_t done = 0; done < totalFrames;)
                {
                    const auto numFrames = std::min (framesPerBlock, totalFrames - done);
                    Impl::readBytes (*stream, readBuffer.data(), static_cast<uint64_t> (numFrames) * bytesPerFrame);

                    for (uint32_t c = 0; c < numChannels; ++c)
                    {
                        auto* out = destination.getChannel (c) + done;
                        const auto* in = readBuffer.data() + c * bytesPerSample;

                        for (uint32_t i = 0; i < numFrames; ++i, in += bytesPerFrame)
                            out[i] = SampleDecoder<Sample>::decode (depth, in);
                    }

                    done += numFrames;
                }

                return true;
            }
        };

        //==============================================================================
        class WAVWriter final : public AudioFileWriter
        {
        public:
            WAVWriter (std::shared_ptr<std::ostream> s, AudioFileProperties p)
                : stream (std::move (s))
                , properties (std::move (p))
            {
            }

            ~WAVWriter() override
            {
                flush();
            }

            /** Writes the header, the metadata chunks and the data chunk's header; throws
                on failure.
            */
            void create()
            {
                stream->exceptions (std::ios::failbit | std::ios::badbit);
                headerPosition = stream->tellp();

                const auto bytesPerSample = getBytesPerSample (properties.bitDepth);
                bytesPerFrame = bytesPerSample * properties.numChannels;

                // The header holds the channel count and the frame size in 16 bits, and
                // the rate in 32.
                if (bytesPerFrame == 0 || properties.numChannels > 0xffff || bytesPerFrame > 0xffff)
                    throw Impl::FormatException();

                if (! (properties.sampleRate >= 0 && properties.sampleRate + 0.5 < 4294967296.0))
                    throw Impl::FormatException();

                std::vector<uint8_t> chunks;

                if (properties.metadata.isArray())
                {
                    for (const auto element : properties.metadata)
                    {
                        const auto chunk = Impl::createChunk (element);
                        chunks.insert (chunks.end(), chunk.begin(), chunk.end());
                    }
                }

                metadataLength = chunks.size();

                writeHeader();
                write (chunks);
                dataHeaderPosition = stream->tellp();
                writeDataHeader();

                scratch.resize (static_cast<size_t> (framesPerWriteBlock) * bytesPerFrame);
                created = true;
            }

            const AudioFileProperties& getProperties() const override { return properties; }

            bool appendFrames (const DoubleView& source) override { return append (source); }
            bool appendFrames (const FloatView& source) override { return append (source); }

            bool flush() override
            {
                if (! created)
                    return false;

                if (properties.numFrames == framesInHeader)
                    return true;

                try
                {
                    const auto end = stream->tellp();

                    if (((end - headerPosition) & 1) != 0)
                        write ({ 0 });

                    stream->seekp (headerPosition);
                    writeHeader();
                    stream->seekp (dataHeaderPosition);
                    writeDataHeader();
                    stream->seekp (end);
                    stream->flush();
                    return true;
                }
                catch (...)
                {
                    return false;
                }
            }

        private:
            std::shared_ptr<std::ostream> stream;
            AudioFileProperties properties;
            std::streampos headerPosition {}, dataHeaderPosition {};
            bool isRF64 = false, created = false;
            uint32_t bytesPerFrame = 0;
            uint64_t framesInHeader = 0;
            uint64_t metadataLength = 0;
            std::vector<uint8_t> scratch;

            void write (const std::vector<uint8_t>& bytes)
            {
                stream->write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
            }

            uint64_t getDataLength() const
            {
                if (properties.numFrames > (std::numeric_limits<uint64_t>::max() - riffSizeLimit) / bytesPerFrame)
                    throw Impl::FormatException();

                return properties.numFrames * bytesPerFrame;
            }

            void writeHeader()
            {
                const auto dataLength = getDataLength();
                const auto riffSize = headerSize + metadataLength + 8 + dataLength + (dataLength & 1);
                const auto bytesPerSample = getBytesPerSample (properties.bitDepth);
                const auto byteRate = static_cast<double> (bytesPerFrame) * properties.sampleRate + 0.5;
                const bool isFloat = properties.bitDepth == BitDepth::float32 || properties.bitDepth == BitDepth::float64;

                isRF64 = riffSize >= riffSizeLimit;

                uint32_t channelMask = 0;

                for (auto position : properties.speakerPositions)
                {
                    const auto n = static_cast<uint32_t> (position);

                    if (n >= 1 && n <= numSpeakerMaskBits)
                        channelMask |= 1u << (n - 1);
                }

                Impl::ByteWriter header;
                header.bytes.reserve (96);
                header.addText (isRF64 ? "RF64" : "RIFF");
                header.add (isRF64 ? 0xffffffffu : static_cast<uint32_t> (riffSize));
                header.addText ("WAVE");
                header.addText (isRF64 ? "ds64" : "JUNK");
                header.add (uint32_t (28));

                if (isRF64)
                {
                    header.add (riffSize);
                    header.add (dataLength);
                    header.addZeros (12);
                }
                else
                {
                    header.addZeros (28);
                }

                header.addText ("fmt ");
                header.add (uint32_t (40));
                header.add (formatTagExtensible);
                header.add (static_cast<uint16_t> (properties.numChannels));
                header.add (static_cast<uint32_t> (properties.sampleRate + 0.5));
                header.add (byteRate < 4294967295.0 ? static_cast<uint32_t> (byteRate) : 0xffffffffu);
                header.add (static_cast<uint16_t> (bytesPerFrame));
                header.add (static_cast<uint16_t> (bytesPerSample * 8));
                header.add (uint16_t (22));
                header.add (static_cast<uint16_t> (bytesPerSample * 8));
                header.add (channelMask);
                const auto& guid = isFloat ? floatGUID : pcmGUID;
                header.bytes.insert (header.bytes.end(), guid.begin(), guid.end());

                write (header.bytes);
                framesInHeader = properties.numFrames;
            }

            void writeDataHeader()
            {
                Impl::ByteWriter header;
                header.bytes.reserve (8);
                header.addText ("data");
                header.add (isRF64 ? 0xffffffffu : static_cast<uint32_t> (getDataLength()));
                write (header.bytes);
            }

            template <typename View>
            bool append (const View& source)
            {
                if (source.getNumChannels() != properties.numChannels)
                    return false;

                const auto depth = properties.bitDepth;

                if (getBytesPerSample (depth) == 0)
                    return false;

                properties.numFrames += source.getNumFrames();

                try
                {
                    const auto bytesPerSample = getBytesPerSample (depth);
                    const auto totalFrames = source.getNumFrames();

                    for (uint32_t done = 0; done < totalFrames;)
                    {
                        const auto numFrames = std::min (framesPerWriteBlock, totalFrames - done);

                        for (uint32_t c = 0; c < properties.numChannels; ++c)
                        {
                            const auto* in = source.getChannel (c) + done;
                            auto* out = scratch.data() + c * bytesPerSample;

                            for (uint32_t i = 0; i < numFrames; ++i, out += bytesPerFrame)
                                encodeSample (depth, in[i], out);
                        }

                        stream->write (reinterpret_cast<const char*> (scratch.data()), static_cast<std::streamsize> (numFrames) * bytesPerFrame);
                        done += numFrames;
                    }

                    return true;
                }
                catch (...)
                {
                    return false;
                }
            }
        };
    } // namespace

    //==============================================================================
    std::string WAVAudioFileFormat::getFileSuffixes() { return "wav bwf"; }
    uint32_t WAVAudioFileFormat::getMaximumNumChannels() { return 65535; }

    std::vector<double> WAVAudioFileFormat::getSupportedSampleRates()
    {
        return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    }

    std::vector<BitDepth> WAVAudioFileFormat::getSupportedBitDepths()
    {
        return { BitDepth::int8, BitDepth::int16, BitDepth::int24, BitDepth::int32, BitDepth::float32, BitDepth::float64 };
    }

    std::vector<std::string> WAVAudioFileFormat::getQualityLevels() { return {}; }
    bool WAVAudioFileFormat::supportsWriting() { return true; }

    std::unique_ptr<AudioFileReader> WAVAudioFileFormat::createReader (std::shared_ptr<std::istream> stream)
    {
        return detail::openReader<WAVReader> (std::move (stream));
    }

    std::unique_ptr<AudioFileWriter> WAVAudioFileFormat::createWriter (std::shared_ptr<std::ostream> stream, AudioFileProperties properties)
    {
        if (stream == nullptr)
            return {};

        try
        {
            auto writer = std::make_unique<WAVWriter> (std::move (stream), std::move (properties));
            writer->create();
            return writer;
        }
        catch (...)
        {
            return {};
        }
    }
} // namespace plenk::audio
