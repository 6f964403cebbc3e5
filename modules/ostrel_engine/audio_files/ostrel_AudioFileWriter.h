#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>

namespace ostrel::engine
{
    /** Writes an audio file that other parts of the engine may be reading: the data is flushed
        to disk every 288000 frames, and closing the writer finishes the file and has the audio
        file manager look at it again.

        One thread appends; closing from another thread is safe against a write in progress.
    */
    class AudioFileWriter : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<AudioFileWriter>;

        /** Creates the file's folder when needed and opens a writer of the format on the file;
            the writer stays closed when either fails. */
        AudioFileWriter (const AudioFile&, juce::AudioFormat*, int numChannels, double sampleRate,
                         int bitsPerSample, const juce::StringPairArray& metadata, int quality);

        /** Closes the writer. */
        ~AudioFileWriter() override;

        bool isOpen() const;

        /** Writes min (the buffer's length, numSamples) frames of all the buffer's channels;
            false when closed or when the write fails. */
        bool appendBuffer (const juce::AudioBuffer<float>&, int numSamples);

        /** Finishes the file; safe to call more than once. */
        void closeForWriting();

        const AudioFile file;

    private:
        static constexpr int flushInterval = 288000;

        int samplesUntilFlush = flushInterval;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        mutable juce::CriticalSection writerLock;

        JUCE_DECLARE_NON_COPYABLE (AudioFileWriter)
    };
} // namespace ostrel::engine
