#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <ostrel_engine/model/edit/ostrel_TempoSections.h>

using namespace ostrel::engine;

namespace
{
    using Tempo = TempoSections::TempoChange;
    using TimeSig = TempoSections::TimeSigChange;
    using Key = TempoSections::KeyChange;

    TempoSections build (std::vector<Tempo> tempos, std::vector<TimeSig> timeSigs = { { 0.0, 4, 4, false } }, std::vector<Key> keys = {}, bool beatLengthDependsOnTimeSignature = true)
    {
        return TempoSections::build (std::move (tempos), std::move (timeSigs), std::move (keys), beatLengthDependsOnTimeSignature);
    }

    /** Every section starts where the one before it ends, in ascending order, at finite values. */
    void expectContiguous (const TempoSections& table)
    {
        ASSERT_FALSE (table.sections.empty());

        for (size_t i = 0; i < table.sections.size(); ++i)
        {
            auto& s = table.sections[i];
            EXPECT_TRUE (std::isfinite (s.secondsPerBeat) && s.secondsPerBeat > 0.0) << i;
            EXPECT_DOUBLE_EQ (s.beatsPerSecond, 1.0 / s.secondsPerBeat) << i;

            if (i > 0)
            {
                auto& p = table.sections[i - 1];
                EXPECT_GT (s.startBeat, p.startBeat) << i;
                EXPECT_NEAR (s.startTime, p.startTime + (s.startBeat - p.startBeat) * p.secondsPerBeat, 1e-9) << i;
                EXPECT_NEAR (s.quarterNotesAtStart, p.quarterNotesAtStart + (s.startBeat - p.startBeat) * 4.0 / p.denominator, 1e-9) << i;
            }
        }
    }
} // namespace

TEST (TempoSectionsBuildTests, ADefaultMapRunsAtOneHundredAndTwentyInFourFourInTheKeyOfC)
{
    const auto table = build ({ { 0.0, 120.0, 1.0f } });

    ASSERT_EQ (table.sections.size(), 1u);
    auto& s = table.sections[0];
    EXPECT_DOUBLE_EQ (s.secondsPerBeat, 0.5);
    EXPECT_EQ (s.keyPitch, 60);
    EXPECT_EQ (s.keyScale, 0);
    EXPECT_DOUBLE_EQ (table.beatsToTime (8.0), 4.0);

    const auto bar = table.timeToBarsBeats (4.0);
    EXPECT_EQ (bar.bars, 2);
    EXPECT_DOUBLE_EQ (bar.beats, 0.0);

    // empty lists stand for the same defaults, with the same hash
    const auto fromNothing = TempoSections::build ({}, {}, {}, true);
    ASSERT_EQ (fromNothing.sections.size(), 1u);
    EXPECT_DOUBLE_EQ (fromNothing.sections[0].secondsPerBeat, 0.5);
}

TEST (TempoSectionsBuildTests, BeatLengthFollowsTheDenominatorOnlyWhenTheBehaviourSaysSo)
{
    const auto followsTimeSig = build ({ { 0.0, 120.0, 0.0f } }, { { 0.0, 6, 8, false } });
    EXPECT_DOUBLE_EQ (followsTimeSig.sections[0].secondsPerBeat, 0.25);
    EXPECT_DOUBLE_EQ (followsTimeSig.sections[0].quarterNotesAt (1.0), 2.0); // 4 eighths

    const auto quarterNotes = build ({ { 0.0, 120.0, 0.0f } }, { { 0.0, 6, 8, false } }, {}, false);
    EXPECT_DOUBLE_EQ (quarterNotes.sections[0].secondsPerBeat, 0.5);
}

TEST (TempoSectionsBuildTests, CurveShapesBetweenTwoTempos)
{
    // 60 bpm at beat 0 moving to 120 bpm at beat 4, in 4/4
    auto ramp = [] (float curve)
    { return build ({ { 0.0, 60.0, curve }, { 4.0, 120.0, 0.0f } }); };

    {
        SCOPED_TRACE ("curve 1 holds the first tempo");
        const auto table = ramp (1.0f);
        EXPECT_EQ (table.sections.size(), 2u);
        EXPECT_DOUBLE_EQ (table.beatsToTime (4.0), 4.0);
        EXPECT_DOUBLE_EQ (table.sections.back().bpm, 120.0);
    }
    {
        SCOPED_TRACE ("curve -1 jumps to the next tempo at once");
        const auto table = ramp (-1.0f);
        EXPECT_EQ (table.sections.size(), 2u);
        EXPECT_DOUBLE_EQ (table.beatsToTime (4.0), 2.0);
    }
    {
        SCOPED_TRACE ("curve 0 ramps straight, in quarter-beat pieces");
        const auto table = ramp (0.0f);
        ASSERT_EQ (table.sections.size(), 17u);

        for (int k = 0; k < 16; ++k)
        {
            EXPECT_DOUBLE_EQ (table.sections[(size_t) k].startBeat, k * 0.25);
            EXPECT_DOUBLE_EQ (table.sections[(size_t) k].bpm, 60.0 + 3.75 * k);
        }

        expectContiguous (table);
    }
    {
        SCOPED_TRACE ("curve 0.75 holds 60 up to beat 2, then bends towards 90 and jumps to 120");
        const auto table = ramp (0.75f);
        ASSERT_EQ (table.sections.size(), 17u);

        for (int k = 0; k <= 8; ++k)
            EXPECT_DOUBLE_EQ (table.sections[(size_t) k].bpm, 60.0) << k;

        for (int k = 9; k < 16; ++k)
        {
            EXPECT_GT (table.sections[(size_t) k].bpm, table.sections[(size_t) k - 1].bpm) << k;
            EXPECT_LT (table.sections[(size_t) k].bpm, 90.0) << k;
        }

        EXPECT_DOUBLE_EQ (table.sections[16].bpm, 120.0);
    }
    {
        SCOPED_TRACE ("curve -0.75 jumps towards 90 at once, then reaches 120 at beat 2 and holds it");
        const auto table = ramp (-0.75f);
        ASSERT_EQ (table.sections.size(), 17u);
        EXPECT_DOUBLE_EQ (table.sections[0].bpm, 90.0);

        for (int k = 8; k <= 16; ++k)
            EXPECT_DOUBLE_EQ (table.sections[(size_t) k].bpm, 120.0) << k;
    }
}

TEST (TempoSectionsBuildTests, PiecesPerSpanAreLimitedToOneToOneHundred)
{
    // a span of 0.1 beats would make 0.4 pieces: one
    EXPECT_EQ (build ({ { 0.0, 60.0, 0.0f }, { 0.1, 120.0, 0.0f } }).sections.size(), 2u);

    // a span of 50 beats would make 200: a hundred of half a beat each
    const auto longRamp = build ({ { 0.0, 60.0, 0.0f }, { 50.0, 120.0, 0.0f } });
    ASSERT_EQ (longRamp.sections.size(), 101u);
    EXPECT_DOUBLE_EQ (longRamp.sections[1].startBeat, 0.5);
    expectContiguous (longRamp);
}

TEST (TempoSectionsBuildTests, OfSeveralTemposOnOneBeatTheLastCounts)
{
    const auto table = build ({ { 0.0, 120.0, 1.0f }, { 4.0, 60.0, 1.0f }, { 4.0, 90.0, 1.0f } });

    EXPECT_DOUBLE_EQ (table.sections.back().bpm, 90.0);
    EXPECT_DOUBLE_EQ (table.beatsToTime (5.0), 2.0 + 60.0 / 90.0);
}

TEST (TempoSectionsBuildTests, ATimeSignatureInTheMiddleOfABarTakesEffectAtTheNextBarLine)
{
    // 4/4, then 3/4 placed at beat 2, at 120 bpm
    const auto table = build ({ { 0.0, 120.0, 1.0f } }, { { 0.0, 4, 4, false }, { 2.0, 3, 4, false } });
    ASSERT_EQ (table.sections.size(), 2u);

    auto& threeFour = table.sections[1];
    EXPECT_EQ (threeFour.firstBarNumber, 1);
    EXPECT_DOUBLE_EQ (threeFour.beatsToFirstBar, 2.0);
    EXPECT_DOUBLE_EQ (threeFour.firstBarTime, 2.0);
    EXPECT_EQ (threeFour.previousNumerator, 4);

    // one beat after the change is still beat 3 of the old bar, and converts back
    const auto inOldBar = table.timeToBarsBeats (1.5);
    EXPECT_EQ (inOldBar.bars, 0);
    EXPECT_DOUBLE_EQ (inOldBar.beats, 3.0);
    EXPECT_EQ (inOldBar.numerator, 4);
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime (inOldBar), 1.5);

    // the 3/4 bars start at the old bar line: bar 1 at beat 4, bar 2 at beat 7
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ 1, 0.0 }), 2.0);
    EXPECT_DOUBLE_EQ (table.barsBeatsToTime ({ 2, 0.0 }), 3.5);
    EXPECT_EQ (table.timeToBarsBeats (3.5).bars, 2);
}

TEST (TempoSectionsBuildTests, BarLinesCarryOnThroughTempoRamps)
{
    // a ramp over eight beats cut into pieces, then 3/4 from beat 8
    const auto table = build ({ { 0.0, 100.0, 0.0f }, { 8.0, 140.0, 0.0f } }, { { 0.0, 4, 4, false }, { 8.0, 3, 4, false } });
    expectContiguous (table);

    for (auto& s : table.sections)
    {
        // every piece knows the bar line at or after its start
        EXPECT_NEAR (s.startBeat + s.beatsToFirstBar, s.startBeat < 8.0 ? std::ceil (s.startBeat / 4.0 - 0.00001) * 4.0 : 8.0 + 3.0 * std::ceil ((s.startBeat - 8.0) / 3.0 - 0.00001), 1e-9);
        EXPECT_EQ (s.firstBarNumber, s.startBeat < 8.0 ? (int) std::ceil (s.startBeat / 4.0 - 0.00001) : 2 + (int) std::ceil ((s.startBeat - 8.0) / 3.0 - 0.00001));
    }

    EXPECT_EQ (table.timeToBarsBeats (table.beatsToTime (11.5)).bars, 3);
}

TEST (TempoSectionsBuildTests, KeysEnterTheSectionsFromTheirBeats)
{
    const auto table = build ({ { 0.0, 120.0, 1.0f } }, { { 0.0, 4, 4, false } }, { { 0.0, 62, 1 }, { 6.0, 67, 2 } });

    ASSERT_EQ (table.sections.size(), 2u);
    EXPECT_EQ (table.sections[0].keyPitch, 62);
    EXPECT_EQ (table.sections[1].keyPitch, 67);
    EXPECT_EQ (table.sections[1].keyScale, 2);
    EXPECT_DOUBLE_EQ (table.sections[1].startBeat, 6.0);
}

TEST (TempoSectionsBuildTests, TheHashChangesWithEveryValueAndOnlyWithThem)
{
    const std::vector<Tempo> tempos { { 0.0, 120.0, 1.0f }, { 4.0, 90.0, 0.5f } };
    const std::vector<TimeSig> timeSigs { { 0.0, 4, 4, false }, { 8.0, 7, 8, true } };
    const auto reference = build (tempos, timeSigs).hash;

    EXPECT_NE (reference, 0u);
    EXPECT_EQ (build (tempos, timeSigs).hash, reference);

    // the default key counts as if it had been given
    EXPECT_EQ (build (tempos, timeSigs, { { 0.0, 60, 0 } }).hash, reference);

    // -0 is 0
    auto negativeZero = tempos;
    negativeZero[0].startBeat = -0.0;
    EXPECT_EQ (build (negativeZero, timeSigs).hash, reference);

    // each value of each change counts
    using Change = std::function<void (std::vector<Tempo>&, std::vector<TimeSig>&, std::vector<Key>&)>;

    const std::vector<Change> changes {
        [] (auto& t, auto&, auto&)
        { t[1].startBeat = 4.5; },
        [] (auto& t, auto&, auto&)
        { t[1].bpm = 91.0; },
        [] (auto& t, auto&, auto&)
        { t[1].curve = 0.25f; },
        [] (auto&, auto& s, auto&)
        { s[1].startBeat = 9.0; },
        [] (auto&, auto& s, auto&)
        { s[1].numerator = 5; },
        [] (auto&, auto& s, auto&)
        { s[1].denominator = 4; },
        [] (auto&, auto& s, auto&)
        { s[1].triplets = false; },
        [] (auto&, auto&, auto& k)
        { k[0].pitch = 61; },
        [] (auto&, auto&, auto& k)
        { k[0].scale = 3; },
        [] (auto&, auto&, auto& k)
        { k.push_back ({ 2.0, 60, 0 }); },
    };

    for (size_t i = 0; i < changes.size(); ++i)
    {
        auto t = tempos;
        auto s = timeSigs;
        std::vector<Key> k { { 0.0, 60, 0 } };
        changes[i](t, s, k);
        EXPECT_NE (build (t, s, k).hash, reference) << "change " << i;
    }
}

TEST (TempoSectionsBuildTests, OutOfRangeTemposAndSignaturesAreLimitedSoNothingDividesByZero)
{
    struct Case
    {
        double bpm;
        int numerator, denominator;
        double expectedBpm;
        int expectedNumerator, expectedDenominator;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    for (auto c : { Case { 0.0, 0, 0, 20.0, 1, 1 },
                    Case { -120.0, -3, -4, 20.0, 1, 1 },
                    Case { 1000.0, 4, 0, 300.0, 4, 1 },
                    Case { nan, 0, 8, 20.0, 1, 8 },
                    Case { inf, 3, 4, 300.0, 3, 4 },
                    Case { 19.5, 1, 1, 20.0, 1, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " bpm, " << c.numerator << "/" << c.denominator);

        const auto table = build ({ { 0.0, c.bpm, 1.0f }, { 4.0, c.bpm, 0.0f } }, { { 0.0, c.numerator, c.denominator, false }, { 8.0, 4, 4, false } });
        expectContiguous (table);

        auto& s = table.sections[0];
        EXPECT_DOUBLE_EQ (s.bpm, c.expectedBpm);
        EXPECT_EQ (s.numerator, c.expectedNumerator);
        EXPECT_EQ (s.denominator, c.expectedDenominator);
        EXPECT_DOUBLE_EQ (s.secondsPerBeat, 240.0 / (c.expectedDenominator * c.expectedBpm));

        const auto position = table.timeToBarsBeats (100.0);
        EXPECT_TRUE (std::isfinite (position.beats));
        EXPECT_TRUE (std::isfinite (table.barsBeatsToTime (position)));
    }
}
