#pragma once

#include <plenk/audio/plenk_AudioFileFormat.h>

namespace plenk::audio
{
    /** WAV files, read and written, with the RF64 variant for files past the 4 GiB
        limit of a RIFF size.

        Chunks other than "fmt ", "data" and "JUNK" become the elements of the
        metadata array, one object per chunk in file order, whose "type" member is the
        chunk identifier. Known kinds ("acid", "inst"/"INST", "cue ", "smpl", "bext",
        "LIST", "Kxvn", "axml") are mapped to named members; any other chunk keeps its
        body as Base64 text in "content". A writer writes the elements back as chunks.
    */
    class WAVAudioFileFormat : public AudioFileFormat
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

        struct Implementation;
    };
} // namespace plenk::audio
