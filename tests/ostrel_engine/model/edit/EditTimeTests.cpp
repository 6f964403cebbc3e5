#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditTime.h>
#include <ostrel_engine/model/edit/ostrel_TempoSections.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::BeatDuration;
using ostrel::core::BeatPosition;
using ostrel::core::TimeDuration;
using ostrel::core::TimePosition;

namespace
{
    EditTime seconds (double s) { return TimePosition::fromSeconds (s); }
    EditTime beats (double b) { return BeatPosition::fromBeats (b); }

    void expectSeconds (EditTime t, double s)
    {
        ASSERT_FALSE (t.isBeats());
        EXPECT_DOUBLE_EQ (std::get<TimePosition> (t.position).inSeconds(), s);
    }

    void expectBeats (EditTime t, double b)
    {
        ASSERT_TRUE (t.isBeats());
        EXPECT_DOUBLE_EQ (std::get<BeatPosition> (t.position).inBeats(), b);
    }

    /** 120 bpm up to beat 4 (2 s), then 60 bpm: beat 6 is at 4 s. */
    TempoSections slowingDown()
    {
        TempoSections::Section slow;
        slow.bpm = 60.0;
        slow.startTime = 2.0;
        slow.startBeat = 4.0;
        slow.secondsPerBeat = 1.0;
        slow.beatsPerSecond = 1.0;
        slow.firstBarTime = 2.0;
        slow.firstBarNumber = 1;
        return { { TempoSections::Section {}, slow } };
    }

    using EditTimeTests = EngineFixture;
} // namespace

TEST_F (EditTimeTests, MixedKindsConvertThroughTheEditsTempoSequence)
{
    auto engine = makeEngine();
    Edit edit (Edit::Options { *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing });
    TempoSequence tempo (edit);

    // a new sequence runs at 120 bpm in 4/4
    ASSERT_EQ (tempo.getTempoSections().sections.size(), 1u);
    EXPECT_DOUBLE_EQ (tempo.getTempoSections().beatsToTime (8.0), 4.0);

    expectBeats (EditTime::add (seconds (1.0), BeatDuration::fromBeats (2.0), tempo), 4.0);
    expectSeconds (EditTime::add (beats (2.0), TimeDuration::fromSeconds (1.0), tempo), 2.0);
    EXPECT_TRUE (EditTime::equals (seconds (1.0), beats (2.0), tempo));
    EXPECT_TRUE (EditTime::equals (beats (2.0), seconds (1.0), tempo));
    EXPECT_TRUE (EditTime::greaterThan (beats (3.0), seconds (1.0), tempo));
    EXPECT_FALSE (EditTime::lessOrEqual (beats (3.0), seconds (1.0), tempo));
    expectBeats (EditTime::min (beats (4.0), seconds (1.0), tempo), 2.0);
    expectBeats (EditTime::max (beats (4.0), seconds (1.0), tempo), 4.0);
    expectSeconds (EditTime::subtract (beats (4.0), TimeDuration::fromSeconds (0.5), tempo), 1.5);

    const auto d = EditTime::difference (seconds (3.0), beats (2.0), tempo);
    ASSERT_FALSE (d.isBeats());
    EXPECT_DOUBLE_EQ (std::get<TimeDuration> (d.duration).inSeconds(), 2.0);
}

TEST (EditTimeArithmeticTests, SumsAndDifferencesTakeTheKindTheyAreGiven)
{
    const auto table = slowingDown();

    // a sum is in the duration's kind
    expectBeats (EditTime::add (seconds (1.0), BeatDuration::fromBeats (5.0), table), 7.0);
    expectSeconds (EditTime::add (beats (2.0), TimeDuration::fromSeconds (3.0), table), 4.0);
    expectSeconds (EditTime::add (seconds (1.0), TimeDuration::fromSeconds (3.0), table), 4.0);
    expectBeats (EditTime::subtract (seconds (4.0), BeatDuration::fromBeats (4.0), table), 2.0);
    expectSeconds (EditTime::subtract (beats (6.0), TimeDuration::fromSeconds (3.5), table), 0.5);

    // a difference is in the first position's kind
    const auto inBeats = EditTime::difference (beats (6.0), seconds (1.0), table);
    ASSERT_TRUE (inBeats.isBeats());
    EXPECT_DOUBLE_EQ (std::get<BeatDuration> (inBeats.duration).inBeats(), 4.0);

    const auto inSeconds = EditTime::difference (seconds (1.0), beats (6.0), table);
    ASSERT_FALSE (inSeconds.isBeats());
    EXPECT_DOUBLE_EQ (std::get<TimeDuration> (inSeconds.duration).inSeconds(), -3.0);

    // before the first section the first tempo carries on
    expectBeats (EditTime::add (seconds (-1.0), BeatDuration::fromBeats (0.0), table), -2.0);
}

TEST (EditTimeArithmeticTests, ComparisonsAndExtremesAcrossATempoChange)
{
    const auto table = slowingDown();

    struct Case
    {
        EditTime a, b;
        bool greater, equal;
    };

    const Case cases[] = {
        { beats (6.0), seconds (4.0), false, true },
        { seconds (4.0), beats (6.0), false, true },
        { beats (6.0), seconds (3.9), true, false },
        { seconds (3.9), beats (6.0), false, false },
        { beats (5.0), beats (4.0), true, false },
        { seconds (1.0), seconds (1.0), false, true },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (EditTime::greaterThan (c.a, c.b, table), c.greater);
        EXPECT_EQ (EditTime::lessOrEqual (c.a, c.b, table), ! c.greater);
        EXPECT_EQ (EditTime::equals (c.a, c.b, table), c.equal);
    }

    // the result is in the first argument's kind, whichever wins
    expectSeconds (EditTime::min (seconds (5.0), beats (6.0), table), 4.0);
    expectSeconds (EditTime::max (seconds (5.0), beats (6.0), table), 5.0);
    expectBeats (EditTime::min (beats (7.0), seconds (3.0), table), 5.0);
    expectBeats (EditTime::max (beats (7.0), seconds (3.0), table), 7.0);
}

TEST (EditTimeArithmeticTests, RangesKeepOneKindForBothEnds)
{
    const EditTimeRange inBeats (ostrel::core::BeatRange::between (BeatPosition::fromBeats (8.0), BeatPosition::fromBeats (2.0)));
    EXPECT_TRUE (inBeats.isBeats());
    expectBeats (inBeats.getStart(), 2.0);
    expectBeats (inBeats.getEnd(), 8.0);

    const EditTimeRange inSeconds (ostrel::core::TimeRange::between (TimePosition::fromSeconds (1.0), TimePosition::fromSeconds (3.0)));
    EXPECT_FALSE (inSeconds.isBeats());
    expectSeconds (inSeconds.getStart(), 1.0);
    expectSeconds (inSeconds.getEnd(), 3.0);
    EXPECT_FALSE (EditTimeRange().isBeats());
}
