#include "AudioTestFiles.h"

#include <plenk/audio/plenk_FLACAudioFileFormat.h>
#include <plenk/audio/plenk_MP3AudioFileFormat.h>
#include <plenk/audio/plenk_OggAudioFileFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using namespace plenk::audio;
using namespace plenk::test::audio;

namespace
{
    /** A reader whose properties the test sets; it fills frames with their index. */
    class FakeReader : public AudioFileReader
    {
    public:
        explicit FakeReader (AudioFileProperties p, bool failReads = false)
            : properties (std::move (p))
            , fail (failReads)
        {
        }

        const AudioFileProperties& getProperties() const override { return properties; }
        bool readFrames (uint64_t start, const DoubleView& d) override { return fill (start, d); }
        bool readFrames (uint64_t start, const FloatView& d) override { return fill (start, d); }

    private:
        AudioFileProperties properties;
        bool fail;

        template <typename View>
        bool fill (uint64_t start, const View& d)
        {
            if (fail)
                return false;

            for (uint32_t c = 0; c < d.getNumChannels(); ++c)
                for (uint32_t i = 0; i < d.getNumFrames(); ++i)
                    d.getChannel (c)[i] = static_cast<typename View::Sample> ((start + i) % 1000) / 1000;

            return true;
        }
    };

    AudioFileProperties fakeProperties (double rate, uint64_t frames, uint32_t channels)
    {
        AudioFileProperties p;
        p.sampleRate = rate;
        p.numFrames = frames;
        p.numChannels = channels;
        return p;
    }

    /** A format that accepts streams starting with its tag, after reading some bytes. */
    class TaggedFormat : public AudioFileFormat
    {
    public:
        TaggedFormat (std::string formatTag, std::vector<std::streamoff>& positionsSeen, bool throwWhenProbing = false)
            : tag (std::move (formatTag))
            , seen (positionsSeen)
            , throws (throwWhenProbing)
        {
        }

        std::string getFileSuffixes() override { return tag; }
        uint32_t getMaximumNumChannels() override { return 2; }
        std::vector<double> getSupportedSampleRates() override { return {}; }
        std::vector<BitDepth> getSupportedBitDepths() override { return {}; }
        std::vector<std::string> getQualityLevels() override { return {}; }
        bool supportsWriting() override { return false; }

        std::unique_ptr<AudioFileReader> createReader (std::shared_ptr<std::istream> stream) override
        {
            seen.push_back (stream->tellg());

            if (throws)
                throw std::runtime_error ("probe failed");

            std::string start (tag.size(), '\0');
            stream->read (start.data(), static_cast<std::streamsize> (start.size()));

            if (start != tag)
                return {};

            auto p = fakeProperties (44100, 1, 1);
            p.formatName = tag;
            return std::make_unique<FakeReader> (p);
        }

        std::unique_ptr<AudioFileWriter> createWriter (std::shared_ptr<std::ostream>, AudioFileProperties) override { return {}; }

    private:
        std::string tag;
        std::vector<std::streamoff>& seen;
        bool throws;
    };

    std::string runtimeErrorOf (const std::function<void()>& f)
    {
        try
        {
            f();
        }
        catch (const std::runtime_error& e)
        {
            return e.what();
        }

        return "(no error)";
    }
} // namespace

//==============================================================================
TEST (AudioFileFormatList, DefaultFormatsComeInTheirOrderWithTheirCapabilities)
{
    AudioFileFormatList list;
    list.addDefaultFormats();

    ASSERT_EQ (list.getFormats().size(), 4u);
    auto& ogg = *list.getFormats()[0];
    auto& mp3 = *list.getFormats()[1];
    auto& flac = *list.getFormats()[2];
    auto& wav = *list.getFormats()[3];

    EXPECT_EQ (ogg.getFileSuffixes(), "ogg");
    EXPECT_EQ (mp3.getFileSuffixes(), "mp3");
    EXPECT_EQ (flac.getFileSuffixes(), "flac");
    EXPECT_EQ (wav.getFileSuffixes(), "wav bwf");

    EXPECT_EQ (wav.getMaximumNumChannels(), 65535u);
    EXPECT_EQ (flac.getMaximumNumChannels(), 256u);
    EXPECT_EQ (ogg.getMaximumNumChannels(), 256u);
    EXPECT_EQ (mp3.getMaximumNumChannels(), 2u);

    EXPECT_EQ (wav.getSupportedSampleRates().size(), 14u);
    EXPECT_EQ (wav.getSupportedSampleRates().back(), 384000.0);
    const auto flacRates = flac.getSupportedSampleRates();
    EXPECT_NE (std::find (flacRates.begin(), flacRates.end(), 24000.0), flacRates.end());
    EXPECT_EQ (std::find (flacRates.begin(), flacRates.end(), 96000.0), flacRates.end());
    EXPECT_EQ (ogg.getSupportedSampleRates().size(), 12u);
    EXPECT_TRUE (mp3.getSupportedSampleRates().empty());

    EXPECT_EQ (wav.getSupportedBitDepths().size(), 6u);
    EXPECT_EQ (flac.getSupportedBitDepths(), (std::vector<BitDepth> { BitDepth::int16, BitDepth::int24 }));
    EXPECT_EQ (mp3.getSupportedBitDepths(), std::vector<BitDepth> { BitDepth::int16 });

    EXPECT_EQ (flac.getQualityLevels().front(), "0 (Fastest)");
    EXPECT_EQ (flac.getQualityLevels().back(), "8 (Smallest)");
    EXPECT_EQ (flac.getQualityLevels().size(), 9u);
    EXPECT_EQ (ogg.getQualityLevels().size(), 11u);
    EXPECT_EQ (ogg.getQualityLevels().back(), "10");
    EXPECT_TRUE (wav.getQualityLevels().empty());

    EXPECT_TRUE (wav.supportsWriting());

    for (auto* readOnly : { &ogg, &mp3, &flac })
    {
        EXPECT_FALSE (readOnly->supportsWriting());
        EXPECT_EQ (readOnly->createWriter (std::make_shared<std::ostringstream>(), {}), nullptr);
    }
}

TEST (AudioFileFormatList, EachFormatRefusesNullAndFailedStreams)
{
    AudioFileFormatList list;
    list.addDefaultFormats();
    const auto wav = makeWav (wavProperties (1, 44100, BitDepth::int16), makeSignal (1, 100, 44100));

    for (auto& format : list.getFormats())
    {
        EXPECT_EQ (format->createReader (nullptr), nullptr);

        auto failed = streamOf (wav);
        failed->setstate (std::ios::failbit);
        EXPECT_EQ (format->createReader (failed), nullptr);
    }

    EXPECT_EQ (list.createReader (nullptr), nullptr);
}

TEST (AudioFileFormatList, TriesFormatsInOrderFromTheSamePosition)
{
    std::vector<std::streamoff> seen;
    AudioFileFormatList list;
    list.addFormat (std::make_unique<TaggedFormat> ("AAAA", seen));
    list.addFormat (std::make_unique<TaggedFormat> ("xxBB", seen));
    list.addFormat (std::make_unique<TaggedFormat> ("xx", seen));

    auto stream = streamOf ("..xxBB rest");
    stream->seekg (2);

    auto reader = list.createReader (stream);
    ASSERT_NE (reader, nullptr);
    // "xx" would accept the stream too, but comes later.
    EXPECT_EQ (reader->getProperties().formatName, "xxBB");
    EXPECT_EQ (seen, (std::vector<std::streamoff> { 2, 2 }));
}

TEST (AudioFileFormatList, RefusalByEveryFormatOrAnExceptionGivesNull)
{
    std::vector<std::streamoff> seen;

    AudioFileFormatList none;
    none.addFormat (std::make_unique<TaggedFormat> ("AAAA", seen));
    EXPECT_EQ (none.createReader (streamOf ("BBBB")), nullptr);

    seen.clear();
    AudioFileFormatList throwing;
    throwing.addFormat (std::make_unique<TaggedFormat> ("AAAA", seen, true));
    throwing.addFormat (std::make_unique<TaggedFormat> ("AAAA", seen));
    EXPECT_EQ (throwing.createReader (streamOf ("AAAA")), nullptr);
    EXPECT_EQ (seen.size(), 1u) << "the search ends at the first exception";
}

TEST (AudioFileFormatList, DefaultListPicksEachFormatByContent)
{
    AudioFileFormatList list;
    list.addDefaultFormats();

    const auto signal = makeSignal (2, 20000, 44100);
    const std::pair<std::string, std::string> files[] = {
        { "WAV", makeWav (wavProperties (2, 44100, BitDepth::int16), signal) },
        { "FLAC", makeFLAC (signal, 44100) },
        { "Ogg-Vorbis", makeOgg (signal, 44100) },
    };

    for (auto& [name, bytes] : files)
    {
        ASSERT_FALSE (bytes.empty()) << name;
        auto reader = list.createReader (streamOf (bytes));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->getProperties().formatName, name);
    }

    // A FLAC file may start with an ID3 tag; the MP3 reader, tried first, must leave it.
    const auto id3Tag = std::string ("ID3\x03\x00\x00\x00\x00\x00\x10", 10) + std::string (16, '\0');
    auto tagged = list.createReader (streamOf (id3Tag + makeFLAC (signal, 44100)));
    ASSERT_NE (tagged, nullptr);
    EXPECT_EQ (tagged->getProperties().formatName, "FLAC");

    // Loud noise holds many byte pairs that look like MPEG frame headers; it must
    // still reach the WAV reader and not be taken for MP3.
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        Signal noise (2, std::vector<float> (20000));
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> anything (-1.0f, 1.0f);

        for (auto& channel : noise)
            for (auto& sample : channel)
                sample = anything (random);

        auto noiseReader = list.createReader (streamOf (makeWav (wavProperties (2, 44100, BitDepth::int16), noise)));
        ASSERT_NE (noiseReader, nullptr) << seed;
        EXPECT_EQ (noiseReader->getProperties().formatName, "WAV") << seed;
    }

    EXPECT_EQ (list.createReader (streamOf (std::string (5000, 'x'))), nullptr);
    EXPECT_EQ (list.createReader (streamOf ("")), nullptr);
}

//==============================================================================
TEST (LoadFileContent, ChecksLimitsInOrderWithTheirTexts)
{
    struct Case
    {
        double rate;
        uint64_t frames;
        uint32_t channels;
        double target;
        const char* error;
    };

    const Case cases[] = {
        { 0, 10, 1, 0, "Cannot open file" },
        { -44100, 10, 1, 0, "Cannot open file" },
        { 0, 4800001, 17, 0, "Cannot open file" },
        { 44100, 4800001, 1, 0, "File is too long" },
        { 44100, 4800001, 17, 0, "File is too long" },
        { 44100, 10, 17, 0, "File contains too many channels" },
        { 48000, 10, 1, 3072001, "Resampling ratio is out-of-range" },
        { 48000, 10, 1, 749.9, "Resampling ratio is out-of-range" },
        { 44100, 3000000, 1, 96000, "File too long" },
    };

    for (auto& c : cases)
    {
        FakeReader reader (fakeProperties (c.rate, c.frames, c.channels));
        EXPECT_EQ (runtimeErrorOf ([&]
                                   { loadFileContent (reader, c.target); }),
                   c.error)
            << c.rate << " " << c.frames << " " << c.channels << " " << c.target;
    }

    FakeReader failing (fakeProperties (44100, 10, 1), true);
    EXPECT_EQ (runtimeErrorOf ([&]
                               { loadFileContent (failing, 0); }),
               "Failed to read from file");
}

TEST (LoadFileContent, LoadsAtTheLimitsAndResamplesOnlyWhenAsked)
{
    {
        FakeReader reader (fakeProperties (44100, 4800000, 1));
        auto data = loadFileContent (reader, 0);
        EXPECT_EQ (data.frames.getNumFrames(), 4800000u);
        EXPECT_EQ (data.frames.getChannel (0)[1234], 0.234f);
    }

    {
        FakeReader reader (fakeProperties (44100, 100, 16));
        EXPECT_EQ (loadFileContent (reader, 0).frames.getNumChannels(), 16u);
    }

    {
        FakeReader reader (fakeProperties (44100, 0, 2));
        auto data = loadFileContent (reader, 48000);
        EXPECT_EQ (data.frames.getNumFrames(), 0u);
        EXPECT_EQ (data.sampleRate, 0.0);
    }

    struct Case
    {
        double target;
        uint32_t expectedFrames;
        double expectedRate;
    };

    const Case cases[] = {
        { 0, 1000, 48000 },
        { -5, 1000, 48000 },
        { 48000.9, 1000, 48000 },
        { 47999.1, 1000, 48000 },
        { 48020, 1000, 48000 },      // 1000.4 frames round back to 1000: the file's rate stays
        { 3072000, 64000, 3072000 }, // a ratio of exactly 64
        { 750, 16, 750 },            // and of exactly 1/64 (15.625 + 0.5 → 16)
        { 96000, 2000, 96000 },
    };

    for (auto& c : cases)
    {
        FakeReader reader (fakeProperties (48000, 1000, 2));
        auto data = loadFileContent (reader, c.target);
        EXPECT_EQ (data.frames.getNumFrames(), c.expectedFrames) << c.target;
        EXPECT_EQ (data.frames.getNumChannels(), 2u);
        EXPECT_EQ (data.sampleRate, c.expectedRate) << c.target;
    }
}

TEST (LoadFileContent, ReadsARealFileThroughTheList)
{
    const auto signal = makeSignal (2, 4410, 44100);
    AudioFileFormatList list;
    list.addDefaultFormats();
    auto reader = list.createReader (streamOf (makeWav (wavProperties (2, 44100, BitDepth::float32), signal)));
    ASSERT_NE (reader, nullptr);

    auto same = loadFileContent (*reader, 0);
    ASSERT_EQ (same.frames.getNumFrames(), 4410u);
    EXPECT_EQ (same.frames.getChannel (1)[77], signal[1][77]);

    auto resampled = loadFileContent (*reader, 48000);
    EXPECT_EQ (resampled.frames.getNumFrames(), 4800u);
    EXPECT_EQ (resampled.sampleRate, 48000.0);
}

//==============================================================================
namespace
{
    std::vector<float> resampled (const std::vector<float>& source, uint32_t destinationFrames)
    {
        std::vector<float> in (source), out (destinationFrames, 99.0f);
        float* inPointer = in.data();
        float* outPointer = out.data();
        resampleBuffer ({ { &inPointer, 0 }, { 1, static_cast<uint32_t> (in.size()) } }, { { &outPointer, 0 }, { 1, destinationFrames } });
        return out;
    }

    std::vector<float> sine (uint32_t frames, double cyclesPerFrame)
    {
        std::vector<float> s (frames);

        for (uint32_t i = 0; i < frames; ++i)
            s[i] = static_cast<float> (std::sin (2.0 * M_PI * cyclesPerFrame * i));

        return s;
    }

    float rms (const std::vector<float>& s, size_t from, size_t to)
    {
        double sum = 0;

        for (size_t i = from; i < to; ++i)
            sum += s[i] * s[i];

        return static_cast<float> (std::sqrt (sum / static_cast<double> (to - from)));
    }
} // namespace

TEST (ResampleBuffer, EqualLengthsCopyAndUpsamplingFollowsTheKernel)
{
    const auto source = sine (50, 0.01);
    EXPECT_EQ (resampled (source, 50), source);

    // An impulse upsampled by 2: the even outputs land on source samples, the odd
    // ones halfway between, weighted by the windowed sinc at ±0.5.
    std::vector<float> impulse (11, 0.0f);
    impulse[5] = 1.0f;
    const auto out = resampled (impulse, 22);
    const float halfway = std::sin (3.1415927f * 0.5f) / (3.1415927f * 0.5f) * (0.5f + 0.5f * std::cos (0.1f * 3.1415927f * 0.5f));

    EXPECT_FLOAT_EQ (out[10], 1.0f);
    EXPECT_NEAR (out[8], 0.0f, 1e-6f);
    EXPECT_NEAR (out[12], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ (out[9], halfway);
    EXPECT_FLOAT_EQ (out[11], halfway);

    // A slow sine keeps its shape when upsampled (away from the ends).
    const auto slow = sine (400, 0.01);
    const auto up = resampled (slow, 1000);
    const auto expected = sine (1000, 0.004);

    for (size_t i = 100; i < 900; ++i)
        ASSERT_NEAR (up[i], expected[i], 0.01f) << i;
}

TEST (ResampleBuffer, DownsamplingFiltersOutWhatTheNewRateCannotHold)
{
    // Halving the rate: 0.05 cycles per frame survives, 0.4 lies above the new
    // Nyquist frequency and is removed.
    const auto low = resampled (sine (4000, 0.05), 2000);
    const auto high = resampled (sine (4000, 0.4), 2000);

    EXPECT_NEAR (rms (low, 200, 1800), std::sqrt (0.5f), 0.02f);
    EXPECT_LT (rms (high, 200, 1800), 0.01f);

    const auto lowExpected = sine (2000, 0.1);

    for (size_t i = 200; i < 1800; ++i)
        ASSERT_NEAR (low[i], lowExpected[i], 0.02f) << i;

    // Nothing happens without destination frames or channels.
    std::vector<float> in (10, 1.0f);
    float* p = in.data();
    resampleBuffer ({ { &p, 0 }, { 1, 10 } }, { { &p, 0 }, { 1, 0 } });
    resampleBuffer ({ { &p, 0 }, { 0, 10 } }, { { &p, 0 }, { 0, 5 } });
    EXPECT_EQ (in, std::vector<float> (10, 1.0f));
}
