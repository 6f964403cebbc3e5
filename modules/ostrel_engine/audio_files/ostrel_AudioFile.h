#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>
#include <ostrel_engine/audio_files/ostrel_LoopInfo.h>

namespace juce
{
    class AudioFormat;
    class AudioFormatReader;
}

namespace ostrel::engine
{
    class Engine;
    class AudioFileInfo;

    /** An audio file as the engine refers to it: the file and the 64-bit hash of its full path,
        by which the engine's caches and jobs know it. A plain value; copying it is cheap. */
    class AudioFile
    {
    public:
        AudioFile (Engine&, const juce::File&);

        AudioFile (const AudioFile&) = default;
        AudioFile& operator= (const AudioFile&) = default;

        Engine& getEngine() const noexcept { return *engine; }
        const juce::File& getFile() const noexcept { return file; }
        std::int64_t getHash() const noexcept { return hash; }

        /** True for the empty file. */
        bool isNull() const noexcept { return file == juce::File(); }

        /** Same hash, so the same path. */
        bool operator== (const AudioFile& other) const noexcept { return hash == other.hash; }
        bool operator!= (const AudioFile& other) const noexcept { return hash != other.hash; }

        /** What is known of the file's contents; the empty record for the empty file. */
        AudioFileInfo getInfo() const;

        // Each of these reads the whole information once: call getInfo() for several fields.
        std::int64_t getLengthInSamples() const;
        /** The length in seconds, 0 when the sample rate is unknown. */
        double getLength() const;
        int getNumChannels() const;
        /** 0 when no format of the engine reads the file. */
        double getSampleRate() const;
        int getBitsPerSample() const;
        juce::StringPairArray getMetadata() const;
        juce::AudioFormat* getFormat() const;

        /** Deletes the file; true when it is gone. */
        bool deleteFile() const;

        /** Deletes each of the files; true when every one is gone. */
        static bool deleteFiles (Engine&, const juce::Array<juce::File>&);

    private:
        Engine* engine;
        juce::File file;
        std::int64_t hash = 0;
    };

    //==============================================================================
    /** A snapshot of what is known of an audio file's contents: its format, sample rate, length,
        channels, bit depth, metadata and loop information. */
    class AudioFileInfo
    {
    public:
        /** The empty record: nothing parsed, every number 0. */
        explicit AudioFileInfo (Engine&);

        /** The record of an open reader of the file and the format that made it; a null reader
            gives a record with nothing parsed. */
        AudioFileInfo (const AudioFile&, juce::AudioFormatReader*, juce::AudioFormat*);

        AudioFileInfo (const AudioFileInfo&) = default;
        AudioFileInfo& operator= (const AudioFileInfo&) = default;

        /** Opens the file with the first of the engine's read formats that reads it and
            describes it. */
        static AudioFileInfo parse (const AudioFile&);

        /** A line of rate, bit depth, channels and length, and when the loop information has any
            of them a second line of beats, tempo, time signature and root note. Empty without a
            sample rate. */
        juce::String getDescriptionText() const;

        Engine* engine = nullptr;
        bool wasParsedOk = false;
        std::int64_t hashCode = 0;
        /** The format that opened the file (not owned); null when none did. */
        juce::AudioFormat* format = nullptr;
        double sampleRate = 0.0;
        std::int64_t lengthInSamples = 0;
        int numChannels = 0;
        int bitsPerSample = 0;
        bool isFloatingPoint = false;
        /** Set when the format is none that can be memory-mapped (WAV, AIFF, the engine's
            float format), so that playback needs a decoded proxy. */
        bool needsCachedProxy = false;
        /** Case-insensitive keys. */
        juce::StringPairArray metadata;
        juce::Time fileModificationTime;
        LoopInfo loopInfo;
    };
} // namespace ostrel::engine
