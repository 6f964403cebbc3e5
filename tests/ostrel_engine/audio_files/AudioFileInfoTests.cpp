#include "../utilities/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    class AudioFileInfoTests : public EngineOwningFixture
    {
    protected:
        /** Writes a quiet sine through the format and returns the file. */
        juce::File writeWith (juce::AudioFormat& format, const juce::String& name, double rate, int channels, int bits,
                              int numSamples, const juce::StringPairArray& metadata = {})
        {
            auto f = file (name);
            EXPECT_TRUE (zephlan::test::writeAudioFile (format, f, zephlan::test::makeSine (channels, numSamples, rate, 440.0, 0.25f),
                                                        rate, bits, metadata))
                << name;
            return f;
        }

    };
} // namespace

TEST_F (AudioFileInfoTests, TheEmptyFileHasTheEmptyRecord)
{
    const AudioFile none (*engine, {});
    const auto info = none.getInfo();

    EXPECT_EQ (none.getHash(), 0);
    EXPECT_FALSE (info.wasParsedOk);
    EXPECT_EQ (info.format, nullptr);
    EXPECT_EQ (info.sampleRate, 0.0);
    EXPECT_EQ (info.loopInfo.getRootNote(), -1);
    EXPECT_EQ (info.getDescriptionText(), "");
    EXPECT_EQ (none.getLength(), 0.0);
}

TEST_F (AudioFileInfoTests, FilesAreKnownByTheHashOfTheirExactPath)
{
    EXPECT_EQ (AudioFile (*engine, file ("a.wav")), AudioFile (*engine, file ("a.wav")));
    EXPECT_NE (AudioFile (*engine, file ("a.wav")), AudioFile (*engine, file ("A.wav")));
    EXPECT_EQ (AudioFile (*engine, file ("a.wav")).getHash(), file ("a.wav").getFullPathName().hashCode64());
}

TEST_F (AudioFileInfoTests, AnAcidizedWavFileIsDescribedWithItsLoop)
{
    juce::StringPairArray metadata;
    metadata.set ("acid beats", "16");
    metadata.set ("acid numerator", "4");
    metadata.set ("acid denominator", "4");
    metadata.set ("acid root set", "1");
    metadata.set ("acid root note", "57");

    juce::WavAudioFormat wav;
    const auto f = writeWith (wav, "loop.wav", 44100.0, 2, 24, 8 * 44100, metadata);
    const AudioFile audioFile (*engine, f);
    const auto info = audioFile.getInfo();

    EXPECT_TRUE (info.wasParsedOk);
    EXPECT_EQ (info.hashCode, audioFile.getHash());
    ASSERT_NE (info.format, nullptr);
    EXPECT_EQ (info.format->getFormatName(), wav.getFormatName());
    EXPECT_EQ (info.sampleRate, 44100.0);
    EXPECT_EQ (info.lengthInSamples, 8 * 44100);
    EXPECT_EQ (info.numChannels, 2);
    EXPECT_EQ (info.bitsPerSample, 24);
    EXPECT_FALSE (info.isFloatingPoint);
    EXPECT_FALSE (info.needsCachedProxy);
    EXPECT_EQ (info.metadata["ACID BEATS"], "16") << "metadata keys ignore case";
    EXPECT_EQ (info.fileModificationTime, f.getLastModificationTime());
    EXPECT_EQ (info.loopInfo.getNumBeats(), 16.0);
    EXPECT_EQ (info.loopInfo.getRootNote(), 57);

    EXPECT_EQ (info.getDescriptionText(), "44.1 kHz, 24 bit stereo, 8 secs\n16 beats, 120.0 bpm, 4/4, A3");

    EXPECT_DOUBLE_EQ (audioFile.getLength(), 8.0);
    EXPECT_EQ (audioFile.getLengthInSamples(), 8 * 44100);
    EXPECT_EQ (audioFile.getSampleRate(), 44100.0);
    EXPECT_EQ (audioFile.getNumChannels(), 2);
    EXPECT_EQ (audioFile.getBitsPerSample(), 24);
    EXPECT_EQ (audioFile.getMetadata()["acid numerator"], "4");
    EXPECT_EQ (audioFile.getFormat(), info.format);
}

TEST_F (AudioFileInfoTests, OnlyFormatsThatCanBeMappedNeedNoProxy)
{
    auto& formats = engine->getAudioFileFormatManager();

    struct Case
    {
        juce::AudioFormat* format;
        const char* name;
        int bits;
        bool floatingPoint, needsProxy;
    };

    for (auto c : { Case { formats.getWavFormat(), "a.wav", 16, false, false },
                    Case { formats.getWavFormat(), "f.wav", 32, true, false },
                    Case { formats.getAiffFormat(), "a.aiff", 16, false, false },
                    Case { formats.getFloatFormat(), "a.kxvaudio", 32, true, false },
                    Case { formats.getFlacFormat(), "a.flac", 16, false, true },
                    Case { formats.getOggFormat(), "a.ogg", 16, true, true } })
    {
        SCOPED_TRACE (c.name);
        const auto info = AudioFile (*engine, writeWith (*c.format, c.name, 44100.0, 1, c.bits, 44100)).getInfo();

        EXPECT_TRUE (info.wasParsedOk);
        ASSERT_NE (info.format, nullptr);
        EXPECT_EQ (info.format->getFormatName(), c.format->getFormatName());
        EXPECT_EQ (info.isFloatingPoint, c.floatingPoint);
        EXPECT_EQ (info.needsCachedProxy, c.needsProxy);
        EXPECT_NEAR ((double) info.lengthInSamples, 44100.0, c.needsProxy ? 2048.0 : 0.0);
    }
}

TEST_F (AudioFileInfoTests, AFileNoFormatReadsHasNothingParsed)
{
    auto garbage = file ("noise.wav");
    garbage.replaceWithText ("not audio at all");

    for (auto& f : { garbage, file ("missing.wav") })
    {
        SCOPED_TRACE (f.getFileName());
        const AudioFile audioFile (*engine, f);
        const auto info = audioFile.getInfo();

        EXPECT_FALSE (info.wasParsedOk);
        EXPECT_EQ (info.hashCode, audioFile.getHash());
        EXPECT_EQ (info.format, nullptr);
        EXPECT_EQ (info.sampleRate, 0.0);
        EXPECT_EQ (info.lengthInSamples, 0);
        EXPECT_EQ (info.getDescriptionText(), "");
        EXPECT_EQ (audioFile.getLength(), 0.0);
    }
}

TEST_F (AudioFileInfoTests, TheDescriptionNamesWhatTheLoopInformationHolds)
{
    struct Case
    {
        const char* name;
        int channels, bits;
        double beats;
        bool oneShot;
        int numerator, rootNote;
        const char* expected;
    };

    const Case cases[] = {
        { "six channels read as stereo", 6, 16, 0.0, false, 0, -1, "48.0 kHz, 16 bit stereo, 4 secs" },
        { "mono without a bit depth", 1, 0, 0.0, false, 0, -1, "48.0 kHz, mono, 4 secs" },
        { "one beat", 1, 16, 1.0, false, 0, -1, "48.0 kHz, 16 bit mono, 4 secs\n1 beat" },
        { "under a beat", 1, 16, 0.4, false, 0, -1, "48.0 kHz, 16 bit mono, 4 secs" },
        { "beats are rounded", 1, 16, 1.6, false, 0, -1, "48.0 kHz, 16 bit mono, 4 secs\n2 beats" },
        { "halves round to even", 1, 16, 2.5, false, 0, -1, "48.0 kHz, 16 bit mono, 4 secs\n2 beats" },
        { "a loop has a tempo", 1, 16, 8.0, false, 4, -1, "48.0 kHz, 16 bit mono, 4 secs\n8 beats, 120.0 bpm, 4/4" },
        { "a one-shot has none", 1, 16, 8.0, true, 4, -1, "48.0 kHz, 16 bit mono, 4 secs\n8 beats, 4/4" },
        { "a root note alone", 1, 16, 0.0, false, 0, 61, "48.0 kHz, 16 bit mono, 4 secs\nC#4" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioFileInfo info (*engine);
        info.sampleRate = 48000.0;
        info.lengthInSamples = 4 * 48000;
        info.numChannels = c.channels;
        info.bitsPerSample = c.bits;
        info.loopInfo.setDoubleProperty ("numBeats", c.beats);
        info.loopInfo.setOneShot (c.oneShot);
        info.loopInfo.setIntProperty ("numerator", c.numerator);
        info.loopInfo.setIntProperty ("denominator", c.numerator);
        info.loopInfo.setIntProperty ("rootNote", c.rootNote);

        EXPECT_EQ (info.getDescriptionText(), c.expected);
    }
}

TEST_F (AudioFileInfoTests, CopiesCarryTheirOwnLoopInformation)
{
    AudioFileInfo info (*engine);
    info.sampleRate = 44100.0;
    info.loopInfo.setDoubleProperty ("numBeats", 4.0);

    AudioFileInfo copy (info);
    copy.loopInfo.setDoubleProperty ("numBeats", 8.0);

    AudioFileInfo assigned (*engine);
    assigned = copy;

    EXPECT_EQ (info.loopInfo.getNumBeats(), 4.0);
    EXPECT_EQ (assigned.loopInfo.getNumBeats(), 8.0);
    EXPECT_EQ (assigned.sampleRate, 44100.0);
}
