#pragma once

#include <plenk/audio/plenk_AudioFileFormat.h>

namespace plenk::audio
{
    /** FLAC files, read through libFLAC's stream decoder. Writing is not supported.
     */
    class FLACAudioFileFormat : public AudioFileFormat
    {
    public:
        std::string getFileSuffixes() override;
        uint32_t getMaximumNumChannels() override;
        std::vector<double> getSupportedSampleRates() override;
        std::vector<BitDepth> getSupportedBitDepths() override;
        std::vector<std::string> getQualityLevels() override;
        bool supportsWriting() override;

        std::unique_ptr<AudioFileReader> createReader (std::shared_ptr<std::istream>) override;
        std::unique_ptr<AudioFileWriter> createWriter (std::shared_ptr<std::ostream>, AudioFileProperties) override;
    };
} // namespace plenk::audio
