#include "../tracks/TrackTestSupport.h"

#include <cmath>
#include <optional>
#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_PatternGenerator.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/edit/ostrel_PitchSetting.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::BeatPosition;
using ostrel::core::TimeDuration;
using ostrel::core::TimePosition;
using ostrel::core::TimeRange;

namespace
{
    class PreviewEditTests : public TracksFixture
    {
    protected:
        static juce::ValueTree instrument (const juce::String& name)
        {
            return juce::ValueTree ("PLUGIN", { { "type", TestPlugin::xmlTypeName }, { "name", name } });
        }

        /** A clip preset: its element carries the clip's stored tree in "state". */
        static juce::ValueTree clipPreset (const juce::ValueTree& clipState)
        {
            juce::MemoryOutputStream out;
            clipState.writeToStream (out);
            return juce::ValueTree ("MIDICLIP", { { "state", out.getMemoryBlock().toBase64Encoding() } });
        }

        static juce::ValueTree midiClipState (int channel, double lengthSeconds, const juce::var& bpm = {})
        {
            juce::ValueTree sequence ("SEQUENCE", { { "ver", 1 }, { "channelNumber", channel } });
            sequence.appendChild (juce::ValueTree ("NOTE", { { "p", 60 }, { "b", 0.0 }, { "l", 1.0 }, { "v", 100 } }), nullptr);

            juce::ValueTree clip ("MIDICLIP", { { "id", 4321 }, { "name", "preset" }, { "start", 3.0 }, { "length", lengthSeconds } });
            clip.appendChild (sequence, nullptr);

            if (! bpm.isVoid())
                clip.setProperty ("bpm", bpm, nullptr);

            return clip;
        }

        std::unique_ptr<Edit> previewPreset (const juce::ValueTree& preset, const Edit* toMatch = nullptr, bool matchTempo = false,
                                             bool* tempoMatched = nullptr, bool asDrums = false, std::unique_ptr<Edit> reuse = {})
        {
            return Edit::createEditForPreviewingPreset (*engine, preset, toMatch, matchTempo, tempoMatched, instrument ("synth"),
                                                        instrument ("drums"), asDrums, std::move (reuse));
        }

        std::unique_ptr<Edit> previewFile (const juce::File& f, const Edit* toMatch = nullptr, bool matchTempo = false, bool* tempoMatched = nullptr)
        {
            return Edit::createEditForPreviewingFile (*engine, f, toMatch, matchTempo, false, tempoMatched, instrument ("synth"),
                                                      instrument ("drums"), false, {});
        }

        static juce::Array<AudioTrack*> audioTracks (const Edit& e) { return getTracksOfType<AudioTrack> (e, true); }

        /** The name of the plugin first on the track, and how many plugins it holds. */
        static juce::String firstPluginName (AudioTrack& t)
        {
            return t.pluginList.getPlugins().getFirst()->getName() + "/" + juce::String (t.pluginList.getPlugins().size());
        }

        static double loopEnd (Edit& e) { return e.getTransport().getLoopRange().getEnd().inSeconds(); }
        static double bpmOf (Edit& e) { return e.tempoSequence.getTempo (0)->bpm.get(); }

        static void setBpm (Edit& e, double bpm)
        {
            auto* t = e.tempoSequence.getTempo (0);
            t->set (t->startBeat.get(), bpm, t->curve.get(), false);
        }

        /** Writes a format-1 MIDI file with 960 ticks per quarter note. */
        juce::File writeMidiFile (const juce::String& name, const juce::MidiMessageSequence& track, std::optional<double> bpm)
        {
            juce::MidiFile mf;
            mf.setTicksPerQuarterNote (960);

            juce::MidiMessageSequence tempoTrack;

            if (bpm)
                tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / *bpm)), 0.0);

            mf.addTrack (tempoTrack);
            mf.addTrack (track);

            auto f = file (name);
            f.deleteFile();
            juce::FileOutputStream out (f);
            EXPECT_TRUE (out.openedOk() && mf.writeTo (out));
            return f;
        }

        static void addNote (juce::MidiMessageSequence& s, int channel, double startTicks, double endTicks)
        {
            s.addEvent (juce::MidiMessage::noteOn (channel, 60, (juce::uint8) 100), startTicks);
            s.addEvent (juce::MidiMessage::noteOff (channel, 60), endTicks);
        }

        std::unique_ptr<Edit> editToMatch()
        {
            auto e = Edit::createEdit (*engine, Edit::forEditing);
            e->tempoSequence.flushPendingUpdates();
            return e;
        }
    };
} // namespace

//==============================================================================
TEST_F (PreviewEditTests, AClipPresetPlaysOnTheMelodicOrDrumTrackWithItsInstrument)
{
    struct Case
    {
        int channel;
        bool asDrums;
        int expectedTrack;
        const char* expectedInstrument;
    };

    for (auto c : { Case { 1, false, 1, "synth/3" }, Case { 10, false, 2, "drums/3" }, Case { 1, true, 2, "drums/3" } })
    {
        SCOPED_TRACE (juce::String (c.channel) + (c.asDrums ? " as drums" : ""));
        auto edit = previewPreset (clipPreset (midiClipState (c.channel, 2.0)), nullptr, false, nullptr, c.asDrums);
        ASSERT_NE (edit, nullptr);
        EXPECT_TRUE (edit->isPreviewEdit);

        const auto tracks = audioTracks (*edit);
        ASSERT_EQ (tracks.size(), 3);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (tracks[i]->getClips().size(), i == c.expectedTrack ? 1 : 0) << i;

        auto* clip = dynamic_cast<MidiClip*> (tracks[c.expectedTrack]->getClips().getFirst());
        ASSERT_NE (clip, nullptr);
        EXPECT_NE (clip->itemID, EditItemID::fromRawID (4321)) << "the preset's clip gets a new identifier";
        EXPECT_EQ (clip->getSequence().getNotes().size(), 1);
        EXPECT_EQ (clip->getPosition().getStart(), TimePosition());
        EXPECT_DOUBLE_EQ (clip->getPosition().getLength().inSeconds(), 2.0);
        EXPECT_DOUBLE_EQ (loopEnd (*edit), 2.0);

        EXPECT_EQ (firstPluginName (*tracks[c.expectedTrack]), c.expectedInstrument);
        EXPECT_EQ (tracks[3 - c.expectedTrack]->pluginList.getPlugins().size(), 2) << "the other MIDI track gets no instrument";
    }

    // A step clip always plays as drums.
    auto edit = previewPreset (clipPreset (juce::ValueTree ("STEPCLIP", { { "name", "beat" }, { "start", 0.0 }, { "length", 2.0 } })));
    ASSERT_NE (edit, nullptr);
    const auto tracks = audioTracks (*edit);
    ASSERT_EQ (tracks[2]->getClips().size(), 1);
    EXPECT_EQ (tracks[2]->getClips().getFirst()->type, TrackItem::Type::step);
    EXPECT_TRUE (tracks[1]->getClips().isEmpty());
    EXPECT_EQ (firstPluginName (*tracks[2]), "drums/3");
}

TEST_F (PreviewEditTests, MatchingTempoScalesAClipPresetByItsBpm)
{
    struct Case
    {
        juce::var presetBpm;
        double matchBpm, expectedLength;
    };

    // A preset below 20 bpm, or without a tempo, counts as 120 bpm.
    for (auto c : { Case { 90.0, 120.0, 3.0 }, Case { 90.0, 60.0, 6.0 }, Case { 10.0, 60.0, 8.0 }, Case { {}, 60.0, 8.0 } })
    {
        SCOPED_TRACE (c.presetBpm.toString() + " against " + juce::String (c.matchBpm));
        auto match = editToMatch();
        setBpm (*match, c.matchBpm);

        bool matched = false;
        auto edit = previewPreset (clipPreset (midiClipState (1, 4.0, c.presetBpm)), match.get(), true, &matched);
        ASSERT_NE (edit, nullptr);

        EXPECT_TRUE (matched);
        EXPECT_DOUBLE_EQ (bpmOf (*edit), c.matchBpm);

        auto* clip = audioTracks (*edit)[1]->getClips().getFirst();
        ASSERT_NE (clip, nullptr);
        EXPECT_NEAR (clip->getPosition().getLength().inSeconds(), c.expectedLength, 1.0e-9);
        EXPECT_NEAR (loopEnd (*edit), c.expectedLength, 1.0e-9);
    }

    // Without matching the flag stays false and the tempo stays 120.
    bool matched = true;
    auto match = editToMatch();
    setBpm (*match, 60.0);
    auto edit = previewPreset (clipPreset (midiClipState (1, 4.0, 90.0)), match.get(), false, &matched);
    EXPECT_FALSE (matched);
    EXPECT_DOUBLE_EQ (bpmOf (*edit), 120.0);
    EXPECT_NEAR (loopEnd (*edit), 3.0, 1.0e-9);
}

TEST_F (PreviewEditTests, MatchingTempoCopiesTheKeyOfThePresetsTarget)
{
    auto match = editToMatch();
    match->pitchSequence.getPitch (0)->setPitch (67);
    match->pitchSequence.getPitch (0)->scale = Scale::ScaleType::minor;

    auto edit = previewPreset (clipPreset (midiClipState (1, 1.0)), match.get(), true);
    ASSERT_NE (edit, nullptr);
    EXPECT_EQ (edit->pitchSequence.getPitch (0)->pitch.get(), 67);
    EXPECT_EQ (edit->pitchSequence.getPitch (0)->scale.get(), Scale::ScaleType::minor);
}

TEST_F (PreviewEditTests, AReusedEditIsEmptiedAndKeepsItsTracksInstrumentsAndTempo)
{
    auto match = editToMatch();
    setBpm (*match, 100.0);

    auto first = previewPreset (clipPreset (midiClipState (1, 2.0)), match.get(), true);
    ASSERT_NE (first, nullptr);
    auto* firstEdit = first.get();
    first->getMasterPluginList().insertPlugin (instrument ("master"), 0);
    ASSERT_EQ (first->getMasterPluginList().getPlugins().size(), 1);

    auto second = previewPreset (clipPreset (midiClipState (1, 1.0)), nullptr, false, nullptr, false, std::move (first));
    ASSERT_EQ (second.get(), firstEdit);

    const auto tracks = audioTracks (*second);
    ASSERT_EQ (tracks.size(), 3);
    EXPECT_EQ (tracks[1]->getClips().size(), 1) << "the old clip is gone, the new one is there";
    EXPECT_EQ (firstPluginName (*tracks[1]), "synth/3") << "a track holding an instrument gets no second one";
    EXPECT_TRUE (second->getMasterPluginList().getPlugins().isEmpty());
    EXPECT_DOUBLE_EQ (bpmOf (*second), 100.0) << "a matched tempo stays in a reused edit";
    EXPECT_NEAR (loopEnd (*second), 1.0 * 120.0 / 120.0, 1.0e-9);
}

TEST_F (PreviewEditTests, AProgressionLoopsOverItsFirst128Beats)
{
    for (auto type : { "PROGRESSION", "BASSPATTERN", "CHORDPATTERN" })
    {
        SCOPED_TRACE (type);
        auto edit = previewPreset (juce::ValueTree (type));
        ASSERT_NE (edit, nullptr);
        EXPECT_DOUBLE_EQ (loopEnd (*edit), 64.0);

        auto* clip = dynamic_cast<MidiClip*> (audioTracks (*edit)[1]->getClips().getFirst());
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (clip->getPosition().time, TimeRange::between (TimePosition(), TimePosition::fromSeconds (64.0)));
        EXPECT_EQ (firstPluginName (*audioTracks (*edit)[1]), "synth/3");
    }
}

TEST_F (PreviewEditTests, AProgressionPreviewPlaysItsChordsTwoOctavesUp)
{
    juce::ValueTree progression ("PROGRESSION");
    progression.appendChild (juce::ValueTree ("PROGRESSIONITEM", { { "chordName", "i" } }), nullptr);
    progression.appendChild (juce::ValueTree ("PROGRESSIONITEM", { { "name", "v" } }), nullptr);

    auto edit = previewPreset (progression);
    ASSERT_NE (edit, nullptr);
    EXPECT_DOUBLE_EQ (loopEnd (*edit), 64.0);

    auto* clip = dynamic_cast<MidiClip*> (audioTracks (*edit)[1]->getClips().getFirst());
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getName(), "New MIDI Clip");

    auto* generator = clip->getPatternGenerator();
    ASSERT_NE (generator, nullptr);
    EXPECT_EQ (generator->mode.get(), PatternGenerator::Mode::chords);
    EXPECT_EQ (generator->getChordNames (true), juce::StringArray ({ "i", "v" }));
    EXPECT_FALSE (progression.getChild (0).getParent().getParent().isValid()) << "the preset itself stays out of the edit";

    // C major (the new edit's key) at octave 6: I and V held for 4 beats each, over all 128 beats.
    const auto& notes = clip->getSequence().getNotes();
    ASSERT_EQ (notes.size(), 16 * 6);

    juce::Array<int> firstBar;

    for (auto* n : notes)
        if (n->getStartBeat().inBeats() < 8.0)
            firstBar.add (n->getNoteNumber() * 100 + (int) n->getStartBeat().inBeats() * 10 + (int) n->getLengthBeats().inBeats());

    firstBar.sort();
    EXPECT_EQ (firstBar, (juce::Array<int> { 6004, 6404, 6704, 6744, 7144, 7444 }));
}

TEST_F (PreviewEditTests, APatternPreviewPlaysThePatternUnderTheFirstDegree)
{
    struct Case
    {
        const char* type;
        juce::Array<int> firstBar; // note number * 100 + start beat
    };

    for (auto& c : { Case { "BASSPATTERN", { 6000, 6702 } }, Case { "CHORDPATTERN", { 6000, 6002, 6400, 6402, 6700, 6702 } } })
    {
        SCOPED_TRACE (c.type);

        // One 4-beat bar: a note on the root at 0 and one on the fifth degree at 2 (for the
        // chord pattern "pitch" means nothing: the whole chord plays twice).
        juce::ValueTree bar ("BAR", { { "length", 4 } });
        bar.appendChild (juce::ValueTree ("NOTE", { { "start", 0.0 }, { "length", 1.0 }, { "velocity", 100 }, { "pitch", 0 } }), nullptr);
        bar.appendChild (juce::ValueTree ("NOTE", { { "start", 2.0 }, { "length", 1.0 }, { "velocity", 100 }, { "pitch", 4 } }), nullptr);
        juce::ValueTree preset (c.type);
        preset.appendChild (bar, nullptr);

        auto edit = previewPreset (preset);
        ASSERT_NE (edit, nullptr);
        EXPECT_DOUBLE_EQ (loopEnd (*edit), 64.0);

        auto* clip = dynamic_cast<MidiClip*> (audioTracks (*edit)[1]->getClips().getFirst());
        ASSERT_NE (clip, nullptr);
        auto* generator = clip->getPatternGenerator();
        ASSERT_NE (generator, nullptr);
        EXPECT_EQ (generator->octave.get(), 6);
        EXPECT_EQ (generator->getChordNames (true), juce::StringArray ({ "i" }));
        EXPECT_TRUE (generator->state.getChildWithName (c.type).isValid());

        juce::Array<int> firstBar;
        int total = 0;

        for (auto* n : clip->getSequence().getNotes())
        {
            ++total;
            EXPECT_EQ (n->getVelocity(), 100);

            if (n->getStartBeat().inBeats() < 4.0)
                firstBar.add (n->getNoteNumber() * 100 + (int) n->getStartBeat().inBeats());
        }

        firstBar.sort();
        EXPECT_EQ (firstBar, c.firstBar);
        EXPECT_EQ (total, 32 * c.firstBar.size());
    }
}

TEST_F (PreviewEditTests, ABrokenPresetStateGivesAnEditWithoutClip)
{
    // Counts far larger than the bytes that follow them must not make the reader reserve or loop.
    juce::MemoryOutputStream hostile;
    hostile.writeString ("MIDICLIP");
    hostile.writeCompressedInt (0x7fffffff);
    juce::MemoryOutputStream hugeChildren;
    hugeChildren.writeString ("MIDICLIP");
    hugeChildren.writeCompressedInt (0);
    hugeChildren.writeCompressedInt (0x7fffffff);

    for (auto text : { juce::String ("not base64 at all!"), juce::String(), hostile.getMemoryBlock().toBase64Encoding(),
                       hugeChildren.getMemoryBlock().toBase64Encoding() })
    {
        auto edit = previewPreset (juce::ValueTree ("MIDICLIP", { { "state", text } }));
        ASSERT_NE (edit, nullptr);

        for (auto* t : audioTracks (*edit))
            EXPECT_TRUE (t->getClips().isEmpty());
    }
}

TEST_F (PreviewEditTests, AMidiFileWithoutEventsAfterItsStartGetsTwoSeconds)
{
    juce::MidiMessageSequence track;
    addNote (track, 1, 0.0, 0.0);
    auto edit = previewFile (writeMidiFile ("empty.mid", track, {}));
    ASSERT_NE (edit, nullptr);

    auto* clip = dynamic_cast<MidiClip*> (audioTracks (*edit)[1]->getClips().getFirst());
    ASSERT_NE (clip, nullptr);
    EXPECT_DOUBLE_EQ (clip->getPosition().getLength().inSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (loopEnd (*edit), 2.0);
    EXPECT_DOUBLE_EQ (bpmOf (*edit), 120.0);
    EXPECT_EQ (firstPluginName (*audioTracks (*edit)[1]), "synth/3");
}

TEST_F (PreviewEditTests, AMidiFileTakesItsTempoAndGoesToTheDrumTrackWhenMostlyOnChannel10)
{
    struct Case
    {
        int drumNotes, otherNotes, expectedTrack;
    };

    // More than 90 % of the note-ons on channel 10 make drums; exactly 90 % does not.
    for (auto c : { Case { 10, 0, 2 }, Case { 19, 1, 2 }, Case { 9, 1, 1 } })
    {
        SCOPED_TRACE (juce::String (c.drumNotes) + "/" + juce::String (c.otherNotes));
        juce::MidiMessageSequence track;

        // At 60 bpm a quarter note is a second; the last note ends at 4 s.
        for (int i = 0; i < c.drumNotes; ++i)
            addNote (track, 10, 960.0, 960.0 * 2);

        for (int i = 0; i < c.otherNotes; ++i)
            addNote (track, 1, 0.0, 960.0 * 4);

        if (c.otherNotes == 0)
            track.addEvent (juce::MidiMessage::noteOff (10, 61), 960.0 * 4);

        auto edit = previewFile (writeMidiFile ("notes.mid", track, 60.0));
        ASSERT_NE (edit, nullptr);
        EXPECT_DOUBLE_EQ (bpmOf (*edit), 60.0);

        const auto tracks = audioTracks (*edit);
        auto* clip = dynamic_cast<MidiClip*> (tracks[c.expectedTrack]->getClips().getFirst());
        ASSERT_NE (clip, nullptr);
        EXPECT_EQ (firstPluginName (*tracks[c.expectedTrack]), c.expectedTrack == 2 ? "drums/3" : "synth/3");
        EXPECT_NEAR (clip->getPosition().getLength().inSeconds(), 4.0, 1.0e-6);
        EXPECT_NEAR (loopEnd (*edit), 4.0, 1.0e-6);

        // Every channel is moved onto the clip's, so every note is imported, at its beat.
        const auto& notes = clip->getSequence().getNotes();
        ASSERT_EQ (notes.size(), c.drumNotes + c.otherNotes);
        EXPECT_NEAR (notes.getLast()->getStartBeat().inBeats(), 1.0, 1.0e-6);
    }
}

TEST_F (PreviewEditTests, MatchingTempoRescalesAMidiFile)
{
    juce::MidiMessageSequence track;
    addNote (track, 1, 0.0, 960.0 * 4); // four beats: 4 s at 60 bpm

    auto match = editToMatch();
    setBpm (*match, 120.0);
    bool matched = false;
    auto edit = previewFile (writeMidiFile ("slow.mid", track, 60.0), match.get(), true, &matched);
    ASSERT_NE (edit, nullptr);
    EXPECT_TRUE (matched);
    EXPECT_DOUBLE_EQ (bpmOf (*edit), 120.0);
    EXPECT_NEAR (loopEnd (*edit), 2.0, 1.0e-6);
}

TEST_F (PreviewEditTests, AnUnreadableMidiFileGivesAnEditWithoutClip)
{
    auto f = file ("broken.mid");
    ASSERT_TRUE (f.replaceWithText ("MThd but not really"));

    for (auto& candidate : { f, file ("missing.mid") })
    {
        auto edit = previewFile (candidate);
        ASSERT_NE (edit, nullptr);

        for (auto* t : audioTracks (*edit))
            EXPECT_TRUE (t->getClips().isEmpty());
    }
}

TEST_F (PreviewEditTests, AnAudioFilePlaysOnTheFirstTrackOverItsLength)
{
    const auto wav = zephlan::test::writeSineWavFile (file ("tone.WAV"), 2, 66150, 44100.0);

    auto edit = previewFile (wav);
    ASSERT_NE (edit, nullptr);

    auto* clip = dynamic_cast<WaveAudioClip*> (audioTracks (*edit)[0]->getClips().getFirst());
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getSourceFile().getFile(), wav);
    EXPECT_EQ (clip->state.getProperty ("source").toString(), wav.getFullPathName());
    EXPECT_FALSE (static_cast<bool> (clip->state.getProperty ("proxyAllowed", true)));
    EXPECT_FALSE (clip->state.hasProperty ("elastiqueMode")) << "without an edit to match the stretch settings stay as they are";
    EXPECT_NEAR (clip->getPosition().getLength().inSeconds(), 1.5, 1.0e-9);
    EXPECT_NEAR (loopEnd (*edit), 1.5, 1.0e-9);
    EXPECT_NEAR (edit->getMasterVolumePlugin()->volParam->getCurrentValue(), std::exp (-0.3f), 1.0e-6) << "previews play at 0 dB";

    // Matching against an edit switches stretching off and copies the tempo; a file without
    // beats keeps its length, so no tempo counts as matched.
    auto match = editToMatch();
    setBpm (*match, 90.0);
    bool matched = true;
    auto matchedEdit = previewFile (wav, match.get(), true, &matched);
    auto* matchedClip = dynamic_cast<WaveAudioClip*> (audioTracks (*matchedEdit)[0]->getClips().getFirst());
    ASSERT_NE (matchedClip, nullptr);
    EXPECT_EQ (matchedClip->getTimeStretchMode(), 0);
    EXPECT_TRUE (matchedClip->state.hasProperty ("elastiqueMode"));
    EXPECT_DOUBLE_EQ (bpmOf (*matchedEdit), 90.0);
    EXPECT_FALSE (matched);
    EXPECT_NEAR (matchedClip->getPosition().getLength().inSeconds(), 1.5, 1.0e-9);
}

TEST_F (PreviewEditTests, AnAudioLoopFollowsTheTempoAndKeyOfTheEditToMatch)
{
    // Two seconds holding four beats (120 bpm) in A, as an acidized WAV file carries them.
    juce::StringPairArray metadata;
    metadata.set ("acid beats", "4");
    metadata.set ("acid numerator", "4");
    metadata.set ("acid denominator", "4");
    metadata.set ("acid root set", "1");
    metadata.set ("acid root note", "57");

    const auto wav = file ("loop.wav");
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        const auto audio = zephlan::test::makeSine (1, 88200, 44100.0, 440.0);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    auto match = editToMatch();
    setBpm (*match, 60.0);

    struct Case
    {
        bool matchTempo, matchPitch;
        double expectedLength;
        bool expectedAutoTempo, expectedAutoPitch;
    };

    for (auto c : { Case { true, false, 4.0, true, false },
                    Case { false, true, 2.0, true, true },
                    Case { true, true, 4.0, true, true } })
    {
        SCOPED_TRACE (juce::String (c.matchTempo ? "tempo " : "") + (c.matchPitch ? "pitch" : ""));
        bool matched = false;
        auto edit = Edit::createEditForPreviewingFile (*engine, wav, match.get(), c.matchTempo, c.matchPitch, &matched,
                                                       instrument ("synth"), instrument ("drums"), false, {});
        ASSERT_NE (edit, nullptr);

        auto* clip = dynamic_cast<WaveAudioClip*> (audioTracks (*edit)[0]->getClips().getFirst());
        ASSERT_NE (clip, nullptr);

        const auto loopInfo = clip->state.getChildWithName ("LOOPINFO");
        EXPECT_EQ ((double) loopInfo.getProperty ("numBeats"), 4.0) << "the file's loop information is the clip's";
        EXPECT_EQ ((int) loopInfo.getProperty ("rootNote"), 57);

        EXPECT_EQ (matched, c.matchTempo);
        EXPECT_NEAR (clip->getPosition().getLength().inSeconds(), c.expectedLength, 1.0e-9);
        EXPECT_NEAR (loopEnd (*edit), c.expectedLength, 1.0e-9);
        EXPECT_EQ (clip->getTimeStretchMode(), 6);
        EXPECT_EQ ((bool) clip->state.getProperty ("autoTempo"), c.expectedAutoTempo);
        EXPECT_EQ ((bool) clip->state.getProperty ("autoPitch"), c.expectedAutoPitch);
        EXPECT_TRUE (clip->isLooping()) << "the loop covers the whole source";
        EXPECT_EQ ((double) clip->state.getProperty ("loopStartBeats"), 0.0);
        EXPECT_EQ ((double) clip->state.getProperty ("loopLengthBeats"), 4.0);
    }

    // A file with beats but no key follows the tempo and leaves the pitch alone.
    metadata.set ("acid root set", "0");
    metadata.set ("MidiUnityNote", "0");
    const auto noKey = file ("nokey.wav");
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (new juce::FileOutputStream (noKey), 44100.0, 1, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        const auto audio = zephlan::test::makeSine (1, 88200, 44100.0, 440.0);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    auto edit = Edit::createEditForPreviewingFile (*engine, noKey, match.get(), false, true, nullptr, instrument ("synth"),
                                                   instrument ("drums"), false, {});
    auto* clip = dynamic_cast<WaveAudioClip*> (audioTracks (*edit)[0]->getClips().getFirst());
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ ((int) clip->state.getChildWithName ("LOOPINFO").getProperty ("rootNote"), -1);
    EXPECT_FALSE ((bool) clip->state.getProperty ("autoPitch"));
    EXPECT_FALSE (clip->isLooping());
    EXPECT_EQ (clip->getTimeStretchMode(), 0);
    EXPECT_NEAR (clip->getPosition().getLength().inSeconds(), 2.0, 1.0e-9);
}

TEST_F (PreviewEditTests, AClipPreviewCopiesTheClipWithItsEditsTempoAndTemporaryFolder)
{
    auto source = Edit::createEdit (*engine, Edit::forEditing);
    setBpm (*source, 90.0);
    source->pitchSequence.getPitch (0)->setPitch (65);
    auto* sourceTrack = audioTracks (*source).getFirst();
    auto sourceClip = insertMidiClip (*sourceTrack, "riff", TimeRange::between (TimePosition::fromSeconds (2.0), TimePosition::fromSeconds (5.0)));
    ASSERT_NE (sourceClip, nullptr);
    sourceClip->getSequence().addNote (62, 0.0, 1.0, 90, 0, nullptr);

    auto edit = Edit::createEditForPreviewingClip (*sourceClip);
    ASSERT_NE (edit, nullptr);
    EXPECT_TRUE (edit->isPreviewEdit);
    EXPECT_EQ (edit->getTempDirectory (false), source->getTempDirectory (false));
    EXPECT_DOUBLE_EQ (bpmOf (*edit), 90.0);
    EXPECT_EQ (edit->pitchSequence.getPitch (0)->pitch.get(), 65);

    auto* track = audioTracks (*edit).getFirst();
    auto* copy = dynamic_cast<MidiClip*> (track->getClips().getFirst());
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getName(), "riff");
    EXPECT_EQ (copy->getPosition().time, sourceClip->getPosition().time);
    EXPECT_EQ (copy->getSequence().getNotes().size(), 1);
    EXPECT_EQ (track->getOutput().getOutputName(), "(default MIDI output)");
    EXPECT_EQ (sourceTrack->getClips().size(), 1) << "the source keeps its clip";
}
