#include <gtest/gtest.h>
#include <ostrel_engine/audio_files/ostrel_FloatAudioFormat.h>
#include <zephlan_test_support/TemporaryFolder.h>

using namespace ostrel::engine;

namespace
{
    using FloatAudioFormatTests = zephlan::test::TemporaryFolderFixture;

    /** A header in either layout, followed by the samples in the byte order it names. */
    juce::MemoryBlock makeFile (const char* magic, int dataOffset, int rate, juce::int64 length, int channels, bool bigEndian, const std::vector<float>& interleaved)
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt (dataOffset);
        out.writeInt (rate);

        if (juce::String (magic) == "KXVF")
            out.writeInt ((int) length);
        else
            out.writeInt64 (length);

        out.writeShort ((short) channels);
        out.writeShort (bigEndian ? 1 : 0);

        while ((int) out.getPosition() < dataOffset)
            out.writeByte (0);

        for (auto v : interleaved)
        {
            if (bigEndian)
                out.writeFloatBigEndian (v);
            else
                out.writeFloat (v);
        }

        return out.getMemoryBlock();
    }

    std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::MemoryBlock& data)
    {
        FloatAudioFormat format;
        return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (new juce::MemoryInputStream (data, true), true));
    }

    juce::AudioBuffer<float> readAll (juce::AudioFormatReader& r, int start, int frames, int channels)
    {
        juce::AudioBuffer<float> b (channels, frames);
        b.clear();
        EXPECT_TRUE (r.read (b.getArrayOfWritePointers(), channels, start, frames));
        return b;
    }
} // namespace

TEST_F (FloatAudioFormatTests, WritesAHeaderAndInterleavedFloats)
{
    const auto file = temp.file ("take.freeze");
    FloatAudioFormat format;

    {
        auto out = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out.release(), 44100.0, 2, 16, {}, 3));
        ASSERT_NE (writer, nullptr);
        EXPECT_TRUE (writer->isFloatingPoint());
        EXPECT_EQ (writer->getBitsPerSample(), 32);

        const float left[] = { 1.0f, 0.5f, 1.0e-9f }, right[] = { -1.0f, 1.0e-40f, 0.25f };
        const float* channels[] = { left, right, nullptr };
        EXPECT_TRUE (writer->write (reinterpret_cast<const int**> (channels), 3));
    }

    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    ASSERT_EQ (data.getSize(), 512u + 24u);

    juce::MemoryInputStream in (data, false);
    EXPECT_EQ (in.readInt(), (int) juce::ByteOrder::littleEndianInt ("ZF64"));
    EXPECT_EQ (in.readInt(), 512);
    EXPECT_EQ (in.readInt(), 44100);
    EXPECT_EQ (in.readInt64(), 3);
    EXPECT_EQ (in.readShort(), 2);
    EXPECT_EQ (in.readShort(), 0);

    in.setPosition (512);
    const std::vector<float> expected { 1.0f, -1.0f, 0.5f, 0.0f, 0.0f, 0.25f }; // tiny values are flushed
    for (auto v : expected)
        EXPECT_EQ (in.readFloat(), v);
}

TEST_F (FloatAudioFormatTests, ReadsBothHeaderLayoutsAndEitherByteOrder)
{
    const std::vector<float> samples { 0.1f, -0.2f, 0.3f, -0.4f, 0.5f, -0.6f };

    struct Case
    {
        const char* magic;
        int offset;
        bool bigEndian;
    };

    for (auto c : { Case { "ZF64", 512, false }, Case { "KXVF", 20, false }, Case { "ZF64", 512, true } })
    {
        auto reader = readerFor (makeFile (c.magic, c.offset, 48000, 3, 2, c.bigEndian, samples));
        ASSERT_NE (reader, nullptr) << c.magic;
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, 3);

        // Past the end and beyond the file's channels, silence.
        auto b = readAll (*reader, 1, 4, 3);
        EXPECT_FLOAT_EQ (b.getSample (0, 0), 0.3f) << c.magic;
        EXPECT_FLOAT_EQ (b.getSample (1, 1), -0.6f);
        EXPECT_EQ (b.getSample (0, 2), 0.0f);
        EXPECT_EQ (b.getSample (2, 0), 0.0f);
    }
}

TEST_F (FloatAudioFormatTests, RefusesHeadersItCantUse)
{
    EXPECT_EQ (readerFor (makeFile ("ZF64", 512, 22050, 1, 1, false, { 0.0f })), nullptr);
    EXPECT_EQ (readerFor (makeFile ("ZF64", 512, 44100, 1, 17, false, {})), nullptr);
    EXPECT_EQ (readerFor (makeFile ("RIFF", 512, 44100, 1, 1, false, { 0.0f })), nullptr);

    // Without taking the stream, a refused stream stays the caller's.
    FloatAudioFormat format;
    const auto data = makeFile ("XXXX", 512, 44100, 1, 1, false, {});
    juce::MemoryInputStream in (data, false);
    EXPECT_EQ (format.createReaderFor (&in, false), nullptr);

    EXPECT_TRUE (format.canHandleFile (juce::File ("/a/take")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/a/x.FREEZE")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/a/x.kxvaudio")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/a/x.wav")));
}

TEST_F (FloatAudioFormatTests, TheMappedReaderReadsWhatIsMapped)
{
    const auto file = temp.file ("big.kxvaudio");
    ASSERT_TRUE (file.replaceWithData (makeFile ("ZF64", 512, 44100, 4, 2, true, { 0.5f, -0.5f, -0.25f, 1.0f, 0.75f, 0.0f, 0.1f, -0.9f }).getData(),
                                       512 + 32));
    FloatAudioFormat format;
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader (format.createMemoryMappedReader (file));
    ASSERT_NE (reader, nullptr);

    float frame[2];
    reader->getSample (1, frame);
    EXPECT_EQ (frame[0], 0.0f) << "nothing mapped yet";

    juce::AudioBuffer<float> b (2, 2);
    EXPECT_FALSE (reader->read (b.getArrayOfWritePointers(), 2, 0, 2));

    ASSERT_TRUE (reader->mapEntireFile());
    reader->getSample (1, frame);
    EXPECT_EQ (frame[0], -0.25f);
    EXPECT_EQ (frame[1], 1.0f);

    juce::Range<float> levels[3];
    reader->readMaxLevels (0, 4, levels, 3);
    EXPECT_EQ (levels[0], juce::Range<float> (-0.25f, 0.75f));
    EXPECT_EQ (levels[1], juce::Range<float> (-0.9f, 1.0f));
    EXPECT_TRUE (levels[2].isEmpty());

    EXPECT_EQ (format.createMemoryMappedReader (temp.file ("missing.freeze")), nullptr);
    ASSERT_TRUE (temp.file ("empty.freeze").replaceWithData (makeFile ("ZF64", 512, 44100, 0, 2, false, {}).getData(), 512));
    EXPECT_EQ (format.createMemoryMappedReader (temp.file ("empty.freeze")), nullptr);
}
