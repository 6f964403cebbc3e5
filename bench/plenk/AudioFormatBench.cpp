// Reading each audio format, forwards from the start and backwards from the end
// in pieces of 4096 frames, in MB/s of decoded 32-bit float samples.

#include "../../tests/plenk/audio/AudioTestFiles.h"

#include <plenk/audio/plenk_AudioFileFormat.h>

#include <benchmark/benchmark.h>

#include <map>

using namespace plenk::audio;
using namespace plenk::test::audio;
namespace buffer = plenk::buffer;

namespace
{
    constexpr uint32_t numFrames = 441000; // ten seconds of stereo at 44.1 kHz
    constexpr double sampleRate = 44100;
    constexpr uint32_t pieceSize = 4096;

    /** The file of each kind, made once; empty when it can't be made. */
    const std::string& fileOf (const std::string& kind)
    {
        static std::map<std::string, std::string> files;
        static const auto signal = makeSignal (2, numFrames, sampleRate);

        auto& file = files[kind];

        if (file.empty())
        {
            if (kind == "WAV int16")
                file = makeWav (wavProperties (2, sampleRate, BitDepth::int16), signal);
            else if (kind == "WAV int24")
                file = makeWav (wavProperties (2, sampleRate, BitDepth::int24), signal);
            else if (kind == "WAV float32")
                file = makeWav (wavProperties (2, sampleRate, BitDepth::float32), signal);
            else if (kind == "FLAC")
                file = makeFLAC (signal, static_cast<uint32_t> (sampleRate));
            else if (kind == "Ogg Vorbis")
                file = makeOgg (signal, static_cast<long> (sampleRate));
            else if (kind == "MP3")
            {
                const auto folder = juce::File::createTempFile ("audio-bench");
                folder.createDirectory();
                file = makeMP3 (signal, sampleRate, folder);
                folder.deleteRecursively();
            }
        }

        return file;
    }

    void readFile (benchmark::State& state, const std::string& kind, bool backwards)
    {
        const auto& bytes = fileOf (kind);

        if (bytes.empty())
        {
            state.SkipWithError (("could not make the " + kind + " file").c_str());
            return;
        }

        AudioFileFormatList list;
        list.addDefaultFormats();
        auto reader = list.createReader (streamOf (bytes));

        if (reader == nullptr)
        {
            state.SkipWithError ("no reader");
            return;
        }

        const auto length = static_cast<uint32_t> (reader->getProperties().numFrames);
        const auto numChannels = reader->getProperties().numChannels;
        buffer::ChannelBuffer<float> piece (numChannels, pieceSize);

        for (auto _ : state)
        {
            for (uint32_t done = 0; done < length; done += pieceSize)
            {
                const auto n = std::min (pieceSize, length - done);
                const auto start = backwards ? length - done - n : done;

                if (! reader->readFrames (start, piece.getView().getFrameRange (0, n)))
                {
                    state.SkipWithError ("read failed");
                    return;
                }
            }

            benchmark::DoNotOptimize (piece.getChannel (0)[0]);
        }

        state.SetBytesProcessed (static_cast<int64_t> (state.iterations()) * length * numChannels * static_cast<int64_t> (sizeof (float)));
    }

    void registerAll()
    {
        for (auto* kind : { "WAV int16", "WAV int24", "WAV float32", "FLAC", "Ogg Vorbis", "MP3" })
        {
            for (bool backwards : { false, true })
            {
                const auto name = std::string ("read/") + kind + (backwards ? "/backwards" : "/forwards");
                benchmark::RegisterBenchmark (name.c_str(), [kind, backwards] (benchmark::State& state)
                                              { readFile (state, kind, backwards); })
                    ->Unit (benchmark::kMillisecond);
            }
        }
    }

    const bool registered = (registerAll(), true);
} // namespace
