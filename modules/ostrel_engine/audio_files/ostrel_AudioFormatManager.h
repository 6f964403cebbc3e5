#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace ostrel::engine
{
    /** The engine's registry of audio file formats: what can be read, written and memory-mapped. */
    class AudioFileFormatManager
    {
    public:
        AudioFileFormatManager();
        ~AudioFileFormatManager();

        juce::AudioFormatManager& getReadFormatManager() { return readFormatManager; }
        juce::AudioFormatManager& getWriteFormatManager() { return writeFormatManager; }
        juce::AudioFormatManager& getMemoryMappedFormatManager() { return memoryMappedFormatManager; }

        const juce::Array<juce::AudioFormat*>& getImportFormats() const { return importFormats; }
        const juce::Array<juce::AudioFormat*>& getReadFormats() const { return readFormats; }
        const juce::Array<juce::AudioFormat*>& getWriteFormats() const { return writeFormats; }

        juce::AudioFormat* getWavFormat() const { return wavFormat.get(); }
        juce::AudioFormat* getAiffFormat() const { return aiffFormat.get(); }

        /** The engine's own float format, used for freeze files; readable and mappable, but not
            offered among the write formats. */
        juce::AudioFormat* getFloatFormat() const { return floatFormat.get(); }
        juce::AudioFormat* getOggFormat() const { return oggFormat.get(); }
        juce::AudioFormat* getFlacFormat() const { return flacFormat.get(); }

    private:
        juce::AudioFormatManager readFormatManager, writeFormatManager, memoryMappedFormatManager;
        juce::Array<juce::AudioFormat*> importFormats, readFormats, writeFormats;
        juce::OwnedArray<juce::AudioFormat> extraFormats;
        std::unique_ptr<juce::AudioFormat> wavFormat, aiffFormat, floatFormat, oggFormat, flacFormat;

        JUCE_DECLARE_NON_COPYABLE (AudioFileFormatManager)
    };
} // namespace ostrel::engine
