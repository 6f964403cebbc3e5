#include "../utilities/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/audio_files/ostrel_LoopInfo.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** A silent reader with the given length and metadata, as a format would make it. */
    class FakeReader : public juce::AudioFormatReader
    {
    public:
        FakeReader (double rate, juce::int64 length, const juce::StringPairArray& metadata)
            : AudioFormatReader (nullptr, "fake")
        {
            sampleRate = rate;
            lengthInSamples = length;
            numChannels = 1;
            bitsPerSample = 16;
            metadataValues = metadata;
        }

        bool readSamples (int* const*, int, int, juce::int64, int) override { return true; }
    };

    /** A format of no known kind. */
    class OtherFormat : public juce::AudioFormat
    {
    public:
        OtherFormat() : AudioFormat ("Other file", ".other") {}
        juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
        juce::Array<int> getPossibleBitDepths() override { return { 16 }; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }
        juce::AudioFormatReader* createReaderFor (juce::InputStream*, bool) override { return nullptr; }
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
        {
            return nullptr;
        }
    };

    juce::StringPairArray metadataOf (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        juce::StringPairArray m;

        for (auto& v : values)
            m.set (v.first, v.second);

        return m;
    }

    class LoopInfoTests : public EngineOwningFixture
    {
    protected:
        /** Writes a silent mono WAV file with the given metadata. */
        juce::File writeWav (const juce::String& name, double seconds, const juce::StringPairArray& metadata = {}, double rate = 8000.0)
        {
            auto f = file (name);
            juce::AudioBuffer<float> silence (1, juce::roundToInt (seconds * rate));
            silence.clear();
            juce::WavAudioFormat wav;
            EXPECT_TRUE (zephlan::test::writeAudioFile (wav, f, silence, rate, 16, metadata));
            return f;
        }

        LoopInfo fromReader (juce::AudioFormat* format, double seconds, const juce::StringPairArray& metadata, const juce::String& name = {})
        {
            FakeReader reader (1000.0, juce::roundToInt (seconds * 1000.0), metadata);
            return LoopInfo (*engine, &reader, format, name.isEmpty() ? juce::File() : file (name));
        }

        static double bpmOf (const LoopInfo& l) { return l.state.getProperty ("bpm"); }

    };
} // namespace

TEST_F (LoopInfoTests, AnEmptyLoopInfoHoldsItsDefaults)
{
    LoopInfo info (*engine);

    EXPECT_EQ (info.state.getType().toString(), "LOOPINFO");
    EXPECT_EQ (info.getNumBeats(), 0.0);
    EXPECT_EQ (info.getRootNote(), -1);
    EXPECT_EQ (info.getInMarker(), 0);
    EXPECT_EQ (info.getOutMarker(), -1);
    EXPECT_TRUE (info.state.hasProperty ("bpm"));
    EXPECT_FALSE (info.isLoopable());
}

TEST_F (LoopInfoTests, AcidizedWavFilesGiveTheirBeatsTempoAndRootNote)
{
    struct Case
    {
        const char* name;
        juce::StringPairArray metadata;
        int expectedRoot;
    };

    const Case cases[] = {
        { "unity note when the acid root isn't set",
          metadataOf ({ { "acid root set", "0" }, { "acid beats", "8" }, { "acid numerator", "4" }, { "acid denominator", "4" }, { "MidiUnityNote", "62" } }), 62 },
        { "acid root note when it is set",
          metadataOf ({ { "acid root set", "1" }, { "acid root note", "57" }, { "acid beats", "8" }, { "acid numerator", "4" }, { "acid denominator", "4" }, { "MidiUnityNote", "62" } }), 57 },
        { "no root with a unity note of 0",
          metadataOf ({ { "acid beats", "8" }, { "acid numerator", "4" }, { "acid denominator", "4" }, { "MidiUnityNote", "0" } }), -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto wav = writeWav ("acid.wav", 4.0, c.metadata);
        const LoopInfo info (*engine, wav);

        EXPECT_EQ (info.getRootNote(), c.expectedRoot);
        EXPECT_DOUBLE_EQ (info.getNumBeats(), 8.0);
        EXPECT_DOUBLE_EQ (bpmOf (info), 120.0);
        EXPECT_EQ (info.getNumerator(), 4);
        EXPECT_EQ (info.getDenominator(), 4);
        EXPECT_TRUE (info.isLoopable());
    }

    const LoopInfo oneShot (*engine, writeWav ("shot.wav", 2.0, metadataOf ({ { "acid one shot", "1" }, { "acid beats", "4" }, { "acid numerator", "4" }, { "acid denominator", "4" } })));
    EXPECT_TRUE (oneShot.isOneShot());
    EXPECT_FALSE (oneShot.isLoopable());
}

TEST_F (LoopInfoTests, AppleLoopMetadataGivesBeatsKeyAndTags)
{
    const auto info = fromReader (engine->getAudioFileFormatManager().getAiffFormat(), 4.0,
                                  metadataOf ({ { "apple root set", "1" }, { "apple root note", "48" }, { "apple one shot", "0" },
                                                { "apple beats", "6" }, { "apple numerator", "3" }, { "apple denominator", "4" },
                                                { "apple tag", "Drums; ;Funk" }, { "apple key", "minor" } }));

    EXPECT_EQ (info.getRootNote(), 48);
    EXPECT_DOUBLE_EQ (info.getNumBeats(), 6.0);
    EXPECT_DOUBLE_EQ (bpmOf (info), 90.0);
    EXPECT_EQ (info.getNumerator(), 3);
    ASSERT_EQ (info.getNumTags(), 3);
    EXPECT_EQ (info.getTag (0), "Drums");
    EXPECT_EQ (info.getTag (1), "Funk");
    EXPECT_EQ (info.getTag (2), "minor");
    EXPECT_EQ (info.getTag (3), "");
}

TEST_F (LoopInfoTests, OtherFormatsTakeTheUnityNoteOnlyWithoutAcidValues)
{
    OtherFormat other;

    EXPECT_EQ (fromReader (&other, 4.0, metadataOf ({ { "MidiUnityNote", "64" } })).getRootNote(), 64);
    EXPECT_EQ (fromReader (&other, 4.0, metadataOf ({ { "MidiUnityNote", "0" } })).getRootNote(), -1);

    const auto acid = fromReader (&other, 4.0, metadataOf ({ { "acid beats", "8" }, { "MidiUnityNote", "64" } }));
    EXPECT_EQ (acid.getRootNote(), -1) << "the unity note is not used beside acid values";
    EXPECT_DOUBLE_EQ (acid.getNumBeats(), 8.0);
}

TEST_F (LoopInfoTests, StoredLoopInfoOfAWavFileIsTakenWhole)
{
    juce::ValueTree stored ("LOOPINFO");
    stored.setProperty ("numBeats", 12.0, nullptr).setProperty ("rootNote", 65, nullptr);
    auto wav = engine->getAudioFileFormatManager().getWavFormat();

    const auto info = fromReader (wav, 6.0, metadataOf ({ { "ostrel loop info", stored.toXmlString().toRawUTF8() }, { "acid beats", "4" } }));
    EXPECT_DOUBLE_EQ (info.getNumBeats(), 12.0);
    EXPECT_EQ (info.getRootNote(), 65);
    EXPECT_EQ (info.getOutMarker(), -1) << "defaults are filled in";

    const auto broken = fromReader (wav, 6.0, metadataOf ({ { "ostrel loop info", "<LOOPINFO numBeats=" }, { "acid beats", "4" } }));
    EXPECT_DOUBLE_EQ (broken.getNumBeats(), 0.0) << "text that does not parse changes nothing";
}

TEST_F (LoopInfoTests, TempoAndKeyAreGuessedFromTheFileName)
{
    struct Case
    {
        const char* name;
        double seconds;
        double expectedBeats; // 0: nothing guessed
        int expectedRoot;
    };

    for (auto c : { Case { "Funky Drums 120bpm Am.wav", 4.0, 8.0, 57 },
                    Case { "loop_0120.wav", 4.0, 8.0, -1 },
                    Case { "short 120bpm.wav", 0.8, 0.0, -1 },
                    Case { "long 120bpm.wav", 61.0, 0.0, -1 },
                    Case { "odd 130bpm.wav", 3.0, 0.0, -1 },
                    Case { "half bar 120bpm.wav", 3.0, 0.0, -1 },
                    Case { "one bar 80bpm C#maj.wav", 3.0, 4.0, 61 } })
    {
        SCOPED_TRACE (c.name);
        const LoopInfo info (*engine, writeWav (c.name, c.seconds, {}, 1000.0));

        EXPECT_NEAR (info.getNumBeats(), c.expectedBeats, 1e-9);
        EXPECT_EQ (info.getRootNote(), c.expectedRoot);
        EXPECT_EQ (info.getNumerator(), c.expectedBeats > 0 ? 4 : 0);

        if (c.expectedBeats > 0)
        {
            EXPECT_NEAR (bpmOf (info), c.expectedBeats * 60.0 / c.seconds, 1e-9);
        }
    }

    const auto tagged = fromReader (engine->getAudioFileFormatManager().getWavFormat(), 4.0,
                                    metadataOf ({ { "CueLabel0Text", "Tempo: 120" } }), "loop 100bpm.wav");
    EXPECT_NEAR (tagged.getNumBeats(), 8.0, 1e-9) << "a cue label's tempo comes before the name";
}

TEST_F (LoopInfoTests, FileNameAndCueLabelTempoRules)
{
    const std::pair<const char*, std::optional<int>> names[] = {
        { "loop_0120", 120 }, { "loop_250", std::nullopt }, { "loop_50", std::nullopt }, { "loop_51", 51 },
        { "beat-95BPM", 95 }, { "100_140bpm", 140 }, { "140 bpm 100", 100 }, { "100 x 140", 140 }, { "12a0", std::nullopt }, { "kick", std::nullopt },
    };

    for (auto& [name, tempo] : names)
        EXPECT_EQ (LoopInfo::tempoFromFileName (name), tempo) << name;

    const std::pair<const char*, std::optional<int>> keys[] = {
        { "Funky Am", 57 }, { "pad_Bbmin", 58 }, { "pad_g#maj", 68 }, { "Drums", std::nullopt }, { "E_loop", 64 }, { "x_m", std::nullopt },
    };

    for (auto& [name, key] : keys)
        EXPECT_EQ (LoopInfo::keyFromFileName (name), key) << name;

    const std::pair<const char*, std::optional<float>> labels[] = {
        { "Tempo: 128.5", 128.5f }, { "Tempo: 251", std::nullopt }, { "Tempo: 50", 50.0f }, { "Tempo:90", std::nullopt }, { "", std::nullopt },
    };

    for (auto& [label, tempo] : labels)
        EXPECT_EQ (LoopInfo::tempoFromCueLabel (metadataOf ({ { "CueLabel0Text", label } })), tempo) << label;
}

TEST_F (LoopInfoTests, BeatsPerSecondAndTempoFollowTheMarkers)
{
    AudioFileInfo file (*engine);
    file.sampleRate = 1000.0;
    file.lengthInSamples = 4000;

    LoopInfo info (*engine);
    EXPECT_EQ (info.getBeatsPerSecond (AudioFileInfo (*engine)), 2.0) << "no sample rate";
    EXPECT_EQ (info.getBeatsPerSecond (file), 0.0) << "no beats over the whole file";

    info.setDoubleProperty ("numBeats", 8.0);
    EXPECT_DOUBLE_EQ (info.getBeatsPerSecond (file), 2.0);

    info.setInt64Property ("inMarker", 2000);
    info.setInt64Property ("outMarker", 9000);
    EXPECT_DOUBLE_EQ (info.getBeatsPerSecond (file), 4.0) << "an out marker past the end is the end";

    info.setInt64Property ("inMarker", 4000);
    EXPECT_EQ (info.getBeatsPerSecond (file), 2.0) << "an empty span";

    info.setInt64Property ("inMarker", 0);
    info.setInt64Property ("outMarker", -1);
    info.setBpm (60.0, file);
    EXPECT_DOUBLE_EQ (info.getNumBeats(), 4.0);
    info.setBpm (20.0, file);
    info.setBpm (1001.0, file);
    EXPECT_DOUBLE_EQ (info.getNumBeats(), 4.0) << "tempos out of range are ignored";
    info.setBpm (1.0 * 30, file);
    EXPECT_DOUBLE_EQ (info.getNumBeats(), 2.0);

    info.setDoubleProperty ("numBeats", 0.0);
    info.setBpm (90.0, file);
    EXPECT_DOUBLE_EQ (info.getNumBeats(), 6.0) << "without beats the tempo gives them over the file";
}

TEST_F (LoopInfoTests, LoopPointsAndTags)
{
    LoopInfo info (*engine);
    info.addLoopPoint (100, 0);
    info.addLoopPoint (2000, 1);
    info.changeLoopPoint (0, 150, 1);

    ASSERT_EQ (info.getNumLoopPoints(), 2);
    EXPECT_EQ (info.getLoopPoint (0).position, 150);
    EXPECT_EQ (info.getLoopPoint (1).type, 1);
    EXPECT_EQ (info.getLoopPoint (5).position, 0);

    info.deleteLoopPoint (0);
    info.deleteLoopPoint (0);
    EXPECT_EQ (info.getNumLoopPoints(), 0);
    EXPECT_FALSE (info.state.getChildWithName ("LOOPPOINTS").isValid());

    info.addTags ({ "a", "b" });
    EXPECT_EQ (info.getNumTags(), 2);
    EXPECT_EQ (info.getTag (1), "b");
}

TEST_F (LoopInfoTests, ATreeInAParentIsEditedInPlaceUntilSharedThenReplacedThroughTheUndoManager)
{
    juce::UndoManager um;
    juce::ValueTree clip ("AUDIOCLIP");
    clip.appendChild (juce::ValueTree ("OTHER"), nullptr);
    clip.appendChild (juce::ValueTree ("LOOPINFO"), nullptr);

    LoopInfo info (*engine, clip.getChild (1), &um);
    info.setDoubleProperty ("numBeats", 4.0);
    EXPECT_EQ ((double) clip.getChild (1).getProperty ("numBeats"), 4.0) << "edited in place";

    const auto otherHolder = clip.getChild (1);
    um.beginNewTransaction();
    info.setDoubleProperty ("numBeats", 8.0);

    EXPECT_EQ ((double) otherHolder.getProperty ("numBeats"), 4.0) << "the shared tree is left alone";
    EXPECT_EQ (clip.indexOf (info.state), 1) << "the copy takes its place";
    EXPECT_EQ ((double) clip.getChild (1).getProperty ("numBeats"), 8.0);

    um.undo();
    EXPECT_EQ ((double) clip.getChild (1).getProperty ("numBeats"), 4.0);

    // A stand-alone tree that is shared becomes a detached copy.
    juce::ValueTree standalone ("LOOPINFO");
    LoopInfo detached (*engine, standalone, nullptr);
    detached.setIntProperty ("rootNote", 60);
    EXPECT_EQ ((int) standalone.getProperty ("rootNote"), -1) << "the shared tree keeps its default";
    EXPECT_EQ (detached.getRootNote(), 60);
}

TEST_F (LoopInfoTests, CopiesAreDeepAndCopyingIntoAClipGoesThroughTheUndoManager)
{
    LoopInfo source (*engine);
    source.setDoubleProperty ("numBeats", 16.0);
    source.addLoopPoint (10, 0);

    LoopInfo copy (source);
    copy.setDoubleProperty ("numBeats", 2.0);
    EXPECT_EQ (source.getNumBeats(), 16.0);
    EXPECT_EQ (copy.getNumLoopPoints(), 1);

    juce::UndoManager um;
    juce::ValueTree clip ("AUDIOCLIP");
    clip.appendChild (juce::ValueTree ("LOOPINFO"), nullptr);
    LoopInfo clipInfo (*engine, clip.getChild (0), &um);
    clipInfo.copyFrom (source);

    EXPECT_EQ ((double) clip.getChild (0).getProperty ("numBeats"), 16.0);
    EXPECT_EQ (clip.getChild (0).getChildWithName ("LOOPPOINTS").getNumChildren(), 1);

    um.undo();
    EXPECT_EQ (clip.getChild (0).getChildWithName ("LOOPPOINTS").getNumChildren(), 0);
}
