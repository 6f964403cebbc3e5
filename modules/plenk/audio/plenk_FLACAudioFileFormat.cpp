#include <plenk/audio/plenk_AudioFileReaderBase.h>
#include <plenk/audio/plenk_FLACAudioFileFormat.h>

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <istream>

namespace plenk::audio
{
    namespace
    {
        class FLACReader final : public detail::AudioFileReaderBase
        {
        public:
            explicit FLACReader (std::shared_ptr<std::istream> s)
                : stream (std::move (s))
            {
            }

            ~FLACReader() override
            {
                if (decoder != nullptr)
                    FLAC__stream_decoder_delete (decoder);
            }

            bool open()
            {
                properties.formatName = "FLAC";
                detail::makeStreamThrow (*stream);
                streamStart = stream->tellg();

                decoder = FLAC__stream_decoder_new();

                if (decoder == nullptr)
                    return false;

                if (FLAC__stream_decoder_init_stream (decoder, readCallback, seekCallback, tellCallback, lengthCallback, eofCallback, writeCallback, metadataCallback, errorCallback, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
                    return false;

                if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder))
                    return false;

                if (decoderError || ! (properties.sampleRate > 0) || properties.numChannels == 0)
                    return false;

                if (properties.numFrames != 0)
                    return true;

                // No length stored: count the frames of every block, then start again.
                countingFrames = true;
                const bool counted = FLAC__stream_decoder_process_until_end_of_stream (decoder);
                countingFrames = false;

                if (! counted || decoderError)
                    return false;

                return FLAC__stream_decoder_reset (decoder) && FLAC__stream_decoder_process_until_end_of_metadata (decoder) && ! decoderError;
            }

        protected:
            bool decodeFrames (uint64_t startFrame, const DoubleView& destination) override { return decode (startFrame, destination); }
            bool decodeFrames (uint64_t startFrame, const FloatView& destination) override { return decode (startFrame, destination); }

        private:
            std::shared_ptr<std::istream> stream;
            std::streampos streamStart {};
            FLAC__StreamDecoder* decoder = nullptr;

            std::vector<int32_t> blockBuffer;
            uint32_t blockCapacity = 0;
            uint64_t blockStart = 0, blockLength = 0, nextFrame = 0;
            double sampleScale = 1.0;
            bool countingFrames = false, decoderError = false, blockArrived = false;

            template <typename View>
            bool decode (uint64_t position, const View& destination)
            {
                using Sample = typename View::Sample;
                const auto totalFrames = destination.getNumFrames();
                const auto scale = static_cast<Sample> (sampleScale);
                uint32_t done = 0;

                for (;;)
                {
                    if (position >= blockStart && position < blockStart + blockLength)
                    {
                        const auto offset = static_cast<uint32_t> (position - blockStart);
                        const auto numFrames = std::min (static_cast<uint32_t> (blockLength) - offset, totalFrames - done);

                        for (uint32_t c = 0; c < destination.getNumChannels(); ++c)
                        {
                            const auto* in = blockBuffer.data() + static_cast<size_t> (c) * blockCapacity + offset;
                            auto* out = destination.getChannel (c) + done;

                            for (uint32_t i = 0; i < numFrames; ++i)
                                out[i] = static_cast<Sample> (in[i]) * scale;
                        }

                        done += numFrames;
                        position += numFrames;

                        if (done == totalFrames)
                            return true;
                    }

                    if (! decodeBlockAt (position))
                        return false;
                }
            }

            /** Leaves a block that holds the position, decoding on or seeking. */
            bool decodeBlockAt (uint64_t position)
            {
                blockLength = 0;

                if (decoderError)
                    return false;

                if (position == nextFrame)
                {
                    blockArrived = false;

                    while (! blockArrived)
                    {
                        if (! FLAC__stream_decoder_process_single (decoder) || decoderError)
                            return false;

                        if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                            break;
                    }
                }
                else if (! FLAC__stream_decoder_seek_absolute (decoder, position))
                {
                    // A failed seek leaves the decoder unusable until it is flushed; the
                    // next read seeks again.
                    if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_SEEK_ERROR)
                        FLAC__stream_decoder_flush (decoder);

                    nextFrame = ~uint64_t (0);
                    return false;
                }

                return ! decoderError && position >= blockStart && position < blockStart + blockLength;
            }

            //==============================================================================
            static FLACReader& readerOf (void* client) { return *static_cast<FLACReader*> (client); }

            static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* client)
            {
                auto& reader = readerOf (client);
                auto& s = *reader.stream;

                if (reader.decoderError)
                {
                    *bytes = 0;
                    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
                }

                try
                {
                    s.read (reinterpret_cast<char*> (buffer), static_cast<std::streamsize> (*bytes));
                    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
                }
                catch (...)
                {
                    if (s.eof() && ! s.bad())
                    {
                        *bytes = static_cast<size_t> (s.gcount());
                        s.clear();
                        return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
                    }
                }

                *bytes = 0;
                return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
            }

            static FLAC__StreamDecoderSeekStatus seekCallback (const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
            {
                auto& reader = readerOf (client);

                if (reader.decoderError)
                    return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;

                try
                {
                    reader.stream->seekg (reader.streamStart + static_cast<std::streamoff> (offset));
                    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
                }
                catch (...)
                {
                    reader.stream->clear();
                    return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
                }
            }

            static FLAC__StreamDecoderTellStatus tellCallback (const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
            {
                auto& reader = readerOf (client);

                try
                {
                    *offset = static_cast<FLAC__uint64> (reader.stream->tellg() - reader.streamStart);
                    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
                }
                catch (...)
                {
                    reader.stream->clear();
                    return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
                }
            }

            static FLAC__StreamDecoderLengthStatus lengthCallback (const FLAC__StreamDecoder*, FLAC__uint64* length, void* client)
            {
                auto& reader = readerOf (client);
                auto& s = *reader.stream;

                try
                {
                    const auto position = s.tellg();
                    s.seekg (0, std::ios::end);
                    *length = static_cast<FLAC__uint64> (s.tellg() - reader.streamStart);
                    s.seekg (position);
                    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
                }
                catch (...)
                {
                    s.clear();
                    return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
                }
            }

            static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* client)
            {
                return readerOf (client).stream->eof();
            }

            static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const buffer[], void* client)
            {
                auto& reader = readerOf (client);
                const auto numFrames = frame->header.blocksize;

                if (reader.countingFrames)
                {
                    reader.properties.numFrames += numFrames;
                    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
                }

                // The block buffer has a region for each channel of the stream information.
                if (frame->header.channels != reader.properties.numChannels)
                {
                    reader.decoderError = true;
                    return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
                }

                if (numFrames > reader.blockCapacity)
                {
                    reader.blockCapacity = numFrames;
                    reader.blockBuffer.assign (static_cast<size_t> (reader.properties.numChannels) * numFrames, 0);
                }

                for (uint32_t c = 0; c < reader.properties.numChannels; ++c)
                    std::copy_n (buffer[c], numFrames, reader.blockBuffer.data() + static_cast<size_t> (c) * reader.blockCapacity);

                reader.blockStart = frame->header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                                        ? frame->header.number.sample_number
                                        : static_cast<uint64_t> (frame->header.number.frame_number) * numFrames;
                reader.blockLength = numFrames;
                reader.nextFrame = reader.blockStart + numFrames;
                reader.blockArrived = true;
                return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
            }

            static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
            {
                if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
                    return;

                auto& reader = readerOf (client);
                auto& properties = reader.properties;
                const auto& info = metadata->data.stream_info;
                const auto bits = std::max (info.bits_per_sample, 2u);

                if (info.total_samples != 0)
                    properties.numFrames = info.total_samples;

                properties.numChannels = info.channels;
                properties.sampleRate = info.sample_rate;
                properties.bitDepth = getIntegerBitDepth (info.bits_per_sample);
                reader.sampleScale = 1.0 / static_cast<double> ((int64_t (1) << (bits - 1)) - 1);
                reader.blockCapacity = info.max_blocksize;
                reader.blockBuffer.assign (static_cast<size_t> (properties.numChannels) * reader.blockCapacity, 0);
                reader.blockLength = 0;
            }

            static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
            {
                readerOf (client).decoderError = true;
            }
        };
    } // namespace

    //==============================================================================
    std::string FLACAudioFileFormat::getFileSuffixes() { return "flac"; }
    uint32_t FLACAudioFileFormat::getMaximumNumChannels() { return 256; }

    std::vector<double> FLACAudioFileFormat::getSupportedSampleRates()
    {
        return { 8000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 176400, 192000 };
    }

    std::vector<BitDepth> FLACAudioFileFormat::getSupportedBitDepths() { return { BitDepth::int16, BitDepth::int24 }; }

    std::vector<std::string> FLACAudioFileFormat::getQualityLevels()
    {
        return { "0 (Fastest)", "1", "2", "3", "4", "5", "6", "7", "8 (Smallest)" };
    }

    bool FLACAudioFileFormat::supportsWriting() { return false; }

    std::unique_ptr<AudioFileReader> FLACAudioFileFormat::createReader (std::shared_ptr<std::istream> stream)
    {
        return detail::openReader<FLACReader> (std::move (stream));
    }

    std::unique_ptr<AudioFileWriter> FLACAudioFileFormat::createWriter (std::shared_ptr<std::ostream>, AudioFileProperties)
    {
        return {};
    }
} // namespace plenk::audio
