#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ostrel::engine
{
    /** The engine's own file format for intermediate audio (track freeze files and ".kxvaudio"
        files): interleaved 32-bit floats after a 512-byte header, so that files are written
        without encoding and can be read back through memory mapping.

        Header, little-endian: "ZF64", the data offset (32 bits, 512 when written), the sample
        rate (32 bits), the length in frames (64 bits), the channel count (16 bits) and a
        byte-order flag (16 bits, non-zero for big-endian samples). The older "KXVF" header has a
        32-bit length and is still read.

        The format object holds no state and may be shared by every thread.
    */
    class FloatAudioFormat : public juce::AudioFormat
    {
    public:
        FloatAudioFormat();
        ~FloatAudioFormat() override;

        static constexpr const char* formatName = "Ostrel audio file";

        /** ".kxvaudio", ".freeze" (any case) and names without an extension. */
        bool canHandleFile (const juce::File&) override;

        juce::Array<int> getPossibleSampleRates() override;
        juce::Array<int> getPossibleBitDepths() override;
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }
        bool isCompressed() override { return false; }
        juce::StringArray getQualityOptions() override { return {}; }

        /** A reader for a header that names a rate from 32000 to 192000 Hz and 1 to 16
            channels; null otherwise (the stream is then deleted only when asked to). */
        juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool deleteStreamIfOpeningFails) override;

        /** A reader that maps the file's samples once a section is mapped; null for a file that
            can't be opened, a refused header or a length of 0. */
        juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (const juce::File&) override;
        juce::MemoryMappedAudioFormatReader* createMemoryMappedReader (juce::FileInputStream*) override;

        /** Writes 32-bit float samples at the rate and channel count given; the bit depth,
            metadata and quality are ignored. Null without a stream. */
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double sampleRate, unsigned int numChannels, int bitsPerSample, const juce::StringPairArray& metadata, int quality) override;

        using juce::AudioFormat::createWriterFor;

    private:
        JUCE_DECLARE_NON_COPYABLE (FloatAudioFormat)
    };

    //==============================================================================
    /** Reads a float-format file from a stream. Missing data reads as silence. */
    class FloatAudioFormatReader : public juce::AudioFormatReader
    {
    public:
        /** Parses the header; a refused header leaves the sample rate at 0. */
        explicit FloatAudioFormatReader (juce::InputStream*);
        ~FloatAudioFormatReader() override;

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples) override;

        int dataOffset = 0;
        bool bigEndian = false;

    private:
        JUCE_DECLARE_NON_COPYABLE (FloatAudioFormatReader)
    };

    //==============================================================================
    /** Reads a float-format file through a mapping of the section the caller maps first. */
    class MemoryMappedFloatReader : public juce::MemoryMappedAudioFormatReader
    {
    public:
        MemoryMappedFloatReader (const juce::File&, const FloatAudioFormatReader& details);

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile, int numSamples) override;

        void getSample (juce::int64 sampleIndex, float* result) const noexcept override;

        void readMaxLevels (juce::int64 startSampleInFile, juce::int64 numSamples, juce::Range<float>* results, int numChannelsToRead) override;

        using juce::MemoryMappedAudioFormatReader::readMaxLevels;

        const bool bigEndian;

    private:
        float readFloat (juce::int64 frame, int channel) const noexcept;

        JUCE_DECLARE_NON_COPYABLE (MemoryMappedFloatReader)
    };

    //==============================================================================
    /** Writes a float-format file. The header is written at once and brought up to date by
        flush() and when the writer goes. */
    class FloatAudioFormatWriter : public juce::AudioFormatWriter
    {
    public:
        FloatAudioFormatWriter (juce::OutputStream*, double sampleRate, unsigned int numChannels);
        ~FloatAudioFormatWriter() override;

        bool write (const int** samplesToWrite, int numSamples) override;

        /** Rewrites the header and returns to the end; the stream itself is not flushed. */
        bool flush() override;

        juce::int64 numFramesWritten = 0;

    private:
        void writeHeader();

        JUCE_DECLARE_NON_COPYABLE (FloatAudioFormatWriter)
    };
} // namespace ostrel::engine
