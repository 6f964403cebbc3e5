#include "ostrel_AudioFile.h"

#include <ostrel_engine/audio_files/ostrel_AudioFileUtils.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/audio_files/ostrel_FloatAudioFormat.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>

#include <cmath>

namespace ostrel::engine
{
    AudioFile::AudioFile (Engine& e, const juce::File& f)
        : engine (&e)
        , file (f)
        , hash (f == juce::File() ? 0 : f.getFullPathName().hashCode64())
    {
    }

    AudioFileInfo AudioFile::getInfo() const
    {
        if (isNull())
            return AudioFileInfo (*engine);

        // The manager keeps no records of files yet, so each request reads the file's header.
        return AudioFileInfo::parse (*this);
    }

    std::int64_t AudioFile::getLengthInSamples() const { return getInfo().lengthInSamples; }
    int AudioFile::getNumChannels() const { return getInfo().numChannels; }
    double AudioFile::getSampleRate() const { return getInfo().sampleRate; }
    int AudioFile::getBitsPerSample() const { return getInfo().bitsPerSample; }
    juce::StringPairArray AudioFile::getMetadata() const { return getInfo().metadata; }
    juce::AudioFormat* AudioFile::getFormat() const { return getInfo().format; }

    double AudioFile::getLength() const
    {
        const auto info = getInfo();

        if (info.sampleRate <= 0.0)
            return 0.0;

        return static_cast<double> (info.lengthInSamples) / info.sampleRate;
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

    //==============================================================================
    AudioFileInfo::AudioFileInfo (Engine& e)
        : engine (&e)
        , loopInfo (e)
    {
    }

    AudioFileInfo::AudioFileInfo (const AudioFile& file, juce::AudioFormatReader* reader, juce::AudioFormat* f)
        : engine (&file.getEngine())
        , hashCode (file.getHash())
        , format (f)
        , fileModificationTime (file.getFile().getLastModificationTime())
        , loopInfo (file.getEngine(), reader, f, file.getFile())
    {
        if (reader == nullptr)
        {
            format = nullptr;
            return;
        }

        wasParsedOk = true;
        sampleRate = reader->sampleRate;
        lengthInSamples = reader->lengthInSamples;
        numChannels = (int) reader->numChannels;
        bitsPerSample = (int) reader->bitsPerSample;
        isFloatingPoint = reader->usesFloatingPointData;
        needsCachedProxy = ! (dynamic_cast<juce::WavAudioFormat*> (f) != nullptr
                              || dynamic_cast<juce::AiffAudioFormat*> (f) != nullptr
                              || dynamic_cast<FloatAudioFormat*> (f) != nullptr);
        metadata.addArray (reader->metadataValues);
    }

    AudioFileInfo AudioFileInfo::parse (const AudioFile& file)
    {
        if (file.getHash() != 0)
        {
            juce::AudioFormat* format = nullptr;

            if (auto reader = AudioFileUtils::createReaderAndFormat (file.getEngine(), file.getFile(), format))
                return AudioFileInfo (file, reader.get(), format);
        }

        return AudioFileInfo (file, nullptr, nullptr);
    }

    juce::String AudioFileInfo::getDescriptionText() const
    {
        juce::String s;

        if (sampleRate <= 0.0)
            return s;

        s << juce::String (sampleRate / 1000.0 + 0.0001, 1) << " kHz, ";

        if (bitsPerSample > 0)
            s << bitsPerSample << " bit ";

        s << (numChannels == 1 ? TRANS ("mono") : TRANS ("stereo")) << ", ";

        const auto seconds = (double) lengthInSamples / sampleRate;
        s << juce::RelativeTime (seconds).getDescription ("0");

        juce::StringArray extras;
        const auto numBeats = loopInfo.getNumBeats();
        const auto roundedBeats = (int) std::nearbyint (numBeats);

        if (roundedBeats == 1)
            extras.add (TRANS ("1 beat"));
        else if (roundedBeats >= 2)
            extras.add (TRANS ("123 beats").replace ("123", juce::String (roundedBeats)));

        if (loopInfo.isLoopable() && seconds > 0.0)
            extras.add (juce::String (numBeats / (seconds / 60.0), 1) + " bpm");

        const auto numerator = loopInfo.getNumerator(), denominator = loopInfo.getDenominator();

        if (numerator != 0 && denominator != 0)
            extras.add (juce::String (numerator) + "/" + juce::String (denominator));

        if (const auto root = loopInfo.getRootNote(); root != -1 && engine != nullptr)
            extras.add (juce::MidiMessage::getMidiNoteName (root, true, true, engine->getEngineBehaviour().getMiddleCOctave()));

        if (! extras.isEmpty())
            s << "\n" << extras.joinIntoString (", ");

        return s;
    }
} // namespace ostrel::engine
