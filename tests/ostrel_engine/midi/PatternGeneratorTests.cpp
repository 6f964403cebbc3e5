#include "../model/tracks/TrackTestSupport.h"

#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/midi/ostrel_PatternGenerator.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_PitchSequence.h>
#include <ostrel_engine/model/edit/ostrel_PitchSetting.h>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::TimeDuration;
using ostrel::core::TimePosition;
using ostrel::core::TimeRange;

namespace
{
    /** A generated note: number, start, length, velocity, muted, colour. */
    struct Note
    {
        int number;
        double start, length;
        int velocity = 127;
        bool muted = false;
        int colour = 0;

        bool operator== (const Note& o) const
        {
            return number == o.number && std::abs (start - o.start) < 1e-9 && std::abs (length - o.length) < 1e-9
                   && velocity == o.velocity && muted == o.muted && colour == o.colour;
        }

        friend std::ostream& operator<< (std::ostream& os, const Note& n)
        {
            return os << "{" << n.number << " @" << n.start << " +" << n.length << " v" << n.velocity << (n.muted ? " muted" : "")
                      << " c" << n.colour << "}";
        }
    };

    class PatternGeneratorTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            edit = Edit::createEdit (*engine, Edit::forEditing);
            edit->ensureNumberOfAudioTracks (1);
            edit->tempoSequence.flushPendingUpdates();
        }

        void TearDown() override
        {
            edit.reset();
            TracksFixture::TearDown();
        }

        /** A MIDI clip of the given beats at 120 bpm (two beats a second) with a generator. */
        PatternGenerator& makeGenerator (double beats, PatternGenerator::Mode mode, const juce::StringArray& progression)
        {
            auto* track = getTracksOfType<AudioTrack> (*edit, true).getFirst();
            clip = insertMidiClip (*track, "clip", TimeRange::between (TimePosition(), TimePosition::fromSeconds (beats / 2.0)));
            auto& g = *clip->getPatternGenerator();
            g.mode = mode;
            g.setChordProgression (progression);
            return g;
        }

        std::vector<Note> notes() const
        {
            std::vector<Note> result;

            for (auto* n : clip->getSequence().getNotes())
                result.push_back ({ n->getNoteNumber(), n->getStartBeat().inBeats(), n->getLengthBeats().inBeats(), n->getVelocity(),
                                    n->isMute(), n->getColour() });

            std::sort (result.begin(), result.end(), [] (auto& a, auto& b)
                       { return std::tie (a.start, a.number) < std::tie (b.start, b.number); });
            return result;
        }

        static juce::ValueTree bar (int length, std::initializer_list<std::pair<double, int>> startsAndPitches)
        {
            juce::ValueTree b ("BAR", { { "length", length } });

            for (auto [start, pitch] : startsAndPitches)
                b.appendChild (juce::ValueTree ("NOTE", { { "start", start }, { "length", 1.0 }, { "velocity", 100 }, { "pitch", pitch } }),
                               nullptr);

            return b;
        }

        static juce::ValueTree pattern (const char* type, const juce::ValueTree& b)
        {
            juce::ValueTree p (type);
            p.appendChild (b, nullptr);
            return p;
        }

        std::unique_ptr<Edit> edit;
        MidiClip::Ptr clip;
    };
} // namespace

//==============================================================================
TEST_F (PatternGeneratorTests, AClipMakesItsGeneratorOnDemandWithDefaultsAndUndoRemovesIt)
{
    auto* track = getTracksOfType<AudioTrack> (*edit, true).getFirst();
    clip = insertMidiClip (*track, "clip", TimeRange::between (TimePosition(), TimePosition::fromSeconds (2.0)));
    edit->getUndoManager().beginNewTransaction();

    auto* g = clip->getPatternGenerator();
    ASSERT_NE (g, nullptr);
    EXPECT_EQ (g, clip->getPatternGenerator());
    EXPECT_EQ (g->mode.get(), PatternGenerator::Mode::off);
    EXPECT_EQ (g->octave.get(), 4);
    EXPECT_EQ (g->arpStyle.get(), "0123");
    EXPECT_TRUE (g->state.getChildWithName ("PROGRESSION").isValid());
    EXPECT_TRUE (g->getItems().isEmpty());

    edit->getUndoManager().undo();
    EXPECT_FALSE (clip->state.getChildWithName ("PATTERNGENERATOR").isValid());
}

TEST_F (PatternGeneratorTests, AClipLoadedWithAGeneratorConvertsOlderChordNames)
{
    auto state = juce::ValueTree::fromXml (R"(<MIDICLIP id="77" start="0" length="2">
        <PATTERNGENERATOR mode="2"><PROGRESSION>
          <PROGRESSIONITEM name="Bbmaj7"/><PROGRESSIONITEM name="Am" chordName="C"/>
        </PROGRESSION></PATTERNGENERATOR></MIDICLIP>)");
    auto* track = getTracksOfType<AudioTrack> (*edit, true).getFirst();
    clip = dynamic_cast<MidiClip*> (insertClipWithState (*track, state));
    ASSERT_NE (clip, nullptr);

    auto& g = *clip->getPatternGenerator();
    EXPECT_EQ (g.getChordNames (true), juce::StringArray ({ "BbM7", "C" }));
    auto items = g.state.getChildWithName ("PROGRESSION");
    EXPECT_FALSE (items.getChild (0).hasProperty ("name"));
    EXPECT_TRUE (items.getChild (1).hasProperty ("name"));
}

TEST_F (PatternGeneratorTests, EditingTheProgressionKeepsNumeralFormAndLimits)
{
    auto& g = makeGenerator (8.0, PatternGenerator::Mode::chords, { "IV7", "V", "Im7", "C#m" });
    EXPECT_EQ (g.getChordNames (true), juce::StringArray ({ "iv7", "v", "i7", "C#m" }));

    g.moveItem (0, 3);
    EXPECT_EQ (g.getChordNames (true), juce::StringArray ({ "v", "i7", "iv7", "C#m" }));
    g.moveItem (3, 0);
    EXPECT_EQ (g.getChordNames (true), juce::StringArray ({ "C#m", "v", "i7", "iv7" }));
    g.removeItems (2, 100);
    EXPECT_EQ (g.getChordNames (true), juce::StringArray ({ "C#m", "v" }));

    juce::StringArray many;

    for (int i = 0; i < 70; ++i)
        many.add ("i");

    g.setChordProgression (many);
    EXPECT_EQ (g.getItems().size(), 64);
    g.addChord ("v");
    EXPECT_EQ (g.getItems().size(), 64);
    g.duplicateItem (0);
    EXPECT_EQ (g.getItems().size(), 65);

    g.getItems()[0]->lengthInBeats = ostrel::core::BeatDuration::fromBeats (2000.0);
    g.getItems()[1]->lengthInBeats = ostrel::core::BeatDuration::fromBeats (1023.0);
    g.limitItemLengths();
    EXPECT_EQ (g.getItems()[0]->lengthInBeats.get().inBeats(), 1024.0);
    EXPECT_EQ (g.getItems()[1]->lengthInBeats.get().inBeats(), 1023.0);
}

TEST_F (PatternGeneratorTests, ArpeggioStylesFollowStepsAndDirection)
{
    auto& g = makeGenerator (4.0, PatternGenerator::Mode::arpeggio, { "i" });

    g.arpSteps = 3;
    EXPECT_EQ (g.arpStyle.get(), "012");
    EXPECT_EQ (g.getArpStyles(), juce::StringArray ({ "012", "021", "102", "120", "201", "210" }));
    g.arpUpDown = true;
    EXPECT_EQ (g.arpStyle.get(), "0121");
    g.arpSteps = 4;
    EXPECT_EQ (g.arpStyle.get(), "012321");

    g.arpUpDown = false;
    g.arpSteps = 3;
    g.arpStyle = "3210";
    g.arpSteps = 4;
    EXPECT_EQ (g.arpStyle.get(), "3210"); // already of the expected length
}

TEST_F (PatternGeneratorTests, ChordsModeHoldsEveryChordOfTheProgressionInTheKey)
{
    auto& g = makeGenerator (12.0, PatternGenerator::Mode::chords, { "i", "iv7" });
    g.generatePattern();

    // 4-beat items repeat through the 12-beat clip: I, IV7, I in C major, octave 4.
    EXPECT_EQ (notes(), (std::vector<Note> { { 36, 0, 4 }, { 40, 0, 4 }, { 43, 0, 4 },
                                              { 41, 4, 4 }, { 45, 4, 4 }, { 48, 4, 4 }, { 52, 4, 4 },
                                              { 36, 8, 4 }, { 40, 8, 4 }, { 43, 8, 4 } }));
    EXPECT_EQ (g.hash.get(), PatternGenerator::getNotesHash (clip->getSequence(), 2));
    EXPECT_TRUE (g.isUnchangedSinceGenerated());

    // The whole generation is one undoable step.
    edit->getUndoManager().beginNewTransaction();
    g.mode = PatternGenerator::Mode::off;
    g.generatePattern();
    EXPECT_TRUE (notes().empty());
    EXPECT_EQ (g.hash.get(), 0);
    edit->getUndoManager().undo();
    EXPECT_EQ (notes().size(), 10u);
}

TEST_F (PatternGeneratorTests, ChordPatternBarsRepeatAndAreCutAtTheChordEnd)
{
    auto& g = makeGenerator (10.0, PatternGenerator::Mode::chords, { "C5" });
    g.getItems()[0]->lengthInBeats = ostrel::core::BeatDuration::fromBeats (6.0);
    g.setChordPattern (pattern ("CHORDPATTERN", bar (4, { { 0.0, 0 }, { 2.0, 0 }, { 5.5, 0 } })));
    g.gate = 50.0f;
    g.velocity = 50.0f;
    g.generatePattern();

    // Power chord C (steps 0, 7) at octave 4: 36 and 43, at 0, 2 and 4 and at 5.5 (past the
    // bar's 4 beats but inside the chord); the second chord starts the bar again at 6 and the
    // clip ends at 10.
    std::vector<Note> expected;

    for (double start : { 0.0, 2.0, 4.0, 5.5, 6.0, 8.0 })
    {
        expected.push_back ({ 36, start, 0.5, 50 });
        expected.push_back ({ 43, start, 0.5, 50 });
    }

    EXPECT_EQ (notes(), expected);
}

TEST_F (PatternGeneratorTests, CorruptStoredNumbersGiveNotesOutOfRangeNotOverflows)
{
    auto& g = makeGenerator (4.0, PatternGenerator::Mode::bass, { "i" });
    g.octave = std::numeric_limits<int>::max();
    g.getItems()[0]->inversion = std::numeric_limits<int>::min();

    juce::ValueTree b ("BAR", { { "length", 1.0e300 } });
    b.appendChild (juce::ValueTree ("NOTE", { { "start", 0.0 }, { "length", 1.0 }, { "velocity", 100 }, { "octave", -1.0e20 } }), nullptr);
    g.setBassPattern (pattern ("BASSPATTERN", b));

    for (auto mode : { PatternGenerator::Mode::bass, PatternGenerator::Mode::chords, PatternGenerator::Mode::arpeggio,
                       PatternGenerator::Mode::melody })
    {
        g.mode = mode;
        g.generatePattern();
        EXPECT_TRUE (notes().empty());
    }
}

TEST_F (PatternGeneratorTests, ChordVoicingFlagsAddOctavesAndSpread)
{
    auto& g = makeGenerator (4.0, PatternGenerator::Mode::chords, { "CM" });
    g.octaveDown = true;
    g.octaveUp = true;
    g.spread = true;
    g.generatePattern();

    // Steps 0 4 7 become 0 7 -12 12 16, each at 48 + step - 12.
    EXPECT_EQ (notes(), (std::vector<Note> { { 24, 0, 4 }, { 36, 0, 4 }, { 43, 0, 4 }, { 48, 0, 4 }, { 52, 0, 4 } }));
}

TEST_F (PatternGeneratorTests, BassPlaysScaleDegreesAboveEachChordRoot)
{
    auto& g = makeGenerator (4.0, PatternGenerator::Mode::bass, { "i" });
    g.generatePattern();
    EXPECT_EQ (notes(), (std::vector<Note> { { 36, 0, 4 } })) << "without a pattern the root is held";

    g.setChordProgression ({ "I", "ii", "vii" });
    clip->setLength (TimeDuration::fromSeconds (6.0));
    auto b = bar (4, { { 0.0, 0 }, { 2.0, 4 } });
    b.getChild (1).setProperty ("octave", 1, nullptr);
    g.setBassPattern (pattern ("BASSPATTERN", b));
    g.generatePattern();

    // The fifth degree above each chord's degree, one octave up: C/G, D/A, B/F.
    EXPECT_EQ (notes(), (std::vector<Note> { { 36, 0, 1, 100 }, { 55, 2, 1, 100 }, { 38, 4, 1, 100 }, { 57, 6, 1, 100 },
                                              { 47, 8, 1, 100 }, { 65, 10, 1, 100 } }));
}

TEST_F (PatternGeneratorTests, BassFollowsAKeyOtherThanC)
{
    edit->pitchSequence.getPitch (0)->setPitch (62); // D major
    auto& g = makeGenerator (4.0, PatternGenerator::Mode::bass, { "ii" });
    g.setBassPattern (pattern ("BASSPATTERN", bar (4, { { 0.0, 0 }, { 2.0, 4 } })));
    g.generatePattern();

    // ii of D major is E; the fifth degree above it is B.
    EXPECT_EQ (notes(), (std::vector<Note> { { 40, 0, 1, 100 }, { 47, 2, 1, 100 } }));
}

TEST_F (PatternGeneratorTests, EachItemTakesTheNextPatternBarEvenWithoutAChord)
{
    auto& g = makeGenerator (12.0, PatternGenerator::Mode::bass, { "i", "i", "i" });

    for (auto* item : g.getItems())
        item->lengthInBeats = ostrel::core::BeatDuration::fromBeats (4.0);

    g.getItems()[1]->chordName = juce::String();

    juce::ValueTree twoBars ("BASSPATTERN");
    twoBars.appendChild (bar (4, { { 0.0, 0 } }), nullptr);
    twoBars.appendChild (bar (4, { { 0.0, 4 } }), nullptr);
    g.setBassPattern (twoBars);
    g.generatePattern();

    // The silent second item uses up the second bar, so the third item starts the first again.
    EXPECT_EQ (notes(), (std::vector<Note> { { 36, 0, 1, 100 }, { 36, 8, 1, 100 } }));
}

TEST_F (PatternGeneratorTests, ArpeggioStepsThroughTheChordOverItsRoot)
{
    auto& g = makeGenerator (4.0, PatternGenerator::Mode::arpeggio, { "i" });
    g.generatePattern();
    EXPECT_EQ (notes(), (std::vector<Note> { { 24, 0, 4 }, { 36, 0, 1 }, { 40, 1, 1 }, { 43, 2, 1 }, { 48, 3, 1 } }));

    g.arpPatternLength = 3.0f;
    g.arpPlayroot = false;
    g.arpStyle = "0129";
    g.generatePattern();
    EXPECT_EQ (notes(), (std::vector<Note> { { 36, 0, 0.75 }, { 40, 0.75, 0.75 }, { 43, 1.5, 0.75 }, { 36, 2.25, 0.75 },
                                              { 36, 3, 0.75 }, { 40, 3.75, 0.25 } }));
}

TEST_F (PatternGeneratorTests, MelodyOffersMutedScaleNotesColouredByTheChord)
{
    auto& g = makeGenerator (1.0, PatternGenerator::Mode::melody, { "i" });
    g.generatePattern();
    EXPECT_EQ (notes(), (std::vector<Note> { { 36, 0, 1, 127, true }, { 40, 0, 1, 127, true }, { 43, 0, 1, 127, true },
                                              { 48, 0, 1, 127, true }, { 52, 0, 1, 127, true }, { 55, 0, 1, 127, true } }));

    g.allNotes = true;
    g.generatePattern();
    std::vector<Note> expected;

    for (int n : { 36, 38, 40, 41, 43, 45, 47, 48, 50, 52, 53, 55, 57, 59 })
        expected.push_back ({ n, 0, 1, 127, true, juce::Array<int> { 36, 40, 43, 48, 52, 55 }.contains (n) ? 0 : 2 });

    EXPECT_EQ (notes(), expected);
}

TEST_F (PatternGeneratorTests, MovingTheClipRegeneratesOnlyAnUnchangedPattern)
{
    auto& g = makeGenerator (4.0, PatternGenerator::Mode::chords, { "i" });
    g.generatePattern();

    clip->setLength (TimeDuration::fromSeconds (4.0));
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([this] { return notes().size() == 6; }));

    clip->getSequence().getNotes().getFirst()->setVelocity (1, &edit->getUndoManager());
    clip->setLength (TimeDuration::fromSeconds (6.0));
    zephlan::test::runMessageLoopFor (50);
    EXPECT_EQ (notes().size(), 6u);
}
