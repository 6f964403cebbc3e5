#pragma once

// Reading and writing audio files on standard streams.
//
// Each AudioFileFormat makes readers and writers for one kind of file. A reader
// is made by letting a format (or an AudioFileFormatList, which tries several in
// turn) look at a stream's content. Readers deliver samples scaled to -1 … +1 into
// float or double views; writers take them the same way.
//
// This layer reports failures by null results and false; only loadFileContent
// throws, with std::runtime_error.

#include <plenk/audio/plenk_AudioBuffer.h>
#include <plenk/value/plenk_Value.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace plenk::audio
{
    /** The sample format of stored audio. */
    enum class BitDepth
    {
        none = 0,
        int8 = 1,
        int16 = 2,
        int24 = 3,
        int32 = 4,
        float32 = 5,
        float64 = 6
    };

    /** 1, 2, 3, 4, 4, 8 bytes for the depths int8 … float64, and 0 for none. */
    uint32_t getBytesPerSample (BitDepth) noexcept;

    /** The integer depth for a PCM bit count of 8, 16, 24 or 32; none for any other. */
    BitDepth getIntegerBitDepth (uint32_t bitsPerSample) noexcept;

    /** A channel's speaker. Value n (1 … 18) stands for bit 1 << (n - 1) of a
        WAVE_FORMAT_EXTENSIBLE channel mask.
    */
    enum class SpeakerPosition : uint32_t
    {
        none = 0,
        frontLeft,
        frontRight,
        frontCentre,
        lowFrequency,
        backLeft,
        backRight,
        frontLeftOfCentre,
        frontRightOfCentre,
        backCentre,
        sideLeft,
        sideRight,
        topCentre,
        topFrontLeft,
        topFrontCentre,
        topFrontRight,
        topBackLeft,
        topBackCentre,
        topBackRight
    };

    /** What a reader found in a file, or what a writer is to write. */
    struct AudioFileProperties
    {
        std::string formatName; ///< "WAV", "FLAC", "Ogg-Vorbis" or "MP3"
        double sampleRate = 0;  ///< frames per second
        uint64_t numFrames = 0; ///< one frame holds one sample per channel
        uint32_t numChannels = 0;
        BitDepth bitDepth = BitDepth::int16;           ///< the stored sample format
        std::vector<SpeakerPosition> speakerPositions; ///< where the format stores them
        std::string quality;                           ///< one of the format's quality names
        value::Value metadata;                         ///< format-specific; see each format
    };

    using FloatView = buffer::ChannelArrayView<float>;
    using DoubleView = buffer::ChannelArrayView<double>;

    //==============================================================================
    /** Reads frames from a file. Every reader follows the same rules:
        - a view whose channel count is not numChannels gives false and is left alone;
        - a view without frames gives true;
        - frames at or past numFrames are cleared, and only those before are decoded;
        - any frame may be asked for in any order;
        - a decoding or stream failure gives false (frames already delivered stay).
    */
    class AudioFileReader
    {
    public:
        virtual ~AudioFileReader() = default;

        virtual const AudioFileProperties& getProperties() const = 0;

        virtual bool readFrames (uint64_t startFrame, const DoubleView& destination) = 0;
        virtual bool readFrames (uint64_t startFrame, const FloatView& destination) = 0;
    };

    /** Appends frames to a file. The destructor finishes the file as flush() does. */
    class AudioFileWriter
    {
    public:
        virtual ~AudioFileWriter() = default;

        virtual const AudioFileProperties& getProperties() const = 0;

        virtual bool appendFrames (const DoubleView& source) = 0;
        virtual bool appendFrames (const FloatView& source) = 0;

        /** Brings the file's header up to date and flushes the stream. */
        virtual bool flush() = 0;
    };

    //==============================================================================
    /** One kind of audio file. */
    class AudioFileFormat
    {
    public:
        virtual ~AudioFileFormat() = default;

        /** The suffixes, without dots, separated by single spaces. */
        virtual std::string getFileSuffixes() = 0;
        virtual uint32_t getMaximumNumChannels() = 0;

        /** The sample rates offered; empty when there is no fixed list. */
        virtual std::vector<double> getSupportedSampleRates() = 0;
        virtual std::vector<BitDepth> getSupportedBitDepths() = 0;

        /** The names a caller may put in AudioFileProperties::quality. */
        virtual std::vector<std::string> getQualityLevels() = 0;
        virtual bool supportsWriting() = 0;

        /** A reader sharing the stream, or null when the stream is null, already failed,
            or holds something other than this format.
        */
        virtual std::unique_ptr<AudioFileReader> createReader (std::shared_ptr<std::istream>) = 0;

        /** A writer over the stream, or null when this format can't write these properties. */
        virtual std::unique_ptr<AudioFileWriter> createWriter (std::shared_ptr<std::ostream>, AudioFileProperties) = 0;
    };

    /** An ordered list of formats that picks a reader by content. */
    class AudioFileFormatList
    {
    public:
        AudioFileFormatList() = default;

        /** Appends Ogg Vorbis, MP3, FLAC and WAV, in that order. */
        void addDefaultFormats();

        void addFormat (std::unique_ptr<AudioFileFormat>);

        const std::vector<std::unique_ptr<AudioFileFormat>>& getFormats() const noexcept { return formats; }

        /** The first reader any format makes for the stream, trying them in order and
            putting the stream back where it was after each refusal; null when none
            accepts it or anything throws. Never throws.
        */
        std::unique_ptr<AudioFileReader> createReader (std::shared_ptr<std::istream>) const;

    private:
        std::vector<std::unique_ptr<AudioFileFormat>> formats;
    };

    //==============================================================================
    /** A whole file in memory. */
    struct AudioFileData
    {
        buffer::ChannelBuffer<float> frames;
        double sampleRate = 0;
    };

    /** The most frames loadFileContent accepts, before and after resampling. */
    constexpr uint64_t maxLoadableFrames = 4800000;

    /** The most channels loadFileContent accepts. */
    constexpr uint32_t maxLoadableChannels = 16;

    /** Reads a whole file as float samples, resampled to targetSampleRate when that
        is above 0 and more than 1 Hz away from the file's rate. Throws
        std::runtime_error for a file it can't load.
    */
    AudioFileData loadFileContent (AudioFileReader&, double targetSampleRate);

    /** Fills the destination from the source, channel by channel, with a windowed
        sinc interpolator; when there are fewer destination frames the source is
        low-pass filtered first. Both views have the same channel count.
    */
    void resampleBuffer (const FloatView& source, const FloatView& destination);
} // namespace plenk::audio
