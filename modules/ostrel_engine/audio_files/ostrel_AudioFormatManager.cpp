#include "ostrel_AudioFormatManager.h"
#include "ostrel_FloatAudioFormat.h"

namespace ostrel::engine
{
    AudioFileFormatManager::AudioFileFormatManager()
        : wavFormat (std::make_unique<juce::WavAudioFormat>())
        , aiffFormat (std::make_unique<juce::AiffAudioFormat>())
        , floatFormat (std::make_unique<FloatAudioFormat>())
        , oggFormat (std::make_unique<juce::OggVorbisAudioFormat>())
        , flacFormat (std::make_unique<juce::FlacAudioFormat>())
    {
        readFormatManager.registerFormat (new juce::WavAudioFormat(), true);
        readFormatManager.registerFormat (new juce::AiffAudioFormat(), false);
        readFormatManager.registerFormat (new FloatAudioFormat(), false);
        readFormatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
        readFormatManager.registerFormat (new juce::FlacAudioFormat(), false);

        writeFormatManager.registerFormat (new juce::WavAudioFormat(), true);
        writeFormatManager.registerFormat (new juce::AiffAudioFormat(), false);
        writeFormatManager.registerFormat (new FloatAudioFormat(), false);
        writeFormatManager.registerFormat (new juce::OggVorbisAudioFormat(), false);
        writeFormatManager.registerFormat (new juce::FlacAudioFormat(), false);

        memoryMappedFormatManager.registerFormat (new juce::WavAudioFormat(), true);
        memoryMappedFormatManager.registerFormat (new juce::AiffAudioFormat(), false);
        memoryMappedFormatManager.registerFormat (new FloatAudioFormat(), false);

        for (auto* f : { wavFormat.get(), aiffFormat.get(), floatFormat.get(), oggFormat.get(), flacFormat.get() })
        {
            importFormats.add (f);
            readFormats.add (f);

            if (f != floatFormat.get())
                writeFormats.add (f);
        }
    }

    AudioFileFormatManager::~AudioFileFormatManager() = default;
} // namespace ostrel::engine
