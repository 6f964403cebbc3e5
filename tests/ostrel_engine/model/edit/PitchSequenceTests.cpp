#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_PitchSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    using PitchSequenceTests = TracksFixture;

    core::BeatPosition beat (double b) { return core::BeatPosition::fromBeats (b); }

    juce::String describe (const PitchSequence& seq)
    {
        juce::StringArray parts;

        for (auto* p : seq.getPitches())
            parts.add (juce::String (p->startBeat.get().inBeats()) + ":" + juce::String (p->pitch.get()));

        return parts.joinIntoString (" ");
    }
} // namespace

TEST_F (PitchSequenceTests, ANewEditHasOneKeyOfCAtBeatZeroShownOnTheTempoTrack)
{
    auto edit = loadEdit ("<EDIT/>");
    auto& seq = edit->pitchSequence;

    ASSERT_EQ (seq.getNumPitches(), 1);
    auto* key = seq.getPitch (0);
    EXPECT_EQ (describe (seq), "0:60");
    EXPECT_TRUE (key->accidentalsSharp.get());
    EXPECT_EQ (key->scale.get(), Scale::major);
    EXPECT_EQ (key->getName(), "C");
    EXPECT_EQ (key->getSelectableDescription(), "Key");
    EXPECT_EQ (key->type, TrackItem::Type::pitch);
    EXPECT_EQ (key->getTrack(), edit->getTempoTrack());

    // The last key change lasts one second.
    const auto pos = key->getPosition();
    EXPECT_DOUBLE_EQ (pos.getStart().inSeconds(), 0.0);
    EXPECT_DOUBLE_EQ (pos.getEnd().inSeconds(), 1.0);
    EXPECT_FALSE (edit->getUndoManager().canUndo()) << "making the default key is part of the load";
}

TEST_F (PitchSequenceTests, RootNamesFollowTheSpelling)
{
    auto edit = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='61'/><PITCH startBeat='4' pitch='70' accidentalsSharp='0'/>"
                          "</PITCHSEQUENCE></EDIT>");
    auto& seq = edit->pitchSequence;

    EXPECT_EQ (seq.getPitch (0)->getName(), "C#");
    EXPECT_EQ (seq.getPitch (1)->getName(), "Bb");

    // The first key's range ends where the next one starts (beat 4 = 2 s at 120 bpm).
    EXPECT_DOUBLE_EQ (seq.getPitch (0)->getPosition().getEnd().inSeconds(), 2.0);
}

TEST_F (PitchSequenceTests, InsertingOnTheBeatOfAKeySetsItsPitchInsteadOfAddingOne)
{
    struct Case
    {
        int pitch, expected;
    };

    for (auto c : { Case { 200, 127 }, Case { -1, 62 }, Case { 64, 64 } })
    {
        auto edit = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='62'/><PITCH startBeat='8' pitch='62'/></PITCHSEQUENCE></EDIT>");
        auto& seq = edit->pitchSequence;
        auto second = seq.getPitch (1);

        auto result = seq.insertPitch (beat (8.0), c.pitch);

        EXPECT_EQ (result.get(), second) << c.pitch;
        EXPECT_EQ (seq.getNumPitches(), 2) << c.pitch;
        EXPECT_EQ (second->pitch.get(), c.expected) << c.pitch;
    }
}

TEST_F (PitchSequenceTests, ANewKeyCopiesTheRootInEffectAndTakesDefaultsOtherwise)
{
    auto edit = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='62' accidentalsSharp='0' scale='1'/></PITCHSEQUENCE></EDIT>");
    auto& seq = edit->pitchSequence;

    auto added = seq.insertPitch (beat (8.0), -1);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (describe (seq), "0:62 8:62");
    EXPECT_TRUE (added->accidentalsSharp.get());
    EXPECT_EQ (added->scale.get(), Scale::major);

    // By time: 1 s at 120 bpm is beat 2, between the two keys.
    auto byTime = seq.insertPitch (core::TimePosition::fromSeconds (1.0));
    EXPECT_EQ (describe (seq), "0:62 2:62 8:62");
    EXPECT_EQ (seq.indexOfPitch (byTime.get()), 1);

    // A new key's pitch is stored as given; only setPitch limits it.
    seq.insertPitch (beat (12.0), 300);
    EXPECT_EQ (seq.getPitch (3)->pitch.get(), 300);
    seq.getPitch (3)->setPitch (300);
    EXPECT_EQ (seq.getPitch (3)->pitch.get(), 127);
    seq.getPitch (3)->setPitch (-4);
    EXPECT_EQ (seq.getPitch (3)->pitch.get(), 0);

    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (describe (seq), "0:62") << "one transaction for the changes of this test";
}

TEST_F (PitchSequenceTests, LookupsFindTheKeyInEffect)
{
    auto edit = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='60'/><PITCH startBeat='8' pitch='67'/></PITCHSEQUENCE></EDIT>");
    auto& seq = edit->pitchSequence;

    EXPECT_EQ (seq.getPitchAtBeat (beat (7.99))->pitch.get(), 60);
    EXPECT_EQ (seq.getPitchAtBeat (beat (8.0))->pitch.get(), 67);
    EXPECT_EQ (seq.getPitchAtBeat (beat (-3.0))->pitch.get(), 60);
    EXPECT_EQ (seq.getPitchAt (core::TimePosition::fromSeconds (3.99))->pitch.get(), 60);
    EXPECT_EQ (seq.getPitchAt (core::TimePosition::fromSeconds (4.0))->pitch.get(), 67);
    EXPECT_EQ (seq.indexOfPitch (nullptr), -1);
}

TEST_F (PitchSequenceTests, MovingAKeyLimitsSnapsAndSortsButNeverMovesTheFirst)
{
    auto edit = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='60'/><PITCH startBeat='4' pitch='62'/>"
                          "<PITCH startBeat='8' pitch='64'/></PITCHSEQUENCE></EDIT>");
    auto& seq = edit->pitchSequence;
    auto& um = edit->getUndoManager();

    seq.movePitchStart (*seq.getPitch (0), core::BeatDuration::fromBeats (3.0), false);
    seq.movePitchStart (*seq.getPitch (1), core::BeatDuration(), false);
    EXPECT_EQ (describe (seq), "0:60 4:62 8:64");
    EXPECT_FALSE (um.canUndo());

    seq.movePitchStart (*seq.getPitch (1), core::BeatDuration::fromBeats (6.0), false);
    EXPECT_EQ (describe (seq), "0:60 8:64 10:62") << "the moved key becomes the third";

    um.beginNewTransaction();
    seq.movePitchStart (*seq.getPitch (2), core::BeatDuration::fromBeats (-3.5), true);
    EXPECT_EQ (describe (seq), "0:60 6:62 8:64") << "6.5 rounds to the even 6";

    um.beginNewTransaction();
    seq.movePitchStart (*seq.getPitch (1), core::BeatDuration::fromBeats (-100.0), false);
    EXPECT_EQ (describe (seq), "0:60 0:62 8:64") << "not before 0, and the first stays first";

    seq.movePitchStart (*seq.getPitch (2), core::BeatDuration::fromBeats (1.0e12), false);
    EXPECT_EQ (seq.getPitch (2)->startBeat.get().inBeats(), 1.0e10);

    EXPECT_TRUE (um.undo());
    EXPECT_TRUE (um.undo());
    EXPECT_EQ (describe (seq), "0:60 8:64 10:62");
}

TEST_F (PitchSequenceTests, RemovingKeepsTheOnlyKey)
{
    auto edit = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='60'/><PITCH startBeat='4' pitch='62'/></PITCHSEQUENCE></EDIT>");
    auto& seq = edit->pitchSequence;

    seq.getPitch (1)->remove();
    EXPECT_EQ (describe (seq), "0:60");
    seq.getPitch (0)->remove();
    EXPECT_EQ (describe (seq), "0:60");

    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (describe (seq), "0:60 4:62");
}

TEST_F (PitchSequenceTests, KeyChangesReachTheTempoTableAsynchronously)
{
    auto edit = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='62' scale='1'/><PITCH startBeat='4' pitch='65'/>"
                          "</PITCHSEQUENCE></EDIT>");
    auto& tempo = edit->tempoSequence;

    auto keyAtBeat = [&tempo] (double b)
    {
        const auto& table = tempo.getTempoSections();
        const auto& s = table.sections[table.indexOfSectionAtBeat (b)];
        return juce::String (s.keyPitch) + "/" + juce::String (s.keyScale);
    };

    // The load puts the stored keys into the table.
    EXPECT_EQ (keyAtBeat (1.0), "62/1");
    EXPECT_EQ (keyAtBeat (5.0), "65/0");

    edit->pitchSequence.insertPitch (beat (8.0), 67);
    EXPECT_EQ (keyAtBeat (9.0), "65/0") << "nothing happens at once";
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return keyAtBeat (9.0) == "67/0"; }));

    // An attribute change: a query of the tempo sequence completes the pending rebuild.
    edit->pitchSequence.getPitch (0)->setPitch (50);
    tempo.flushPendingUpdates();
    EXPECT_EQ (keyAtBeat (1.0), "50/1");

    // An undo too.
    edit->getUndoManager().undo();
    tempo.flushPendingUpdates();
    EXPECT_EQ (keyAtBeat (1.0), "62/1");
    EXPECT_EQ (keyAtBeat (9.0), "65/0");
}

TEST_F (PitchSequenceTests, CopyFromReplacesTheKeys)
{
    auto source = loadEdit ("<EDIT><PITCHSEQUENCE><PITCH startBeat='0' pitch='55'/><PITCH startBeat='2' pitch='57'/></PITCHSEQUENCE></EDIT>");
    auto target = loadEdit ("<EDIT/>");

    target->pitchSequence.copyFrom (source->pitchSequence);
    EXPECT_EQ (describe (target->pitchSequence), "0:55 2:57");
    EXPECT_FALSE (target->getUndoManager().canUndo());
}
