#include "ostrel_FloatAudioFormat.h"

namespace ostrel::engine
{
    namespace
    {
        constexpr int headerSize = 512;
        constexpr int bytesPerSample = 4;
        constexpr int readBlockBytes = 5760;
        constexpr int minSampleRate = 32000, maxSampleRate = 192000, maxChannels = 16;

        const juce::uint32 magic64 = juce::ByteOrder::littleEndianInt ("ZF64");
        const juce::uint32 magic32 = juce::ByteOrder::littleEndianInt ("KXVF");

        float floatFromBits (juce::uint32 bits, bool bigEndian) noexcept
        {
            if (bigEndian)
                bits = juce::ByteOrder::swap (bits);

            float f;
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        }

        float readFloatAt (const void* p, bool bigEndian) noexcept
        {
            juce::uint32 bits;
            std::memcpy (&bits, p, sizeof (bits));
            return floatFromBits (juce::ByteOrder::swapIfBigEndian (bits), bigEndian);
        }

        /** Zeroes what lies beyond the file and shortens the request to the frames that exist. */
        void clearBeyondEnd (int* const* dest, int numDest, int startOffset, juce::int64 startSample, int& numSamples, juce::int64 length)
        {
            const auto available = length - startSample;

            if (available >= numSamples)
                return;

            for (int i = 0; i < numDest; ++i)
                if (dest[i] != nullptr)
                    juce::zeromem (dest[i] + startOffset, sizeof (int) * (size_t) numSamples);

            numSamples = (int) juce::jmax ((juce::int64) 0, available);
        }

        bool isAcceptedHeader (const juce::AudioFormatReader& r)
        {
            return r.sampleRate >= minSampleRate && r.sampleRate <= maxSampleRate && r.numChannels >= 1 && r.numChannels <= maxChannels;
        }
    } // namespace

    //==============================================================================
    FloatAudioFormat::FloatAudioFormat()
        : juce::AudioFormat (formatName, juce::StringArray (".kxvaudio"))
    {
    }

    FloatAudioFormat::~FloatAudioFormat() = default;

    bool FloatAudioFormat::canHandleFile (const juce::File& f)
    {
        return f.hasFileExtension (".kxvaudio") || f.hasFileExtension (".freeze") || f.getFileExtension().isEmpty();
    }

    juce::Array<int> FloatAudioFormat::getPossibleSampleRates()
    {
        return { 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
    }

    juce::Array<int> FloatAudioFormat::getPossibleBitDepths()
    {
        return { 32 };
    }

    juce::AudioFormatReader* FloatAudioFormat::createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails)
    {
        if (in == nullptr)
            return nullptr;

        auto reader = std::make_unique<FloatAudioFormatReader> (in);

        if (reader->sampleRate > 0)
            return reader.release();

        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;

        return nullptr;
    }

    juce::MemoryMappedAudioFormatReader* FloatAudioFormat::createMemoryMappedReader (const juce::File& file)
    {
        return createMemoryMappedReader (file.createInputStream().release());
    }

    juce::MemoryMappedAudioFormatReader* FloatAudioFormat::createMemoryMappedReader (juce::FileInputStream* fin)
    {
        if (fin == nullptr)
            return nullptr;

        const auto file = fin->getFile();

        if (fin->failedToOpen())
        {
            delete fin;
            return nullptr;
        }

        FloatAudioFormatReader details (fin); // takes the stream

        if (details.sampleRate <= 0 || details.lengthInSamples <= 0)
            return nullptr;

        return new MemoryMappedFloatReader (file, details);
    }

    juce::AudioFormatWriter* FloatAudioFormat::createWriterFor (juce::OutputStream* out, double sampleRate, unsigned int numChannels, int, const juce::StringPairArray&, int)
    {
        if (out == nullptr)
            return nullptr;

        return new FloatAudioFormatWriter (out, sampleRate, numChannels);
    }

    //==============================================================================
    FloatAudioFormatReader::FloatAudioFormatReader (juce::InputStream* in)
        : juce::AudioFormatReader (in, FloatAudioFormat::formatName)
    {
        const auto magic = (juce::uint32) in->readInt();

        if (magic != magic64 && magic != magic32)
            return;

        dataOffset = in->readInt();
        const auto rate = in->readInt();
        lengthInSamples = magic == magic64 ? in->readInt64() : (juce::int64) in->readInt();
        const auto channels = (int) in->readShort();
        bigEndian = in->readShort() != 0;

        bitsPerSample = 32;
        usesFloatingPointData = true;
        sampleRate = rate;
        numChannels = (unsigned int) juce::jmax (0, channels);

        if (! isAcceptedHeader (*this) || dataOffset < 0 || lengthInSamples < 0)
        {
            sampleRate = 0;
            lengthInSamples = 0;
            numChannels = 0;
        }
    }

    FloatAudioFormatReader::~FloatAudioFormatReader() = default;

    bool FloatAudioFormatReader::readSamples (int* const* dest, int numDest, int startOffset, juce::int64 startSample, int numSamples)
    {
        clearBeyondEnd (dest, numDest, startOffset, startSample, numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        const auto channels = (int) numChannels;
        const auto frameBytes = channels * bytesPerSample;
        const auto framesPerBlock = juce::jmax (1, readBlockBytes / frameBytes);
        char block[readBlockBytes];

        input->setPosition (dataOffset + startSample * frameBytes);

        while (numSamples > 0)
        {
            const auto frames = juce::jmin (numSamples, framesPerBlock);
            const auto bytesWanted = frames * frameBytes;
            const auto bytesRead = juce::jmax (0, input->read (block, bytesWanted));

            if (bytesRead < bytesWanted)
                juce::zeromem (block + bytesRead, (size_t) (bytesWanted - bytesRead));

            for (int ch = 0; ch < numDest; ++ch)
            {
                if (dest[ch] == nullptr)
                    continue;

                auto* out = reinterpret_cast<float*> (dest[ch] + startOffset);

                if (ch >= channels)
                {
                    juce::FloatVectorOperations::clear (out, frames);
                    continue;
                }

                for (int i = 0; i < frames; ++i)
                    out[i] = readFloatAt (block + (i * channels + ch) * bytesPerSample, bigEndian);
            }

            startOffset += frames;
            numSamples -= frames;
        }

        return true;
    }

    //==============================================================================
    MemoryMappedFloatReader::MemoryMappedFloatReader (const juce::File& f, const FloatAudioFormatReader& details)
        : juce::MemoryMappedAudioFormatReader (f, details, details.dataOffset, (juce::int64) details.numChannels * details.lengthInSamples * bytesPerSample, (int) details.numChannels * bytesPerSample)
        , bigEndian (details.bigEndian)
    {
    }

    float MemoryMappedFloatReader::readFloat (juce::int64 frame, int channel) const noexcept
    {
        return readFloatAt (juce::addBytesToPointer (sampleToPointer (frame), channel * bytesPerSample), bigEndian);
    }

    bool MemoryMappedFloatReader::readSamples (int* const* dest, int numDest, int startOffset, juce::int64 startSample, int numSamples)
    {
        clearBeyondEnd (dest, numDest, startOffset, startSample, numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        if (map == nullptr || ! mappedSection.contains (juce::Range<juce::int64> (startSample, startSample + numSamples)))
            return false;

        for (int ch = 0; ch < numDest; ++ch)
        {
            if (dest[ch] == nullptr)
                continue;

            auto* out = reinterpret_cast<float*> (dest[ch] + startOffset);

            if (ch >= (int) numChannels)
            {
                juce::FloatVectorOperations::clear (out, numSamples);
                continue;
            }

            for (int i = 0; i < numSamples; ++i)
                out[i] = readFloat (startSample + i, ch);
        }

        return true;
    }

    void MemoryMappedFloatReader::getSample (juce::int64 sampleIndex, float* result) const noexcept
    {
        const auto channels = (int) numChannels;

        if (map == nullptr || ! mappedSection.contains (sampleIndex))
        {
            juce::FloatVectorOperations::clear (result, channels);
            return;
        }

        for (int ch = 0; ch < channels; ++ch)
            result[ch] = readFloat (sampleIndex, ch);
    }

    void MemoryMappedFloatReader::readMaxLevels (juce::int64 startSample, juce::int64 numSamples, juce::Range<float>* results, int numChannelsToRead)
    {
        const bool covered = numSamples > 0 && map != nullptr && mappedSection.contains (juce::Range<juce::int64> (startSample, startSample + numSamples));

        for (int ch = 0; ch < numChannelsToRead; ++ch)
        {
            if (! covered || ch >= (int) numChannels)
            {
                results[ch] = {};
                continue;
            }

            auto low = readFloat (startSample, ch);
            auto high = low;

            for (juce::int64 i = 1; i < numSamples; ++i)
            {
                const auto v = readFloat (startSample + i, ch);
                low = std::min (low, v);
                high = std::max (high, v);
            }

            results[ch] = { low, high };
        }
    }

    //==============================================================================
    FloatAudioFormatWriter::FloatAudioFormatWriter (juce::OutputStream* out, double rate, unsigned int channels)
        : juce::AudioFormatWriter (out, FloatAudioFormat::formatName, rate, juce::AudioChannelSet::canonicalChannelSet ((int) channels), 32)
    {
        usesFloatingPointData = true;
        writeHeader();
    }

    FloatAudioFormatWriter::~FloatAudioFormatWriter()
    {
        if (output != nullptr && output->setPosition (0))
            writeHeader();
    }

    void FloatAudioFormatWriter::writeHeader()
    {
        output->writeInt ((int) magic64);
        output->writeInt (headerSize);
        output->writeInt (juce::roundToInt (sampleRate));
        output->writeInt64 (numFramesWritten);
        output->writeShort ((short) numChannels);
        output->writeShort (0);

        while (output->getPosition() < headerSize)
            output->writeByte (0);
    }

    bool FloatAudioFormatWriter::write (const int** samples, int numSamples)
    {
        numFramesWritten += numSamples;

        auto channelCount = 0;

        while (samples != nullptr && channelCount < (int) numChannels && samples[channelCount] != nullptr)
            ++channelCount;

        for (int i = 0; i < numSamples; ++i)
        {
            for (int ch = 0; ch < (int) numChannels; ++ch)
            {
                float v = 0.0f;

                if (ch < channelCount)
                {
                    // Adding and taking away 0.1 flushes denormals to zero.
                    const float shifted = reinterpret_cast<const float*> (samples[ch])[i] + 0.1f;
                    v = shifted - 0.1f;
                }

                output->writeFloat (v);
            }
        }

        return true;
    }

    bool FloatAudioFormatWriter::flush()
    {
        const auto position = output->getPosition();

        if (output->setPosition (0))
        {
            writeHeader();
            output->setPosition (position);
        }

        return true;
    }
} // namespace ostrel::engine
