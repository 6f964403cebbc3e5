#include "ostrel_AudioFile.h"

#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    AudioFile::AudioFile (Engine& e, const juce::File& f)
        : engine (&e)
        , file (f)
        , hash (f == juce::File() ? 0 : f.getFullPathName().hashCode64())
    {
    }

    double AudioFile::getLength() const
    {
        if (isNull())
            return 0.0;

        std::unique_ptr<juce::AudioFormatReader> reader (engine->getAudioFileFormatManager().getReadFormatManager().createReaderFor (file));

        if (reader == nullptr || reader->sampleRate <= 0.0)
            return 0.0;

        return static_cast<double> (reader->lengthInSamples) / reader->sampleRate;
    }

    bool AudioFile::deleteFile() const
    {
        // Nothing of the engine keeps a reader or thumbnail of a file open yet, so there is
        // nothing to let go of before the file goes.
        if (isNull() || ! file.existsAsFile())
            return ! file.exists();

        return file.deleteFile();
    }

    bool AudioFile::deleteFiles (Engine& e, const juce::Array<juce::File>& files)
    {
        bool allDeleted = true;

        for (auto& f : files)
            allDeleted = AudioFile (e, f).deleteFile() && allDeleted;

        return allDeleted;
    }
} // namespace ostrel::engine
