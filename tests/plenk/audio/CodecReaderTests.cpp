#include "AudioTestFiles.h"

#include <plenk/audio/plenk_FLACAudioFileFormat.h>
#include <plenk/audio/plenk_MP3AudioFileFormat.h>
#include <plenk/audio/plenk_OggAudioFileFormat.h>
#include <plenk/json/plenk_JSON.h>

#include <zephlan_test_support/TemporaryFolder.h>

#include <gtest/gtest.h>

#include <map>

using namespace plenk::audio;
namespace buffer = plenk::buffer;
using namespace plenk::test::audio;

namespace
{
    constexpr uint32_t sourceFrames = 30000;
    constexpr double sourceRate = 44100;

    const Signal& stereoSource()
    {
        static const auto signal = makeSignal (2, sourceFrames, sourceRate);
        return signal;
    }

    /** The files of each format, made once for all the tests. */
    const std::string& fileOf (const std::string& kind)
    {
        static std::map<std::string, std::string> files;
        static zephlan::test::TemporaryFolder folder;

        auto& file = files[kind];

        if (file.empty())
        {
            if (kind == "WAV")
                file = makeWav (wavProperties (2, sourceRate, BitDepth::int24), stereoSource());
            else if (kind == "FLAC")
                file = makeFLAC (stereoSource(), static_cast<uint32_t> (sourceRate));
            else if (kind == "Ogg-Vorbis")
                file = makeOgg (stereoSource(), static_cast<long> (sourceRate));
            else if (kind == "MP3")
                file = makeMP3 (stereoSource(), sourceRate, folder.getFolder());
        }

        return file;
    }

    std::unique_ptr<AudioFileReader> openThroughList (const std::string& bytes)
    {
        AudioFileFormatList list;
        list.addDefaultFormats();
        return list.createReader (streamOf (bytes));
    }

    /** Signal-to-noise ratio of b against a, in decibels. */
    double snr (const Signal& a, const Signal& b)
    {
        double signal = 0, noise = 0;

        for (size_t c = 0; c < a.size(); ++c)
        {
            for (size_t i = 0; i < std::min (a[c].size(), b[c].size()); ++i)
            {
                signal += a[c][i] * a[c][i];
                noise += (a[c][i] - b[c][i]) * (a[c][i] - b[c][i]);
            }
        }

        return 10.0 * std::log10 (signal / std::max (noise, 1e-30));
    }

    std::vector<float> readChannel (AudioFileReader& reader, uint64_t start, uint32_t numFrames, uint32_t channel, bool* ok = nullptr)
    {
        buffer::ChannelBuffer<float> buffer (reader.getProperties().numChannels, numFrames);
        const bool result = reader.readFrames (start, buffer.getView());

        if (ok != nullptr)
            *ok = result;

        return std::vector<float> (buffer.getChannel (channel), buffer.getChannel (channel) + numFrames);
    }
} // namespace

//==============================================================================
class EveryReader : public ::testing::TestWithParam<std::string>
{
};

TEST_P (EveryReader, KeepsTheReadFramesContract)
{
    const auto& bytes = fileOf (GetParam());
    ASSERT_FALSE (bytes.empty()) << "could not make the " << GetParam() << " file (is lame installed?)";

    auto reader = openThroughList (bytes);
    ASSERT_NE (reader, nullptr);
    const auto& p = reader->getProperties();
    EXPECT_EQ (p.formatName, GetParam());
    EXPECT_EQ (p.numChannels, 2u);
    EXPECT_EQ (p.sampleRate, sourceRate);
    ASSERT_GT (p.numFrames, 20000u);
    const auto numFrames = static_cast<uint32_t> (p.numFrames);

    bool forwardsOK = false, backwardsOK = false;
    const auto forwards = readInPieces (*reader, 1000, false, &forwardsOK);
    const auto backwards = readInPieces (*reader, 777, true, &backwardsOK);
    EXPECT_TRUE (forwardsOK);
    EXPECT_TRUE (backwardsOK);
    EXPECT_EQ (maxDifference (forwards, backwards), 0.0f) << "forwards and backwards differ";

    // Arbitrary places, in both precisions (which may round differently).
    for (uint64_t start : { 12345u, 3u, numFrames - 5000, 0u, 7000u })
    {
        buffer::ChannelBuffer<double> doubles (2, 999);
        ASSERT_TRUE (reader->readFrames (start, doubles.getView()));

        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < 999; ++i)
                ASSERT_NEAR (doubles.getChannel (c)[i], forwards[c][start + i], 1e-6) << start << " " << i;
    }

    // A view with the wrong channel count is left alone.
    buffer::ChannelBuffer<float> mono (1, 10);
    std::fill_n (mono.getChannel (0), 10, 7.0f);
    EXPECT_FALSE (reader->readFrames (0, mono.getView()));
    EXPECT_EQ (mono.getChannel (0)[3], 7.0f);

    // No frames asked: true.
    buffer::ChannelBuffer<float> none (2, 0);
    EXPECT_TRUE (reader->readFrames (0, none.getView()));

    // From the end on, everything is cleared.
    buffer::ChannelBuffer<float> after (2, 50);
    std::fill_n (after.getChannel (1), 50, 7.0f);
    EXPECT_TRUE (reader->readFrames (numFrames, after.getView()));
    EXPECT_EQ (after.getChannel (1)[0], 0.0f);
    EXPECT_EQ (after.getChannel (1)[49], 0.0f);

    // Across the end: the frames before it are delivered, the rest cleared.
    buffer::ChannelBuffer<float> across (2, 60);
    std::fill_n (across.getChannel (0), 60, 7.0f);
    EXPECT_TRUE (reader->readFrames (numFrames - 20, across.getView()));
    EXPECT_EQ (std::vector<float> (across.getChannel (0), across.getChannel (0) + 20),
               std::vector<float> (forwards[0].end() - 20, forwards[0].end()));
    EXPECT_EQ (std::vector<float> (across.getChannel (0) + 20, across.getChannel (0) + 60), std::vector<float> (40, 0.0f));

    // What comes out resembles what went in.
    EXPECT_GT (snr (stereoSource(), forwards), GetParam() == "MP3" ? 10.0 : 20.0);
}

INSTANTIATE_TEST_SUITE_P (Formats, EveryReader, ::testing::Values ("WAV", "FLAC", "Ogg-Vorbis", "MP3"), [] (const auto& info)
                          { return info.param == "Ogg-Vorbis" ? std::string ("Ogg") : info.param; });

//==============================================================================
TEST (FLACReader, DeliversTheEncodedSamplesExactly)
{
    const auto signal = makeSignal (2, 5000, 48000);

    for (uint32_t bits : { 16u, 24u, 20u })
    {
        auto reader = FLACAudioFileFormat().createReader (streamOf (makeFLAC (signal, 48000, { bits, 1024, true })));
        ASSERT_NE (reader, nullptr) << bits;
        const auto& p = reader->getProperties();
        EXPECT_EQ (p.formatName, "FLAC");
        EXPECT_EQ (p.numFrames, 5000u);
        EXPECT_EQ (p.sampleRate, 48000.0);
        EXPECT_EQ (p.bitDepth, bits == 16 ? BitDepth::int16 : bits == 24 ? BitDepth::int24
                                                                         : BitDepth::none);

        const auto quantised = quantise (signal, bits);
        const auto scale = 1.0 / static_cast<double> ((1 << (bits - 1)) - 1);
        buffer::ChannelBuffer<double> all (2, 5000);
        ASSERT_TRUE (reader->readFrames (0, all.getView()));

        for (uint32_t i = 0; i < 5000; ++i)
            for (uint32_t c = 0; c < 2; ++c)
                ASSERT_EQ (all.getChannel (c)[i], quantised[i * 2 + c] * scale) << bits << " " << i;

        // A read that starts inside a block gives the samples from that frame on.
        buffer::ChannelBuffer<double> middle (2, 10);
        ASSERT_TRUE (reader->readFrames (2 * 1024 + 300, middle.getView()));
        EXPECT_EQ (middle.getChannel (1)[0], all.getChannel (1)[2 * 1024 + 300]);
        EXPECT_EQ (middle.getChannel (1)[9], all.getChannel (1)[2 * 1024 + 309]);
    }
}

TEST (FLACReader, CountsTheFramesWhenTheLengthIsNotStored)
{
    const auto signal = makeSignal (1, 4321, 44100);
    auto stored = FLACAudioFileFormat().createReader (streamOf (makeFLAC (signal, 44100, { 16, 512, true })));
    auto counted = FLACAudioFileFormat().createReader (streamOf (makeFLAC (signal, 44100, { 16, 512, false })));
    ASSERT_NE (stored, nullptr);
    ASSERT_NE (counted, nullptr);
    EXPECT_EQ (counted->getProperties().numFrames, 4321u);
    EXPECT_EQ (readChannel (*counted, 0, 4321, 0), readChannel (*stored, 0, 4321, 0));
    EXPECT_EQ (readChannel (*counted, 4000, 321, 0), readChannel (*stored, 4000, 321, 0));
}

TEST (FLACReader, ADecoderErrorFailsEveryLaterRead)
{
    auto bytes = makeFLAC (makeSignal (2, 20000, 44100), 44100, { 16, 1024, true });
    ASSERT_GT (bytes.size(), 10000u);

    // Damage a frame in the middle: its checksum no longer matches.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16; ++i)
        bytes[i] = static_cast<char> (bytes[i] ^ 0x5a);

    auto reader = FLACAudioFileFormat().createReader (streamOf (bytes));
    ASSERT_NE (reader, nullptr) << "the damage lies past the metadata";

    bool ok = true;
    readInPieces (*reader, 1024, false, &ok);
    EXPECT_FALSE (ok);

    bool laterOK = true;
    readChannel (*reader, 0, 100, 0, &laterOK);
    EXPECT_FALSE (laterOK);

    // Content that isn't FLAC is refused.
    EXPECT_EQ (FLACAudioFileFormat().createReader (streamOf (fileOf ("WAV"))), nullptr);
    EXPECT_EQ (FLACAudioFileFormat().createReader (streamOf (bytes.substr (0, 20))), nullptr);
}

//==============================================================================
TEST (OggReader, MapsTheKnownCommentsToUpperCaseMembers)
{
    const auto signal = makeSignal (1, 3000, 22050);
    const std::vector<std::string> comments { "title=Lower Case", "TITLE=second", "ARTIST=", "artist=Later", "Album=An Album", "tracknumber=7", "OTHER=ignored", "TITLEX=no" };

    auto reader = OggAudioFileFormat().createReader (streamOf (makeOgg (signal, 22050, comments)));
    ASSERT_NE (reader, nullptr);
    const auto& p = reader->getProperties();
    EXPECT_EQ (p.formatName, "Ogg-Vorbis");
    EXPECT_EQ (p.bitDepth, BitDepth::int16);
    EXPECT_EQ (p.numFrames, 3000u);
    EXPECT_EQ (p.numChannels, 1u);
    EXPECT_EQ (p.sampleRate, 22050.0);
    ASSERT_TRUE (p.metadata.isObject());
    EXPECT_EQ (p.metadata.getObjectClassName(), "");
    EXPECT_EQ (plenk::json::toString (p.metadata), R"({"TITLE": "Lower Case", "ALBUM": "An Album", "TRACKNUMBER": "7"})");

    auto plain = OggAudioFileFormat().createReader (streamOf (makeOgg (signal, 22050, { "OTHER=x" })));
    ASSERT_NE (plain, nullptr);
    EXPECT_TRUE (plain->getProperties().metadata.isVoid());

    // The last frames of the file are delivered.
    const auto last = readChannel (*reader, 2900, 150, 0);
    float loudest = 0;

    for (size_t i = 0; i < 100; ++i)
        loudest = std::max (loudest, std::abs (last[i]));

    EXPECT_GT (loudest, 0.2f);
    EXPECT_EQ (std::vector<float> (last.begin() + 100, last.end()), std::vector<float> (50, 0.0f));

    EXPECT_EQ (OggAudioFileFormat().createReader (streamOf (fileOf ("FLAC"))), nullptr);
}

TEST (MP3Reader, ReportsSixteenBitsAndAtMostTwoChannels)
{
    zephlan::test::TemporaryFolder folder;
    const auto mono = makeMP3 (makeSignal (1, 20000, 44100), 44100, folder.getFolder());
    ASSERT_FALSE (mono.empty()) << "could not run lame";

    auto reader = MP3AudioFileFormat().createReader (streamOf (mono));
    ASSERT_NE (reader, nullptr);
    const auto& p = reader->getProperties();
    EXPECT_EQ (p.formatName, "MP3");
    EXPECT_EQ (p.bitDepth, BitDepth::int16);
    EXPECT_EQ (p.numChannels, 1u);
    EXPECT_EQ (p.sampleRate, 44100.0);
    // The decoder's own count: the encoder's delay and padding are taken off.
    EXPECT_NEAR (static_cast<double> (p.numFrames), 20000.0, 1152.0);

    auto stereo = MP3AudioFileFormat().createReader (streamOf (fileOf ("MP3")));
    ASSERT_NE (stereo, nullptr);
    EXPECT_EQ (stereo->getProperties().numChannels, 2u);

    for (auto* other : { "WAV", "FLAC", "Ogg-Vorbis" })
        EXPECT_EQ (MP3AudioFileFormat().createReader (streamOf (fileOf (other))), nullptr) << other;

    EXPECT_EQ (MP3AudioFileFormat().createReader (streamOf (std::string (3000, 'q'))), nullptr);
}
