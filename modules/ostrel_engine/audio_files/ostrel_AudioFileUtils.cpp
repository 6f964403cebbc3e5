#include "ostrel_AudioFileUtils.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        std::unique_ptr<juce::AudioFormatReader> createReader (Engine& engine, const juce::File& file)
        {
            return std::unique_ptr<juce::AudioFormatReader> (engine.getAudioFileFormatManager().getReadFormatManager().createReaderFor (file));
        }

        std::unique_ptr<juce::AudioFormatWriter> createWavWriter (Engine& engine, const juce::File& file, double sampleRate,
                                                                  unsigned int numChannels, int bitsPerSample,
                                                                  const juce::StringPairArray& metadata)
        {
            auto* wav = engine.getAudioFileFormatManager().getWavFormat();

            if (wav == nullptr)
                return {};

            auto out = std::make_unique<juce::FileOutputStream> (file);

            if (out->failedToOpen())
                return {};

            std::unique_ptr<juce::AudioFormatWriter> writer (wav->createWriterFor (out.get(), sampleRate, numChannels, bitsPerSample, metadata, 0));

            if (writer != nullptr)
                out.release();

            return writer;
        }

        bool convertToWav (Engine& engine, juce::AudioFormatReader& reader, const juce::File& destination)
        {
            auto writer = createWavWriter (engine, destination, reader.sampleRate, reader.numChannels,
                                           juce::jmax (16, (int) reader.bitsPerSample), {});

            return writer != nullptr && writer->writeFromAudioReader (reader, 0, reader.lengthInSamples);
        }
    } // namespace

    bool AudioFileUtils::reverse (Engine& engine, const juce::File& source, const juce::File& destination,
                                  std::atomic<float>& progress, juce::ThreadPoolJob* job, bool allowWavIntermediate)
    {
        auto reader = createReader (engine, source);

        if (reader == nullptr)
            return false;

        auto* format = engine.getAudioFileFormatManager().getReadFormatManager().findFormatForFileExtension (source.getFileExtension());

        // Walking backwards through compressed data would seek for every block, so it is decoded first.
        if (allowWavIntermediate && format != nullptr && format->isCompressed())
        {
            juce::TemporaryFile intermediate (source.withFileExtension (".wav"), juce::TemporaryFile::useHiddenFile);
            const auto ok = convertToWav (engine, *reader, intermediate.getFile())
                            && reverse (engine, intermediate.getFile(), destination, progress, job, false);
            reader.reset();
            return ok;
        }

        auto metadata = reader->metadataValues;

        if (metadata["MetaDataSource"] == "AIFF")
            metadata.clear();

        auto writer = createWavWriter (engine, destination, reader->sampleRate, reader->numChannels,
                                       juce::jmax (16, (int) reader->bitsPerSample), metadata);

        if (writer == nullptr)
            return false;

        const auto length = reader->lengthInSamples;
        const auto numChannels = (int) reader->numChannels;
        constexpr juce::int64 blockSize = 65536;
        juce::AudioBuffer<float> buffer (numChannels, (int) blockSize);
        juce::int64 end = length;

        while (end > 0)
        {
            const auto start = juce::jmax ((juce::int64) 0, end - blockSize);
            const auto numFrames = (int) (end - start);

            buffer.setSize (numChannels, numFrames, false, false, true);
            reader->read (&buffer, 0, numFrames, start, true, true);
            buffer.reverse (0, numFrames);

            if (! writer->writeFromAudioSampleBuffer (buffer, 0, numFrames))
                return false;

            end = start;
            progress = length > 0 ? juce::jlimit (0.0f, 1.0f, (float) (length - end) / (float) length) : 1.0f;

            if (job != nullptr && job->shouldExit())
                return false;
        }

        return length > 0;
    }

    std::unique_ptr<juce::AudioFormatReader> AudioFileUtils::createReaderAndFormat (Engine& engine, const juce::File& file,
                                                                                     juce::AudioFormat*& format)
    {
        format = nullptr;
        auto& formats = engine.getAudioFileFormatManager().getReadFormatManager();

        for (auto* f : formats)
        {
            if (! f->canHandleFile (file))
                continue;

            auto in = std::make_unique<juce::FileInputStream> (file);

            if (! in->openedOk())
                continue;

            if (std::unique_ptr<juce::AudioFormatReader> reader { f->createReaderFor (in.release(), true) })
            {
                format = f;
                return reader;
            }
        }

        return {};
    }
} // namespace ostrel::engine
