#include "AudioTestFiles.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plenk::audio;
namespace buffer = plenk::buffer;
using namespace plenk::test::audio;

namespace
{
    std::unique_ptr<AudioFileReader> openWav (const std::string& bytes)
    {
        return WAVAudioFileFormat().createReader (streamOf (bytes));
    }

    /** A writer over a string stream; the stream's text is the file. */
    struct WriterOnString
    {
        explicit WriterOnString (AudioFileProperties p)
        {
            writer = WAVAudioFileFormat().createWriter (stream, std::move (p));
        }

        std::string bytes() const { return stream->str(); }

        template <typename Sample>
        bool append (std::vector<std::vector<Sample>> channels)
        {
            std::vector<Sample*> pointers;

            for (auto& c : channels)
                pointers.push_back (c.data());

            const auto numFrames = channels.empty() ? 0u : static_cast<uint32_t> (channels[0].size());
            const buffer::ChannelArrayView<Sample> view { { pointers.data(), 0 }, { static_cast<uint32_t> (channels.size()), numFrames } };
            return writer->appendFrames (view);
        }

        std::shared_ptr<std::ostringstream> stream = std::make_shared<std::ostringstream> (std::ios::out | std::ios::binary);
        std::unique_ptr<AudioFileWriter> writer;
    };

    /** The samples a 16-bit mono file of these values reads back as. */
    template <typename Sample>
    std::vector<Sample> readAll (AudioFileReader& reader)
    {
        const auto& p = reader.getProperties();
        buffer::ChannelBuffer<Sample> buffer (p.numChannels, static_cast<uint32_t> (p.numFrames));
        EXPECT_TRUE (reader.readFrames (0, buffer.getView()));
        std::vector<Sample> interleaved;

        for (uint32_t i = 0; i < buffer.getNumFrames(); ++i)
            for (uint32_t c = 0; c < buffer.getNumChannels(); ++c)
                interleaved.push_back (buffer.getChannel (c)[i]);

        return interleaved;
    }

    std::string monoFile (uint16_t tag, uint16_t bits, const std::string& samples)
    {
        return riff (Bytes().chunk ("fmt ", fmtBody (tag, 1, 44100, static_cast<uint16_t> (bits / 8), bits)).chunk ("data", samples).s);
    }
} // namespace

//==============================================================================
TEST (WAVWriter, WritesTheExtensibleHeaderWithJunkSpace)
{
    auto p = wavProperties (2, 44100, BitDepth::int24);
    p.speakerPositions = { SpeakerPosition::frontLeft, SpeakerPosition::frontRight, SpeakerPosition::lowFrequency, static_cast<SpeakerPosition> (99) };
    WriterOnString w (p);
    ASSERT_NE (w.writer, nullptr);
    const auto s = w.bytes();

    ASSERT_EQ (s.size(), 104u);
    EXPECT_EQ (s.substr (0, 4), "RIFF");
    EXPECT_EQ (numberAt<uint32_t> (s, 4), 96u);
    EXPECT_EQ (s.substr (8, 8), "WAVEJUNK");
    EXPECT_EQ (numberAt<uint32_t> (s, 16), 28u);
    EXPECT_EQ (s.substr (20, 28), std::string (28, '\0'));
    EXPECT_EQ (s.substr (48, 4), "fmt ");
    EXPECT_EQ (numberAt<uint32_t> (s, 52), 40u);
    EXPECT_EQ (numberAt<uint16_t> (s, 56), 0xfffeu);
    EXPECT_EQ (numberAt<uint16_t> (s, 58), 2u);
    EXPECT_EQ (numberAt<uint32_t> (s, 60), 44100u);
    EXPECT_EQ (numberAt<uint32_t> (s, 64), 264600u);
    EXPECT_EQ (numberAt<uint16_t> (s, 68), 6u);
    EXPECT_EQ (numberAt<uint16_t> (s, 70), 24u);
    EXPECT_EQ (numberAt<uint16_t> (s, 72), 22u);
    EXPECT_EQ (numberAt<uint16_t> (s, 74), 24u);
    EXPECT_EQ (numberAt<uint32_t> (s, 76), 0b1011u);
    EXPECT_EQ (s.substr (80, 16), pcmGUID);
    EXPECT_EQ (s.substr (96, 4), "data");
    EXPECT_EQ (numberAt<uint32_t> (s, 100), 0u);

    WriterOnString f (wavProperties (1, 48000.4, BitDepth::float64));
    const auto fs = f.bytes();
    EXPECT_EQ (numberAt<uint32_t> (fs, 60), 48000u);
    EXPECT_EQ (numberAt<uint16_t> (fs, 70), 64u);
    EXPECT_EQ (numberAt<uint16_t> (fs, 74), 64u);
    EXPECT_EQ (fs.substr (80, 16), floatGUID);
}

TEST (WAVWriter, RefusesPropertiesItCannotWrite)
{
    auto noDepth = wavProperties (2, 44100, BitDepth::none);
    auto noChannels = wavProperties (0, 44100, BitDepth::int16);
    auto tooManyChannels = wavProperties (70000, 44100, BitDepth::int8);
    auto frameTooWide = wavProperties (40000, 44100, BitDepth::int16);
    auto badRate = wavProperties (1, -1, BitDepth::int16);

    for (auto* p : { &noDepth, &noChannels, &tooManyChannels, &frameTooWide, &badRate })
        EXPECT_EQ (WriterOnString (*p).writer, nullptr);

    EXPECT_EQ (WAVAudioFileFormat().createWriter (nullptr, wavProperties (1, 44100, BitDepth::int16)), nullptr);

    auto failed = std::make_shared<std::ostringstream>();
    failed->setstate (std::ios::badbit);
    EXPECT_EQ (WAVAudioFileFormat().createWriter (failed, wavProperties (1, 44100, BitDepth::int16)), nullptr);
}

TEST (WAVWriter, FlushPadsOddDataAndCountsThePadInTheRiffSize)
{
    WriterOnString w (wavProperties (1, 44100, BitDepth::int24));
    ASSERT_TRUE (w.append<float> ({ { 0.5f, -0.5f, 1.0f } }));
    EXPECT_FALSE (w.append<float> ({ { 0.0f }, { 0.0f } })) << "wrong channel count";
    ASSERT_TRUE (w.writer->flush());

    const auto s = w.bytes();
    ASSERT_EQ (s.size(), 96u + 8 + 9 + 1);
    EXPECT_EQ (numberAt<uint32_t> (s, 4), 106u);
    EXPECT_EQ (numberAt<uint32_t> (s, 100), 9u);
    EXPECT_EQ (s.back(), '\0');
    EXPECT_EQ (w.writer->getProperties().numFrames, 3u);

    // Frames appended later overwrite the pad byte.
    ASSERT_TRUE (w.append<float> ({ { 1.0f } }));
    ASSERT_TRUE (w.writer->flush());
    const auto s2 = w.bytes();
    EXPECT_EQ (s2.size(), 96u + 8 + 12);
    EXPECT_EQ (numberAt<uint32_t> (s2, 100), 12u);
    EXPECT_EQ (numberAt<uint32_t> (s2, 4), 108u);
    EXPECT_EQ (s2.substr (113, 3), std::string ("\xff\xff\x7f", 3));
}

TEST (WAVWriter, FlushLeavesTheHeaderAloneWhileTheCountIsUnchanged)
{
    WriterOnString w (wavProperties (1, 44100, BitDepth::int16));
    ASSERT_TRUE (w.append<float> ({ { 0.25f } }));
    ASSERT_TRUE (w.writer->flush());

    // Scribble on the header: an unchanged count must not rewrite it.
    w.stream->seekp (0);
    w.stream->write ("XXXX", 4);
    w.stream->seekp (0, std::ios::end);
    EXPECT_TRUE (w.writer->flush());
    EXPECT_EQ (w.bytes().substr (0, 4), "XXXX");

    ASSERT_TRUE (w.append<float> ({ { 0.25f } }));
    EXPECT_TRUE (w.writer->flush());
    EXPECT_EQ (w.bytes().substr (0, 4), "RIFF");

    // The destructor finishes the file.
    ASSERT_TRUE (w.append<float> ({ { 0.25f, 0.25f } }));
    w.writer.reset();
    EXPECT_EQ (numberAt<uint32_t> (w.bytes(), 100), 8u);
}

TEST (WAVWriter, ConvertsWithTruncationAndClamps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        BitDepth depth;
        float input;
        int64_t stored;
    };

    const Case cases[] = {
        { BitDepth::int16, 1.0f, 32767 },
        { BitDepth::int16, -1.0f, -32767 },
        { BitDepth::int16, -1.5f, -32768 },
        { BitDepth::int16, 0.99999f, 32766 },
        { BitDepth::int16, -0.99999f, -32766 },
        { BitDepth::int16, nan, 0 },
        { BitDepth::int16, inf, 32767 },
        { BitDepth::int16, -inf, -32768 },
        { BitDepth::int8, 1.0f, 255 },
        { BitDepth::int8, 0.0f, 128 },
        { BitDepth::int8, -1.0f, 1 },
        { BitDepth::int8, -2.0f, 0 },
        { BitDepth::int24, 1.0f, 8388607 },
        { BitDepth::int24, -1.0f, -8388607 },
        { BitDepth::int24, 3.0f, 8388607 },
        { BitDepth::int24, -3.0f, -8388608 },
        { BitDepth::int32, 1.0f, 2147483647 },
        // In single precision the scale 2147483647 rounds to 2^31, so -1 reaches the clamp.
        { BitDepth::int32, -1.0f, -2147483648ll },
        { BitDepth::int32, 0.5f, 1073741824 },
    };

    for (auto& c : cases)
    {
        WriterOnString w (wavProperties (1, 44100, c.depth));
        ASSERT_TRUE (w.append<float> ({ { c.input } }));
        const auto s = w.bytes();
        int64_t stored = 0;

        switch (c.depth)
        {
            case BitDepth::int8:
                stored = static_cast<uint8_t> (s[104]);
                break;
            case BitDepth::int16:
                stored = numberAt<int16_t> (s, 104);
                break;
            case BitDepth::int24:
                stored = static_cast<int32_t> (numberAt<uint32_t> (s + std::string (1, '\0'), 104) << 8) >> 8;
                break;
            default:
                stored = numberAt<int32_t> (s, 104);
                break;
        }

        EXPECT_EQ (stored, c.stored) << static_cast<int> (c.depth) << " " << c.input;
    }

    // Double sources are scaled in double precision.
    WriterOnString d (wavProperties (1, 44100, BitDepth::int32));
    ASSERT_TRUE (d.append<double> ({ { -1.0, 1.0, 0.3 } }));
    EXPECT_EQ (numberAt<int32_t> (d.bytes(), 104), -2147483647);
    EXPECT_EQ (numberAt<int32_t> (d.bytes(), 108), 2147483647);
    EXPECT_EQ (numberAt<int32_t> (d.bytes(), 112), static_cast<int32_t> (0.3 * 2147483647.0));

    WriterOnString f (wavProperties (1, 44100, BitDepth::float32));
    ASSERT_TRUE (f.append<double> ({ { 0.1 } }));
    float stored;
    std::memcpy (&stored, f.bytes().data() + 104, 4);
    EXPECT_EQ (stored, 0.1f);
}

TEST (WAVWriter, SwitchesToRF64ExactlyAtTheRiffLimit)
{
    // One 8-bit channel: the RIFF size is 96 + data length + pad.
    auto p = wavProperties (1, 44100, BitDepth::int8);

    p.numFrames = 0x100000000ull - 98;
    const auto below = WriterOnString (p).bytes();
    EXPECT_EQ (below.substr (0, 4), "RIFF");
    EXPECT_EQ (numberAt<uint32_t> (below, 4), 0xfffffffeu);
    EXPECT_EQ (below.substr (12, 4), "JUNK");
    EXPECT_EQ (numberAt<uint32_t> (below, 100), 0xffffffffu - 97);

    // An odd length whose pad byte brings the size to 2^32.
    p.numFrames = 0x100000000ull - 97;
    const auto atLimit = WriterOnString (p).bytes();
    EXPECT_EQ (atLimit.substr (0, 4), "RF64");
    EXPECT_EQ (numberAt<uint32_t> (atLimit, 4), 0xffffffffu);
    EXPECT_EQ (atLimit.substr (12, 4), "ds64");
    EXPECT_EQ (numberAt<uint32_t> (atLimit, 16), 28u);
    EXPECT_EQ (numberAt<uint64_t> (atLimit, 20), 0x100000000ull);
    EXPECT_EQ (numberAt<uint64_t> (atLimit, 28), 0x100000000ull - 97);
    EXPECT_EQ (atLimit.substr (36, 12), std::string (12, '\0'));
    EXPECT_EQ (atLimit.substr (48, 4), "fmt ");
    EXPECT_EQ (numberAt<uint32_t> (atLimit, 100), 0xffffffffu);

    // Growing past the limit rewrites the same header space as RF64.
    p.numFrames = 0x100000000ull - 98;
    WriterOnString w (p);
    ASSERT_TRUE (w.append<float> ({ { 0.5f, -0.5f } }));
    ASSERT_TRUE (w.writer->flush());
    const auto grown = w.bytes();
    ASSERT_EQ (grown.size(), 106u);
    EXPECT_EQ (grown.substr (0, 4), "RF64");
    EXPECT_EQ (grown.substr (12, 4), "ds64");
    EXPECT_EQ (numberAt<uint64_t> (grown, 20), 0x100000000ull);
    EXPECT_EQ (numberAt<uint64_t> (grown, 28), 0x100000000ull - 96);
    EXPECT_EQ (numberAt<uint32_t> (grown, 100), 0xffffffffu);

    // The reader takes the length from ds64; frames beyond the real end of this
    // short stream fail without an exception, and readable frames still read.
    auto reader = openWav (grown);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getProperties().numFrames, 0x100000000ull - 96);
    buffer::ChannelBuffer<float> far (1, 10);
    EXPECT_FALSE (reader->readFrames (100, far.getView()));
    buffer::ChannelBuffer<float> near (1, 2);
    ASSERT_TRUE (reader->readFrames (0, near.getView()));
    EXPECT_NEAR (near.getChannel (0)[0], 0.5f, 0.01f);
    EXPECT_NEAR (near.getChannel (0)[1], -0.5f, 0.01f);
}

//==============================================================================
TEST (WAVReader, ReadsEveryDepthBackInBothPrecisions)
{
    const auto signal = makeSignal (3, 1000, 48000, 0.9f);

    struct Case
    {
        BitDepth depth;
        double tolerance;
    };

    const Case cases[] = {
        { BitDepth::int8, 1.0 / 127 },
        { BitDepth::int16, 1.0 / 32767 },
        { BitDepth::int24, 1.0 / 8388607 },
        { BitDepth::int32, 1e-6 },
        { BitDepth::float32, 0 },
        { BitDepth::float64, 0 },
    };

    for (auto& c : cases)
    {
        auto reader = openWav (makeWav (wavProperties (3, 48000, c.depth), signal));
        ASSERT_NE (reader, nullptr);
        const auto& p = reader->getProperties();
        EXPECT_EQ (p.formatName, "WAV");
        EXPECT_EQ (p.bitDepth, c.depth);
        EXPECT_EQ (p.numChannels, 3u);
        EXPECT_EQ (p.numFrames, 1000u);
        EXPECT_EQ (p.sampleRate, 48000.0);
        EXPECT_TRUE (p.metadata.isVoid());

        const auto asFloat = readAll<float> (*reader);
        const auto asDouble = readAll<double> (*reader);

        for (uint32_t i = 0; i < 1000; ++i)
        {
            for (uint32_t ch = 0; ch < 3; ++ch)
            {
                ASSERT_NEAR (asFloat[i * 3 + ch], signal[ch][i], c.tolerance + 1e-7) << static_cast<int> (c.depth) << " " << i;
                ASSERT_NEAR (asDouble[i * 3 + ch], signal[ch][i], c.tolerance + 1e-7) << static_cast<int> (c.depth) << " " << i;
            }
        }
    }
}

TEST (WAVReader, ScalesIntegersByTheirLargestPositiveValue)
{
    const auto int16File = monoFile (1, 16, Bytes().u16 (0x8000).u16 (0x7fff).s);
    auto r16 = openWav (int16File);
    ASSERT_NE (r16, nullptr);
    EXPECT_EQ (readAll<double> (*r16), (std::vector<double> { -32768.0 * (1.0 / 32767.0), 32767.0 * (1.0 / 32767.0) }));
    EXPECT_EQ (readAll<float> (*r16)[0], -32768.0f * (1.0f / 32767.0f));

    auto r8 = openWav (monoFile (1, 8, Bytes().u8 (0).u8 (128).u8 (255).u8 (0).s));
    ASSERT_NE (r8, nullptr);
    EXPECT_EQ (readAll<double> (*r8), (std::vector<double> { -128.0 * (1.0 / 127.0), 0.0, 127.0 * (1.0 / 127.0), -128.0 * (1.0 / 127.0) }));

    auto r24 = openWav (monoFile (1, 24, Bytes().u8 (0).u8 (0).u8 (0x80).u8 (0xff).u8 (0xff).u8 (0x7f).s));
    ASSERT_NE (r24, nullptr);
    EXPECT_EQ (readAll<double> (*r24), (std::vector<double> { -8388608.0 * (1.0 / 8388607.0), 8388607.0 * (1.0 / 8388607.0) }));

    auto r32 = openWav (monoFile (1, 32, Bytes().u32 (0x80000000u).u32 (0x7fffffff).s));
    ASSERT_NE (r32, nullptr);
    EXPECT_EQ (readAll<double> (*r32), (std::vector<double> { -2147483648.0 * (1.0 / 2147483647.0), 2147483647.0 * (1.0 / 2147483647.0) }));
}

TEST (WAVReader, WalksChunksWithClampingAndStopsAtSizeZero)
{
    const auto fmt = Bytes().chunk ("fmt ", fmtBody (1, 1, 44100, 2, 16)).s;
    const auto samples = Bytes().u16 (1000).u16 (2000).u16 (3000).s;

    struct Case
    {
        const char* name;
        std::string file;
        uint64_t frames;
    };

    const Case cases[] = {
        { "plain", riff (fmt + Bytes().chunk ("data", samples).s), 3 },
        { "JUNK and an odd chunk before the data", riff (fmt + Bytes().chunk ("JUNK", "abc").chunk ("data", samples).s), 3 },
        { "data size 0", riff (fmt + Bytes().chunk ("data", "").s), 0 },
        { "size 0 hides later chunks", riff (fmt + Bytes().chunk ("abcd", "").chunk ("data", samples).s), 0 },
        { "data before fmt", riff (Bytes().chunk ("data", samples).s + fmt), 0 },
        { "data cut short", riff (fmt + Bytes().text ("data").u32 (1000).s + samples), 3 },
        { "odd data cut short", riff (fmt + Bytes().text ("data").u32 (1000).s + samples + "x"), 3 },
        { "RIFF size too large", riff (fmt + Bytes().chunk ("data", samples).s, 100000), 3 },
        { "RIFF size ends before the data", riff (fmt + Bytes().chunk ("data", samples).s, 4 + 24), 0 },
        { "no fmt", riff (Bytes().chunk ("data", samples).s), 0 },
    };

    for (auto& c : cases)
    {
        auto reader = openWav (c.file);
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->getProperties().numFrames, c.frames) << c.name;

        if (c.frames == 3)
        {
            EXPECT_EQ (readAll<float> (*reader), (std::vector<float> { 1000.0f * (1.0f / 32767), 2000.0f * (1.0f / 32767), 3000.0f * (1.0f / 32767) })) << c.name;
        }
    }

    EXPECT_EQ (openWav (riff (Bytes().chunk ("data", samples).s))->getProperties().sampleRate, 0.0);
}

TEST (WAVReader, ReadsExtensibleFiles)
{
    // 24 valid bits in 32-bit containers: the first three bytes of each are used.
    const auto data24in32 = Bytes().u32 (0xaa7fffffu).u32 (0x55800000u).s;
    auto r = openWav (riff (Bytes().chunk ("fmt ", extensibleFmtBody (1, 96000, 4, 32, 24, 0x4, pcmGUID)).chunk ("data", data24in32).s));
    ASSERT_NE (r, nullptr);
    EXPECT_EQ (r->getProperties().bitDepth, BitDepth::int24);
    EXPECT_EQ (r->getProperties().numFrames, 2u);
    EXPECT_EQ (r->getProperties().speakerPositions, std::vector<SpeakerPosition> { SpeakerPosition::frontCentre });
    EXPECT_EQ (readAll<double> (*r), (std::vector<double> { 8388607.0 * (1.0 / 8388607.0), -8388608.0 * (1.0 / 8388607.0) }));

    auto ambisonic = openWav (riff (Bytes().chunk ("fmt ", extensibleFmtBody (4, 48000, 8, 16, 16, 0, ambisonicGUID)).chunk ("data", std::string (16, '\0')).s));
    ASSERT_NE (ambisonic, nullptr);
    EXPECT_EQ (ambisonic->getProperties().bitDepth, BitDepth::int16);
    EXPECT_EQ (ambisonic->getProperties().numChannels, 4u);
    EXPECT_TRUE (ambisonic->getProperties().speakerPositions.empty());

    auto floats = openWav (riff (Bytes().chunk ("fmt ", extensibleFmtBody (2, 48000, 8, 32, 32, 0x80000 | 0x20000 | 0x3, floatGUID)).chunk ("data", std::string (16, '\0')).s));
    ASSERT_NE (floats, nullptr);
    EXPECT_EQ (floats->getProperties().bitDepth, BitDepth::float32);
    EXPECT_EQ (floats->getProperties().speakerPositions,
               (std::vector<SpeakerPosition> { SpeakerPosition::frontLeft, SpeakerPosition::frontRight, SpeakerPosition::topBackRight }));

    // The writer's own files read back with their speakers.
    auto p = wavProperties (2, 44100, BitDepth::int16);
    p.speakerPositions = { SpeakerPosition::sideLeft, SpeakerPosition::sideRight };
    auto written = openWav (makeWav (p, makeSignal (2, 10, 44100)));
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getProperties().speakerPositions, p.speakerPositions);
}

TEST (WAVReader, TakesFramesAtTheBlockAlignment)
{
    // A block alignment of 0 is worked out from the channels and bits.
    auto computed = openWav (riff (Bytes().chunk ("fmt ", fmtBody (1, 2, 44100, 0, 16)).chunk ("data", Bytes().u16 (100).u16 (200).u16 (300).u16 (400).s).s));
    ASSERT_NE (computed, nullptr);
    EXPECT_EQ (computed->getProperties().numFrames, 2u);
    EXPECT_EQ (readAll<float> (*computed), (std::vector<float> { 100.0f * (1.0f / 32767), 200.0f * (1.0f / 32767), 300.0f * (1.0f / 32767), 400.0f * (1.0f / 32767) }));

    // Frames padded beyond their samples are stepped over by the alignment.
    auto padded = openWav (riff (Bytes().chunk ("fmt ", fmtBody (1, 1, 44100, 4, 16)).chunk ("data", Bytes().u16 (100).u16 (0xeeee).u16 (200).u16 (0xeeee).s).s));
    ASSERT_NE (padded, nullptr);
    EXPECT_EQ (padded->getProperties().numFrames, 2u);
    EXPECT_EQ (readAll<float> (*padded), (std::vector<float> { 100.0f * (1.0f / 32767), 200.0f * (1.0f / 32767) }));

    // Frames wider than the usual read buffer: 600 channels of 32 bits.
    constexpr uint32_t numChannels = 600, numFrames = 5;
    Bytes data;

    for (uint32_t i = 0; i < numFrames; ++i)
        for (uint32_t c = 0; c < numChannels; ++c)
            data.u32 (c * 1000 + i);

    auto wide = openWav (riff (Bytes().chunk ("fmt ", fmtBody (1, numChannels, 44100, numChannels * 4, 32)).chunk ("data", data.s).s));
    ASSERT_NE (wide, nullptr);
    EXPECT_EQ (wide->getProperties().numFrames, numFrames);
    buffer::ChannelBuffer<double> out (numChannels, numFrames);
    ASSERT_TRUE (wide->readFrames (0, out.getView()));

    for (uint32_t c = 0; c < numChannels; ++c)
        for (uint32_t i = 0; i < numFrames; ++i)
            ASSERT_EQ (out.getChannel (c)[i], (c * 1000.0 + i) * (1.0 / 2147483647.0)) << c << " " << i;
}

TEST (WAVReader, RefusesMalformedAndUnsupportedFiles)
{
    const auto data = Bytes().chunk ("data", std::string (8, '\0')).s;

    struct Case
    {
        const char* name;
        std::string file;
    };

    const Case cases[] = {
        { "not RIFF", "RIFX" + riff (data).substr (4) },
        { "too short", "RIF" },
        { "no WAVE", Bytes().text ("RIFF").u32 (100).text ("WAVX").s + data },
        { "Ogg Vorbis tag", riff (Bytes().chunk ("fmt ", fmtBody (0x6750, 1, 44100, 2, 16)).s + data) },
        { "compressed tag", riff (Bytes().chunk ("fmt ", fmtBody (2, 1, 44100, 2, 16)).s + data) },
        { "PCM of 20 bits", riff (Bytes().chunk ("fmt ", fmtBody (1, 1, 44100, 3, 20)).s + data) },
        { "float of 24 bits", riff (Bytes().chunk ("fmt ", fmtBody (3, 1, 44100, 3, 24)).s + data) },
        { "no channels", riff (Bytes().chunk ("fmt ", fmtBody (1, 0, 44100, 2, 16)).s + data) },
        { "bits of 12", riff (Bytes().chunk ("fmt ", fmtBody (1, 1, 44100, 2, 12)).s + data) },
        { "alignment below the samples", riff (Bytes().chunk ("fmt ", fmtBody (1, 2, 44100, 2, 16)).s + data) },
        { "fmt too short", riff (Bytes().chunk ("fmt ", fmtBody (1, 1, 44100, 2, 16).substr (0, 14)).s + data) },
        { "extensible too short", riff (Bytes().chunk ("fmt ", extensibleFmtBody (1, 44100, 2, 16, 16, 0, pcmGUID).substr (0, 38)).s + data) },
        { "extension too short", riff (Bytes().chunk ("fmt ", extensibleFmtBody (1, 44100, 2, 16, 16, 0, pcmGUID, 20)).s + data) },
        { "unknown sub-format", riff (Bytes().chunk ("fmt ", extensibleFmtBody (1, 44100, 2, 16, 16, 0, std::string (16, 'g'))).s + data) },
        { "valid bits wider than the container", riff (Bytes().chunk ("fmt ", extensibleFmtBody (1, 44100, 3, 24, 32, 0, pcmGUID)).s + data) },
        { "RF64 without ds64", Bytes().text ("RF64").u32 (0xffffffff).text ("WAVE").s + data },
        { "RF64 with a short ds64", Bytes().text ("RF64").u32 (0xffffffff).text ("WAVE").chunk ("ds64", std::string (20, '\0')).s + data },
        { "header cut short", riff (Bytes().chunk ("fmt ", fmtBody (1, 1, 44100, 2, 16)).s).substr (0, 30) },
    };

    for (auto& c : cases)
        EXPECT_EQ (openWav (c.file), nullptr) << c.name;
}

TEST (WAVReader, ReadsRF64AndFindsChunksAfterItsData)
{
    const auto samples = Bytes().u16 (1000).u16 (2000).u16 (3000).s;
    const auto body = Bytes()
                          .text ("WAVE")
                          .chunk ("ds64", Bytes().u64 (0).u64 (6).u64 (3).u32 (0).s)
                          .chunk ("fmt ", fmtBody (1, 1, 44100, 2, 16))
                          .chunk ("data", samples, 0xffffffff)
                          .chunk ("Kxvn", "after")
                          .s;
    // The ds64 RIFF size counts everything after the RF64 size field.
    auto file = Bytes().text ("RF64").u32 (0xffffffff).s + body;
    const auto riffSize = static_cast<uint64_t> (body.size());
    file.replace (20, 8, Bytes().u64 (riffSize).s);

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getProperties().numFrames, 3u);
    EXPECT_EQ (readAll<float> (*reader), (std::vector<float> { 1000.0f * (1.0f / 32767), 2000.0f * (1.0f / 32767), 3000.0f * (1.0f / 32767) }));
    ASSERT_TRUE (reader->getProperties().metadata.isArray());
    EXPECT_EQ (reader->getProperties().metadata[0]["content"].readAsString(), "after");
}
