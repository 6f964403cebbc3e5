#include "ostrel_AudioFileWriter.h"

#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    AudioFileWriter::AudioFileWriter (const AudioFile& f, juce::AudioFormat* format, int numChannels, double sampleRate,
                                      int bitsPerSample, const juce::StringPairArray& metadata, int quality)
        : file (f)
    {
        if (format == nullptr || f.isNull() || numChannels <= 0 || ! f.getFile().getParentDirectory().createDirectory())
            return;

        std::unique_ptr<juce::OutputStream> out (f.getFile().createOutputStream());

        if (out == nullptr)
            return;

        // A file that was there before is written over from its start.
        if (auto* fileStream = dynamic_cast<juce::FileOutputStream*> (out.get()))
            if (! fileStream->setPosition (0) || fileStream->truncate().failed())
                return;

        const juce::ScopedLock sl (writerLock);
        writer.reset (format->createWriterFor (out.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, metadata, quality));

        if (writer != nullptr)
            out.release(); // the writer owns the stream now
    }

    AudioFileWriter::~AudioFileWriter()
    {
        closeForWriting();
    }

    bool AudioFileWriter::isOpen() const
    {
        const juce::ScopedLock sl (writerLock);
        return writer != nullptr;
    }

    bool AudioFileWriter::appendBuffer (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        const juce::ScopedLock sl (writerLock);

        if (writer == nullptr)
            return false;

        const int num = juce::jmin (buffer.getNumSamples(), numSamples);

        if (! writer->writeFromFloatArrays (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), num))
            return false;

        samplesUntilFlush -= num;

        if (samplesUntilFlush <= 0)
        {
            samplesUntilFlush = flushInterval;
            writer->flush();
        }

        return true;
    }

    void AudioFileWriter::closeForWriting()
    {
        {
            const juce::ScopedLock sl (writerLock);
            writer.reset();
        }

        file.getEngine().getAudioFileManager().checkFileForChangesAsync (file);
    }
} // namespace ostrel::engine
