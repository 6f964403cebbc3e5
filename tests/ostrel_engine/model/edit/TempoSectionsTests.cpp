#include <gtest/gtest.h>
#include <ostrel_engine/model/edit/ostrel_TempoSections.h>

#include <cmath>
#include <string>

using namespace ostrel::engine;
using Section = TempoSections::Section;

namespace
{
    /** A section of constant tempo; the bar fields are given as the table builder fills them. */
    Section makeSection (double startTime, double startBeat, double bpm, int numerator, int denominator, double firstBarTime, double beatsToFirstBar, int firstBarNumber, int previousNumerator, double quarterNotesAtStart = 0.0)
    {
        Section s;
        s.bpm = bpm;
        s.startTime = startTime;
        s.startBeat = startBeat;
        s.secondsPerBeat = 240.0 / (denominator * bpm);
        s.beatsPerSecond = 1.0 / s.secondsPerBeat;
        s.quarterNotesAtStart = quarterNotesAtStart;
        s.firstBarTime = firstBarTime;
        s.beatsToFirstBar = beatsToFirstBar;
        s.firstBarNumber = firstBarNumber;
        s.numerator = numerator;
        s.previousNumerator = previousNumerator;
        s.denominator = denominator;
        return s;
    }

    /** 120 bpm in 4/4 throughout. */
    TempoSections plainTable()
    {
        return { { Section {} } };
    }

    /** 120 bpm; 4/4, then 3/4 placed at beat 2 (1 s), in the middle of bar 0. Bar 0 keeps its
        four beats; bar 1 is the first 3/4 bar, at beat 4 (2 s). */
    TempoSections signatureInMidBar()
    {
        return { { Section {},
                   makeSection (1.0, 2.0, 120.0, 3, 4, 2.0, 2.0, 1, 4, 2.0) } };
    }

    /** 4/4 at 120 bpm, from beat 4 (2 s) 4/4 at 60 bpm, from beat 8 (6 s) 3/4 at 240 bpm. */
    TempoSections tempoChanges()
    {
        return { { Section {},
                   makeSection (2.0, 4.0, 60.0, 4, 4, 2.0, 0.0, 1, 4, 4.0),
                   makeSection (6.0, 8.0, 240.0, 3, 4, 6.0, 0.0, 2, 4, 8.0) } };
    }

    void expectBarsBeats (const BarBeatPosition& p, int bars, double beats, int numerator, const std::string& where)
    {
        EXPECT_EQ (p.bars, bars) << where;
        EXPECT_NEAR (p.beats, beats, 1e-9) << where;
        EXPECT_EQ (p.numerator, numerator) << where;
    }
} // namespace

TEST (TempoSectionsTests, OneSectionConvertsAndExtrapolatesBeforeItsStart)
{
    const auto table = plainTable();

    EXPECT_DOUBLE_EQ (table.beatsToTime (8.0), 4.0);
    EXPECT_DOUBLE_EQ (table.timeToBeats (4.0), 8.0);
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ 2, 0.0 }), 4.0);
    EXPECT_DOUBLE_EQ (table.barsBeatsToBeats ({ 2, 1.0 }), 9.0);
    expectBarsBeats (table.timeToBarsBeats (4.0), 2, 0.0, 4, "4 s");
    expectBarsBeats (table.timeToBarsBeats (5.25), 2, 2.5, 4, "5.25 s");

    // before the first section: the first section's tempo and bar grid carry on backwards
    EXPECT_DOUBLE_EQ (table.timeToBeats (-1.0), -2.0);
    EXPECT_DOUBLE_EQ (table.beatsToTime (-3.0), -1.5);
    expectBarsBeats (table.timeToBarsBeats (-1.0), -1, 2.0, 4, "-1 s");
    expectBarsBeats (table.timeToBarsBeats (-2.0), -1, 0.0, 4, "-2 s");
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ -1, 2.0 }), -1.0);
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ -2, 0.0 }), -4.0);
}

TEST (TempoSectionsTests, SectionsAreFoundByTheirStartTimeOrStartBeat)
{
    const auto table = tempoChanges();

    // each position uses the last section that starts at or before it; a start belongs to its own section
    EXPECT_DOUBLE_EQ (table.timeToBeats (1.0), 2.0);
    EXPECT_DOUBLE_EQ (table.timeToBeats (2.0), 4.0);
    EXPECT_DOUBLE_EQ (table.timeToBeats (3.0), 5.0);
    EXPECT_DOUBLE_EQ (table.timeToBeats (6.5), 10.0);
    EXPECT_DOUBLE_EQ (table.timeToBeats (100.0), 8.0 + 94.0 * 4.0) << "after the last change at the last rate";
    EXPECT_DOUBLE_EQ (table.beatsToTime (5.0), 3.0);
    EXPECT_DOUBLE_EQ (table.beatsToTime (10.0), 6.5);
    EXPECT_EQ (table.indexOfSectionAtTime (-5.0), 0u);
    EXPECT_EQ (table.indexOfSectionAtTime (2.0), 1u);
    EXPECT_EQ (table.indexOfSectionAtBeat (7.999), 1u);
    EXPECT_EQ (table.indexOfSectionAtBeat (8.0), 2u);

    expectBarsBeats (table.timeToBarsBeats (6.0), 2, 0.0, 3, "at the 3/4 change");
    expectBarsBeats (table.timeToBarsBeats (5.0), 1, 3.0, 4, "last beat of the 60 bpm bar");
    expectBarsBeats (table.timeToBarsBeats (7.0), 3, 1.0, 3, "7 s");
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ 3, 1.0 }), 7.0);
    EXPECT_DOUBLE_EQ (table.barsBeatsToBeats ({ 3, 1.0 }), 12.0);
}

TEST (TempoSectionsTests, TimeBeforeAFirstBarLineIsInTheBarInProgress)
{
    const auto table = signatureInMidBar();

    struct Case
    {
        double time;
        int bars;
        double beats;
        int numerator;
    };

    const Case cases[] = {
        { 0.5, 0, 1.0, 4 },   // before the change
        { 1.0, 0, 2.0, 4 },   // at the change: still bar 0, which keeps four beats
        { 1.5, 0, 3.0, 4 },   // one beat after the change
        { 1.99, 0, 3.98, 4 }, // just before the first 3/4 bar line
        { 2.0, 1, 0.0, 3 },   // the first 3/4 bar
        { 2.75, 1, 1.5, 3 },
        { 3.5, 2, 0.0, 3 },
    };

    for (auto& c : cases)
    {
        const auto where = "time " + std::to_string (c.time);
        const auto p = table.timeToBarsBeats (c.time);
        expectBarsBeats (p, c.bars, c.beats, c.numerator, where);
        EXPECT_NEAR (table.barsBeatsToTime (p), c.time, 1e-12) << where;
    }

    // bar 0 at a beat before the change resolves in the first section, after it in the second
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ 0, 1.0 }), 0.5);
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ 0, 2.0 }), 1.0);
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ 0, 3.5 }), 1.75);
    EXPECT_DOUBLE_EQ (table.barsBeatsToBeats ({ 1, 1.0 }), 5.0);
}

TEST (TempoSectionsTests, BarsAndBeatsRoundTripAcrossMetreAndTempoChanges)
{
    // 4/4 at 120; at beat 6 (3 s, mid bar 1) 3/4 at 90 bpm; bar 2 (beat 8) is the first 3/4 bar,
    // 2 beats at 90 bpm after the change; at beat 14 (bar 4) 7/8 at 150 bpm.
    const auto spb90 = 60.0 / 90.0;
    const auto t14 = 3.0 + 8.0 * spb90;
    const TempoSections table { { Section {},
                                  makeSection (3.0, 6.0, 90.0, 3, 4, 3.0 + 2.0 * spb90, 2.0, 2, 4),
                                  makeSection (t14, 14.0, 150.0, 7, 8, t14, 0.0, 4, 3) } };

    for (double t = -3.0; t < 20.0; t += 0.0625)
    {
        const auto p = table.timeToBarsBeats (t);
        EXPECT_GE (p.beats, 0.0) << t;
        EXPECT_LT (p.beats, p.numerator) << t;
        EXPECT_NEAR (table.barsBeatsToTime (p), t, 1e-9) << t;
        EXPECT_NEAR (table.barsBeatsToBeats (p), table.timeToBeats (t), 1e-9) << t;
        EXPECT_NEAR (table.beatsToTime (table.timeToBeats (t)), t, 1e-9) << t;
    }
}

TEST (TempoSectionsTests, AnEmptyTableGivesZeroAndCursorsStayPut)
{
    const TempoSections table;
    EXPECT_EQ (table.timeToBeats (3.0), 0.0);
    EXPECT_EQ (table.beatsToTime (3.0), 0.0);
    expectBarsBeats (table.timeToBarsBeats (3.0), 0, 0.0, 0, "empty");
    EXPECT_EQ (table.barsBeatsToTime ({ 2, 1.0 }), 0.0);
    EXPECT_EQ (table.barsBeatsToBeats ({ 2, 1.0 }), 0.0);

    TempoSections::Cursor cursor (table);
    EXPECT_EQ (cursor.seek (1.5), 1.5);
    EXPECT_EQ (cursor.advance (4.0), 1.5);
    EXPECT_EQ (cursor.addBars (2), 1.5);
    EXPECT_EQ (cursor.getQuarterNotes(), 0.0);
}

TEST (TempoSectionsTests, CursorSeeksForwardAndBackAndClampsAStaleIndex)
{
    const auto table = tempoChanges();
    TempoSections::Cursor cursor (table);

    EXPECT_EQ (cursor.seek (6.5), 6.5);
    EXPECT_EQ (cursor.index, 2u);
    cursor.seek (2.0);
    EXPECT_EQ (cursor.index, 1u);
    cursor.seek (-1.0);
    EXPECT_EQ (cursor.index, 0u);
    EXPECT_DOUBLE_EQ (cursor.seekBeats (9.0), 6.25);
    EXPECT_EQ (cursor.index, 2u);
    EXPECT_DOUBLE_EQ (cursor.seekBeats (-2.0), -1.0);
    EXPECT_EQ (cursor.index, 0u);

    // an index left over from a longer table is brought back first
    cursor.index = 7;
    cursor.time = 100.0;
    cursor.seek (3.0);
    EXPECT_EQ (cursor.index, 1u);
    EXPECT_EQ (cursor.time, 3.0);
}

TEST (TempoSectionsTests, CursorAdvancesAcrossTempoChangesLikeTheConversions)
{
    const auto table = tempoChanges();
    TempoSections::Cursor cursor (table);

    // forwards over two changes and back again
    cursor.seek (1.0);
    EXPECT_NEAR (cursor.advance (8.0), table.beatsToTime (table.timeToBeats (1.0) + 8.0), 1e-12);
    EXPECT_NEAR (cursor.time, 6.5, 1e-12);
    EXPECT_EQ (cursor.index, 2u);
    EXPECT_NEAR (cursor.advance (-8.0), 1.0, 1e-12);
    EXPECT_EQ (cursor.index, 0u);

    // many small steps land where one conversion does
    cursor.seek (0.0);
    for (int i = 0; i < 100; ++i)
        cursor.advance (0.13);

    EXPECT_NEAR (cursor.time, table.beatsToTime (13.0), 1e-9);
    EXPECT_EQ (cursor.index, 2u);

    // before the first section the first section's tempo carries on
    cursor.seek (0.5);
    EXPECT_NEAR (cursor.advance (-3.0), -1.0, 1e-12);
    EXPECT_EQ (cursor.index, 0u);
}

TEST (TempoSectionsTests, CursorMovesByBarsOfTheSectionWhereEachBarStarts)
{
    const auto table = tempoChanges();
    TempoSections::Cursor cursor (table);

    cursor.seek (0.0);
    EXPECT_NEAR (cursor.addBars (1), 2.0, 1e-12);
    EXPECT_NEAR (cursor.addBars (1), 6.0, 1e-12) << "a 4/4 bar at 60 bpm";
    EXPECT_NEAR (cursor.addBars (2), 7.5, 1e-12) << "two 3/4 bars at 240 bpm";
    EXPECT_NEAR (cursor.addBars (0), 7.5, 1e-12);

    // back one bar from the very start of the 3/4 section: three beats, at the earlier tempo
    cursor.seek (6.0);
    EXPECT_NEAR (cursor.addBars (-1), 3.0, 1e-12);
    EXPECT_EQ (cursor.index, 1u);
    EXPECT_NEAR (cursor.addBars (-1), 0.5, 1e-12) << "4 beats back from 3 s: one at 60 bpm, then three at 120";
}

TEST (TempoSectionsTests, CursorSurvivesATableThatShrankUnderIt)
{
    auto table = tempoChanges();
    TempoSections::Cursor cursor (table);
    cursor.seek (7.0);
    ASSERT_EQ (cursor.index, 2u);

    table.sections.resize (1); // as when the table is replaced by one with fewer sections

    EXPECT_NEAR (cursor.advance (2.0), 8.0, 1e-12);
    EXPECT_EQ (cursor.index, 0u);
    EXPECT_NEAR (cursor.addBars (1), 10.0, 1e-12);
    cursor.index = 5;
    EXPECT_NEAR (cursor.getQuarterNotes(), 20.0, 1e-12);
}

TEST (TempoSectionsTests, QuarterNotesFollowTheDenominator)
{
    // 6/8 at 120 bpm: a beat is an eighth note of 0.25 s; from 2 s (8 beats, 4 quarter notes on)
    // 4/4 at 60 bpm
    const TempoSections table { { makeSection (0.0, 0.0, 120.0, 6, 8, 0.0, 0.0, 0, 6),
                                  makeSection (2.0, 8.0, 60.0, 4, 4, 2.0, 0.0, 2, 6, 4.0) } };

    EXPECT_DOUBLE_EQ (table.sections[0].secondsPerBeat, 0.25);
    TempoSections::Cursor cursor (table);
    cursor.seek (1.0);
    EXPECT_DOUBLE_EQ (cursor.getQuarterNotes(), 2.0);
    cursor.seek (3.0);
    EXPECT_DOUBLE_EQ (cursor.getQuarterNotes(), 5.0);
    EXPECT_DOUBLE_EQ (table.sections[1].quarterNotesAt (3.0), 5.0);
}
