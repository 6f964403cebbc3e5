#include "../../utilities/EngineTestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_QuantisationType.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
    core::BeatPosition beat (double b) { return core::BeatPosition::fromBeats (b); }

    /** An edit at the default 120 bpm in 4/4. */
    class QuantisationTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            edit = Edit::createEdit (*engine, Edit::forEditing);
            ASSERT_NE (edit, nullptr);
        }

        void TearDown() override
        {
            edit.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        static QuantisationType withType (const juce::String& type, float amount = 1.0f, bool noteOffs = true)
        {
            juce::ValueTree v ("QUANTISATION");
            v.setProperty ("type", type, nullptr).setProperty ("amount", amount, nullptr).setProperty ("quantiseNoteOffs", noteOffs, nullptr);
            return QuantisationType (v, nullptr);
        }

        /** A sequence with one note from on to off (seconds). */
        static juce::MidiMessageSequence note (double on, double off)
        {
            juce::MidiMessageSequence s;
            s.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), on);
            s.addEvent (juce::MidiMessage::noteOff (1, 60), off);
            s.updateMatchedPairs();
            return s;
        }

        static juce::String times (const juce::MidiMessageSequence& s)
        {
            juce::StringArray t;

            for (auto* e : s)
                t.add (juce::String (e->message.getTimeStamp(), 6));

            return t.joinIntoString (" ");
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
    };
} // namespace

TEST_F (QuantisationTests, TheTypeTextIsMatchedByItsDigitsAndSlashes)
{
    struct Case
    {
        const char* text;
        int index;
        double step;
    };

    for (auto c : { Case { "1/16 beat", 4, 0.0625 }, Case { "1/16", 4, 0.0625 }, Case { "1/16 note", 4, 0.0625 },
                    Case { "1 beat", 12, 1.0 }, Case { "1/2 bar", 11, 0.5 }, Case { "1/9 beat", 6, 1.0 / 9.0 },
                    Case { "1/3", 10, 1.0 / 3.0 }, Case { "straight", 0, 0.0 }, Case { "", 0, 0.0 }, Case { "1/5 beat", 0, 0.0 } })
    {
        auto q = withType (c.text);
        EXPECT_EQ (q.getTypeIndex(), c.index) << c.text;
        EXPECT_DOUBLE_EQ (q.getFractionOfBeat(), c.step) << c.text;
    }

    EXPECT_EQ (withType ("1/16").getTypeName (false), "1/16 beat");
    EXPECT_EQ (withType ("none").getTypeName (false), "(none)");

    const auto names = QuantisationType::getAvailableQuantiseTypes (false);
    ASSERT_EQ (names.size(), 13);
    EXPECT_EQ (names[0], "(none)");
    EXPECT_EQ (names[3], "1/24 beat");
    EXPECT_EQ (names[12], "1 beat");
}

TEST_F (QuantisationTests, DefaultsCopiesAndTheAmountLimits)
{
    QuantisationType q;
    EXPECT_TRUE (q.state.hasType ("QUANTISATION"));
    EXPECT_EQ (q.getTypeIndex(), 0);
    EXPECT_FLOAT_EQ (q.amount.get(), 1.0f);
    EXPECT_TRUE (q.quantiseNoteOffs.get());

    q.setAmount (1.5f);
    EXPECT_FLOAT_EQ (q.amount.get(), 1.0f);
    q.setAmount (-0.5f);
    EXPECT_FLOAT_EQ (q.amount.get(), 0.0f);
    q.setAmount (0.25f);
    EXPECT_FLOAT_EQ (q.amount.get(), 0.25f);

    EXPECT_FLOAT_EQ (withType ("1 beat", 1.5f).amount.get(), 1.5f) << "a stored amount is not limited";

    auto original = withType ("1/8 beat");
    QuantisationType copy (original);
    EXPECT_EQ (copy.getTypeIndex(), 7);
    copy.type = "1 beat";
    EXPECT_EQ (copy.getTypeIndex(), 12);
    EXPECT_EQ (original.getTypeIndex(), 7) << "the copy has a tree of its own";
}

TEST_F (QuantisationTests, UndoAndRedoOfTheTypeChangeTheGridAtOnce)
{
    juce::UndoManager um;
    juce::ValueTree v ("QUANTISATION");
    QuantisationType q (v, &um);

    q.type = "1/4 beat";
    um.beginNewTransaction();
    q.type = "1 beat";
    EXPECT_EQ (q.getTypeIndex(), 12);

    um.undo();
    EXPECT_EQ (q.getTypeIndex(), 9);
    EXPECT_DOUBLE_EQ (q.getFractionOfBeat(), 0.25);
    um.redo();
    EXPECT_EQ (q.getTypeIndex(), 12);

    v.setProperty ("type", "1/2 beat", nullptr);
    EXPECT_EQ (q.getTypeIndex(), 11);
}

TEST_F (QuantisationTests, BeatsAndTimesAreRoundedWithTheStrength)
{
    EXPECT_DOUBLE_EQ (withType ("1/16 beat").roundBeat (beat (1.03), 0.5).inBeats(), 1.0);
    EXPECT_DOUBLE_EQ (withType ("1/16 beat", 0.5f).roundBeat (beat (1.03), 0.5).inBeats(), 1.015);
    EXPECT_DOUBLE_EQ (withType ("1/16 beat").roundBeat (beat (1.03), 0.9999999999).inBeats(), 1.0625);
    EXPECT_DOUBLE_EQ (withType ("").roundBeat (beat (1.03), 0.5).inBeats(), 1.03);

    // 120 bpm in 4/4: a quarter beat lasts 0.125 s.
    auto quarter = withType ("1/4 beat");
    EXPECT_NEAR (quarter.roundTime (secs (0.06), 0.4999999999, *edit).inSeconds(), 0.0, 1e-9);
    EXPECT_NEAR (quarter.roundTime (secs (0.07), 0.4999999999, *edit).inSeconds(), 0.125, 1e-9);
    EXPECT_NEAR (quarter.roundTime (secs (0.0625), 0.4999999999, *edit).inSeconds(), 0.0, 1e-9) << "a half goes down";
    EXPECT_NEAR (quarter.roundTime (secs (0.125), 0.9999999999, *edit).inSeconds(), 0.125, 1e-9) << "on a line stays";
    EXPECT_NEAR (quarter.roundTime (secs (0.126), 0.9999999999, *edit).inSeconds(), 0.25, 1e-9);
    EXPECT_NEAR (withType ("1/4 beat", 0.5f).roundTime (secs (0.07), 0.4999999999, *edit).inSeconds(), 0.0975, 1e-9);
    EXPECT_DOUBLE_EQ (withType ("x").roundTime (secs (0.07), 0.4999999999, *edit).inSeconds(), 0.07);
}

TEST_F (QuantisationTests, SequencesMoveNoteOnsToTheNearestLineAndNoteOffsUp)
{
    {
        auto s = note (0.05, 0.06);
        withType ("1/4 beat").quantiseSequence (s, *edit, {});
        EXPECT_EQ (times (s), "0.000000 0.125000");
    }
    {
        auto s = note (0.05, 0.06);
        withType ("1/4 beat", 1.0f, false).quantiseSequence (s, *edit, {});
        EXPECT_EQ (times (s), "0.000000 0.010000") << "the note keeps its length";
    }
    {
        // Both ends land on one line: the note-off goes to the line after it.
        auto s = note (0.1, 0.11);
        withType ("1/4 beat").quantiseSequence (s, *edit, {});
        EXPECT_EQ (times (s), "0.125000 0.250000");
    }
    {
        // Times relative to an offset are quantised on the edit's grid.
        auto s = note (0.05, 0.06);
        withType ("1/4 beat").quantiseSequence (s, *edit, secs (1.0));
        EXPECT_EQ (times (s), "0.000000 0.125000");
        auto t = note (0.05, 0.06);
        withType ("1/4 beat").quantiseSequence (t, *edit, secs (1.05));
        EXPECT_EQ (times (t), "0.075000 0.200000");
    }
    for (auto q : { withType ("1/4 beat", 0.0f), withType ("") })
    {
        auto s = note (0.05, 0.06);
        q.quantiseSequence (s, *edit, {});
        EXPECT_EQ (times (s), "0.050000 0.060000") << "no strength, or no grid, changes nothing";
    }
}

TEST_F (QuantisationTests, OtherEventsStayAndTheSequenceStaysInOrder)
{
    juce::MidiMessageSequence s;
    s.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0.07);
    s.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0.1);
    s.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), 0.2); // a note-off by velocity
    s.addEvent (juce::MidiMessage::noteOff (1, 60), 0.3);
    s.updateMatchedPairs();

    withType ("1/4 beat").quantiseSequence (s, *edit, {});

    EXPECT_EQ (times (s), "0.100000 0.125000 0.250000 0.375000");
    EXPECT_TRUE (s.getEventPointer (0)->message.isController());
    EXPECT_TRUE (s.getEventPointer (1)->message.isNoteOn());
    EXPECT_EQ (s.getEventPointer (1)->noteOffObject, s.getEventPointer (3));
}
