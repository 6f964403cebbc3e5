#pragma once

#include <plenk/audio/plenk_AudioFileFormat.h>

namespace plenk::audio
{
    /** Ogg Vorbis files, read through libvorbisfile. The metadata is an object of the
        comment fields ENCODER, TITLE, ARTIST, ALBUM, COMMENT, DATE, GENRE and TRACKNUMBER
        that the file holds, or void when it holds none of them. Writing is not supported.
    */
    class OggAudioFileFormat : public AudioFileFormat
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
