#pragma once

// Audio files made on the spot for the tests and benchmarks of the audio formats:
// WAV through the library's own writer, FLAC and Ogg Vorbis through the encoders of
// libFLAC and libvorbisenc, MP3 through the lame command-line encoder.

#include <plenk/audio/plenk_AudioFileFormat.h>
#include <plenk/audio/plenk_WAVAudioFileFormat.h>

#include <FLAC/stream_encoder.h>
#include <vorbis/vorbisenc.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace plenk::test::audio
{
    using plenk::audio::AudioFileProperties;
    using plenk::audio::BitDepth;

    /** Samples of each channel, in the range -1 … +1. */
    using Signal = std::vector<std::vector<float>>;

    /** A sine on each channel (frequencies differ per channel) plus a little noise. */
    inline Signal makeSignal (uint32_t numChannels, uint32_t numFrames, double sampleRate, float gain = 0.5f, uint32_t seed = 1)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-0.01f, 0.01f);
        Signal signal (numChannels, std::vector<float> (numFrames));

        for (uint32_t c = 0; c < numChannels; ++c)
        {
            const auto frequency = 220.0 * (c + 1) + 3.0;

            for (uint32_t i = 0; i < numFrames; ++i)
                signal[c][i] = gain * static_cast<float> (std::sin (2.0 * M_PI * frequency * i / sampleRate)) + noise (random);
        }

        return signal;
    }

    /** A view of a signal's channels. */
    struct SignalView
    {
        explicit SignalView (Signal& s)
        {
            for (auto& channel : s)
                pointers.push_back (channel.data());

            view = { { pointers.data(), 0 }, { static_cast<uint32_t> (s.size()), s.empty() ? 0u : static_cast<uint32_t> (s[0].size()) } };
        }

        std::vector<float*> pointers;
        plenk::audio::FloatView view;
    };

    inline std::shared_ptr<std::istream> streamOf (const std::string& bytes)
    {
        return std::make_shared<std::istringstream> (bytes, std::ios::in | std::ios::binary);
    }

    inline AudioFileProperties wavProperties (uint32_t numChannels, double sampleRate, BitDepth depth)
    {
        AudioFileProperties p;
        p.numChannels = numChannels;
        p.sampleRate = sampleRate;
        p.bitDepth = depth;
        return p;
    }

    /** A whole WAV file written by the library's writer; empty when it fails. */
    inline std::string makeWav (AudioFileProperties properties, Signal signal)
    {
        auto out = std::make_shared<std::ostringstream> (std::ios::out | std::ios::binary);

        {
            plenk::audio::WAVAudioFileFormat format;
            auto writer = format.createWriter (out, std::move (properties));

            if (writer == nullptr)
                return {};

            SignalView view (signal);

            if (! writer->appendFrames (view.view) || ! writer->flush())
                return {};
        }

        return out->str();
    }

    /** The integer samples a FLAC encoder gets for a signal at the given bit count. */
    inline std::vector<int32_t> quantise (const Signal& signal, uint32_t bits)
    {
        const auto numChannels = signal.size();
        const auto numFrames = signal.empty() ? 0 : signal[0].size();
        const auto scale = static_cast<double> ((int64_t (1) << (bits - 1)) - 1);
        std::vector<int32_t> interleaved (numChannels * numFrames);

        for (size_t i = 0; i < numFrames; ++i)
            for (size_t c = 0; c < numChannels; ++c)
                interleaved[i * numChannels + c] = static_cast<int32_t> (std::lround (signal[c][i] * scale));

        return interleaved;
    }

    struct FLACOptions
    {
        uint32_t bitsPerSample = 16;
        uint32_t blockSize = 1152;
        bool storeLength = true; // false leaves a total sample count of 0 in STREAMINFO
    };

    /** A FLAC file encoded by libFLAC; empty when encoding fails. */
    inline std::string makeFLAC (const Signal& signal, uint32_t sampleRate, FLACOptions options = {})
    {
        const auto numChannels = static_cast<uint32_t> (signal.size());
        const auto numFrames = signal.empty() ? 0u : static_cast<uint32_t> (signal[0].size());
        std::string output;

        auto* encoder = FLAC__stream_encoder_new();
        FLAC__stream_encoder_set_channels (encoder, numChannels);
        FLAC__stream_encoder_set_bits_per_sample (encoder, options.bitsPerSample);
        FLAC__stream_encoder_set_sample_rate (encoder, sampleRate);
        FLAC__stream_encoder_set_blocksize (encoder, options.blockSize);
        FLAC__stream_encoder_set_compression_level (encoder, 5);
        FLAC__stream_encoder_set_streamable_subset (encoder, false);
        FLAC__stream_encoder_set_total_samples_estimate (encoder, options.storeLength ? numFrames : 0);

        auto write = [] (const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t, void* client)
        {
            static_cast<std::string*> (client)->append (reinterpret_cast<const char*> (buffer), bytes);
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        };

        bool ok = FLAC__stream_encoder_init_stream (encoder, write, nullptr, nullptr, nullptr, &output) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;

        if (ok)
        {
            const auto samples = quantise (signal, options.bitsPerSample);
            ok = FLAC__stream_encoder_process_interleaved (encoder, samples.data(), numFrames);
            ok = FLAC__stream_encoder_finish (encoder) && ok;
        }

        FLAC__stream_encoder_delete (encoder);
        return ok ? output : std::string();
    }

    /** An Ogg Vorbis file encoded by libvorbisenc with the given "KEY=value" comments. */
    inline std::string makeOgg (const Signal& signal, long sampleRate, const std::vector<std::string>& comments = {})
    {
        const auto numChannels = static_cast<int> (signal.size());
        const auto numFrames = signal.empty() ? 0 : static_cast<long> (signal[0].size());
        std::string output;

        vorbis_info info;
        vorbis_info_init (&info);

        if (vorbis_encode_init_vbr (&info, numChannels, sampleRate, 0.5f) != 0)
        {
            vorbis_info_clear (&info);
            return {};
        }

        vorbis_comment comment;
        vorbis_comment_init (&comment);

        for (auto& c : comments)
            vorbis_comment_add (&comment, c.c_str());

        vorbis_dsp_state dsp;
        vorbis_block block;
        ogg_stream_state stream;
        vorbis_analysis_init (&dsp, &info);
        vorbis_block_init (&dsp, &block);
        ogg_stream_init (&stream, 1234);

        ogg_page page;
        ogg_packet header, commentHeader, codeHeader, packet;

        auto appendPage = [&output] (const ogg_page& p)
        {
            output.append (reinterpret_cast<const char*> (p.header), static_cast<size_t> (p.header_len));
            output.append (reinterpret_cast<const char*> (p.body), static_cast<size_t> (p.body_len));
        };

        vorbis_analysis_headerout (&dsp, &comment, &header, &commentHeader, &codeHeader);
        ogg_stream_packetin (&stream, &header);
        ogg_stream_packetin (&stream, &commentHeader);
        ogg_stream_packetin (&stream, &codeHeader);

        while (ogg_stream_flush (&stream, &page) != 0)
            appendPage (page);

        auto drain = [&]
        {
            while (vorbis_analysis_blockout (&dsp, &block) == 1)
            {
                vorbis_analysis (&block, nullptr);
                vorbis_bitrate_addblock (&block);

                while (vorbis_bitrate_flushpacket (&dsp, &packet) != 0)
                {
                    ogg_stream_packetin (&stream, &packet);

                    while (ogg_stream_pageout (&stream, &page) != 0)
                        appendPage (page);
                }
            }
        };

        for (long done = 0; done < numFrames;)
        {
            const auto n = std::min (4096L, numFrames - done);
            auto** buffer = vorbis_analysis_buffer (&dsp, static_cast<int> (n));

            for (int c = 0; c < numChannels; ++c)
                std::memcpy (buffer[c], signal[static_cast<size_t> (c)].data() + done, static_cast<size_t> (n) * sizeof (float));

            vorbis_analysis_wrote (&dsp, static_cast<int> (n));
            drain();
            done += n;
        }

        vorbis_analysis_wrote (&dsp, 0);
        drain();

        while (ogg_stream_flush (&stream, &page) != 0)
            appendPage (page);

        ogg_stream_clear (&stream);
        vorbis_block_clear (&block);
        vorbis_dsp_clear (&dsp);
        vorbis_comment_clear (&comment);
        vorbis_info_clear (&info);
        return output;
    }

    /** The lame encoder, or an empty path when it is not installed. */
    inline juce::String findLame()
    {
        for (auto* path : { "/usr/bin/lame", "/usr/local/bin/lame" })
            if (juce::File (path).existsAsFile())
                return path;

        return {};
    }

    /** An MP3 file made by lame from a 16-bit WAV file of the signal, written in the
        given folder; empty when the encoder is missing or fails.
    */
    inline std::string makeMP3 (const Signal& signal, double sampleRate, const juce::File& folder)
    {
        const auto lame = findLame();

        if (lame.isEmpty())
            return {};

        const auto wav = makeWav (wavProperties (static_cast<uint32_t> (signal.size()), sampleRate, BitDepth::int16), signal);
        const auto wavFile = folder.getNonexistentChildFile ("source", ".wav");
        const auto mp3File = folder.getNonexistentChildFile ("encoded", ".mp3");

        if (! wavFile.replaceWithData (wav.data(), wav.size()))
            return {};

        juce::ChildProcess process;
        const juce::StringArray args { lame, "--quiet", "-b", "128", wavFile.getFullPathName(), mp3File.getFullPathName() };

        if (! process.start (args, 0) || ! process.waitForProcessToFinish (60000) || process.getExitCode() != 0)
            return {};

        juce::MemoryBlock data;

        if (! mp3File.loadFileAsData (data))
            return {};

        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    //==============================================================================
    /** The frames a reader delivers, read in pieces of the given size, forwards from
        frame 0 or backwards from the end.
    */
    inline Signal readInPieces (plenk::audio::AudioFileReader& reader, uint32_t pieceSize, bool backwards, bool* allSucceeded = nullptr)
    {
        const auto numChannels = reader.getProperties().numChannels;
        const auto numFrames = static_cast<uint32_t> (reader.getProperties().numFrames);
        Signal result (numChannels, std::vector<float> (numFrames));
        SignalView all (result);
        bool ok = true;

        for (uint32_t done = 0; done < numFrames; done += pieceSize)
        {
            const auto n = std::min (pieceSize, numFrames - done);
            const auto start = backwards ? numFrames - done - n : done;
            ok = reader.readFrames (start, all.view.getFrameRange (start, n)) && ok;
        }

        if (allSucceeded != nullptr)
            *allSucceeded = ok;

        return result;
    }

    /** The largest difference between two signals of the same shape. */
    inline float maxDifference (const Signal& a, const Signal& b, uint32_t numFrames = ~0u)
    {
        float worst = 0;

        for (size_t c = 0; c < std::min (a.size(), b.size()); ++c)
            for (size_t i = 0; i < std::min ({ a[c].size(), b[c].size(), static_cast<size_t> (numFrames) }); ++i)
                worst = std::max (worst, std::abs (a[c][i] - b[c][i]));

        return worst;
    }
} // namespace plenk::test::audio
