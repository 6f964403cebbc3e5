#include "../../utilities/EngineTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeDisplayFormat.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeDuration.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeSnapGrid.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::BeatDuration;
using ostrel::core::TimeDuration;
using ostrel::core::TimePosition;

namespace
{
    TimePosition secs (double s) { return TimePosition::fromSeconds (s); }

    constexpr TimecodeDisplayFormat clockTime { 0 }, barsBeats { 1 }, fps24 { 2 }, fps25 { 3 }, fps30 { 4 };

    /** An edit's tempo sequence at 120 bpm: 4/4, then 3/4 with triplets from beat 16 (8 s). */
    class TimecodeTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            edit = Edit::createEdit (*engine, Edit::forEditing);
            ASSERT_NE (edit, nullptr);
            sequence = &edit->tempoSequence;
            sequence->setState (juce::ValueTree::fromXml (R"(<TEMPOSEQUENCE>
                                                                 <TEMPO startBeat="0" bpm="120" curve="1"/>
                                                                 <TIMESIG startBeat="0" numerator="4" denominator="4"/>
                                                                 <TIMESIG startBeat="16" numerator="3" denominator="4" triplets="1"/>
                                                               </TEMPOSEQUENCE>)"));
        }

        void TearDown() override
        {
            sequence = nullptr;
            edit.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        TempoSetting& tempo() { return *sequence->getTempo (0); }

        juce::String parts (TimecodeDisplayFormat format, const TimecodeDuration& d, bool isDuration)
        {
            juce::String p[4];
            format.getPartStrings (d, *sequence, isDuration, p);
            return p[3] + "," + p[2] + "," + p[1] + "," + p[0];
        }

        static TimecodeSnapGrid grid (TimecodeDisplayFormat format, int level) { return { format.type, level }; }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
        TempoSequence* sequence = nullptr;
    };
} // namespace

//==============================================================================
TEST (TimecodeFormatSecondsTests, FieldsAreCutAndTheLastIsRounded)
{
    struct Case
    {
        double seconds;
        int steps;
        const char* expected;
    };

    for (auto c : { Case { 3725.5, 1000, "01:02:05:500" },
                    Case { 65.0, 25, "1:05:00" },
                    Case { -1.5, 0, "-0:01" },
                    Case { 59.9996, 1000, "0:59:000" },
                    Case { 0.375, 4, "0:00:2" }, // 1.5 steps: halves to even
                    Case { 0.625, 4, "0:00:2" },
                    Case { 1.5, 24, "0:01:12" },
                    Case { 36000.0, 30, "10:00:00:00" } })
    {
        EXPECT_EQ (TimecodeDisplayFormat::formatSeconds (c.seconds, c.steps), c.expected) << c.seconds;
    }
}

TEST_F (TimecodeTests, TimesAsText)
{
    struct Case
    {
        TimecodeDisplayFormat format;
        double seconds;
        bool isRelative;
        const char* expected;
    };

    for (auto c : { Case { barsBeats, 0.0, false, "1|1|000" },
                    Case { barsBeats, 0.25, false, "1|1|480" },
                    Case { barsBeats, 2.75, false, "2|2|480" },
                    Case { barsBeats, 8.5, false, "5|2|000" }, // 3/4 from bar 5
                    Case { barsBeats, -0.5, true, "-0|1|000" },
                    Case { barsBeats, -2.25, true, "-1|0|480" }, // 4.5 beats back
                    Case { barsBeats, -0.5, false, "-0|4|000" },
                    Case { clockTime, 61.5, false, "1:01:500" },
                    Case { clockTime, -0.25, false, "-0:00:250" },
                    Case { fps25, 2.5, false, "0:02:12" },
                    Case { fps30, 3600.5, false, "01:00:00:15" } })
    {
        EXPECT_EQ (c.format.getString (*sequence, secs (c.seconds), c.isRelative), c.expected) << c.seconds;
    }
}

TEST_F (TimecodeTests, PartStrings)
{
    // bars and beats from beats: 6.5 beats at 4 a bar
    const auto sixAndAHalf = TimecodeDuration::fromBeats (BeatDuration::fromBeats (6.5), 4);
    EXPECT_EQ (parts (barsBeats, sixAndAHalf, true), ",1,2,480");
    EXPECT_EQ (parts (barsBeats, sixAndAHalf, false), ",2,3,480");

    // bars and beats from seconds, through the tempo map
    EXPECT_EQ (parts (barsBeats, TimecodeDuration::fromSeconds (TimeDuration::fromSeconds (8.5)), false), ",5,2,000");
    EXPECT_EQ (parts (barsBeats, TimecodeDuration::fromSeconds (TimeDuration::fromSeconds (-2.25)), false), ",-2,1,480");
    EXPECT_EQ (parts (barsBeats, {}, true), ",0,0,000");

    // clock time
    const auto longOne = TimecodeDuration::fromSeconds (TimeDuration::fromSeconds (3725.5));
    EXPECT_EQ (parts (clockTime, longOne, false), "01,02,05,500");
    EXPECT_EQ (parts (fps24, longOne, false), "01,02,05,12");
    EXPECT_EQ (parts (clockTime, TimecodeDuration::fromSeconds (TimeDuration::fromSeconds (-61.25)), false), "-00,01,01,250");
    EXPECT_EQ (parts (clockTime, {}, false), ",,,");
}

TEST_F (TimecodeTests, SettingOnePart)
{
    struct Case
    {
        TimecodeDisplayFormat format;
        int part, value;
        double expectedSeconds;
    };

    // clock time: 1:02:05.5 with one field replaced
    const auto longOne = TimecodeDuration::fromSeconds (TimeDuration::fromSeconds (3725.5));

    for (auto c : { Case { clockTime, 2, 75, 3600.0 + 15 * 60 + 5.5 },
                    Case { clockTime, 1, -1, 3600.0 + 120 + 59.5 },
                    Case { clockTime, 3, -2, 125.5 },
                    Case { clockTime, 0, 250, 3725.25 },
                    Case { fps25, 0, -5, 3725.8 } })
    {
        auto result = c.format.withPartValue (longOne, *sequence, c.part, c.value, false);
        ASSERT_TRUE (result.seconds.has_value());
        EXPECT_FALSE (result.beats.has_value());
        EXPECT_NEAR (result.seconds->inSeconds(), c.expectedSeconds, 1e-9) << c.part << " = " << c.value;
    }

    // a negative time keeps its sign
    auto negative = clockTime.withPartValue (TimecodeDuration::fromSeconds (TimeDuration::fromSeconds (-61.0)), *sequence, 1, 30, false);
    EXPECT_DOUBLE_EQ (negative.seconds->inSeconds(), -90.0);

    // bars and beats held in beats: 6 beats at 4 a bar
    const auto sixBeats = TimecodeDuration::fromBeats (BeatDuration::fromBeats (6.0), 4);
    auto bars = barsBeats.withPartValue (sixBeats, *sequence, 2, 3, true);
    ASSERT_TRUE (bars.beats.has_value());
    EXPECT_DOUBLE_EQ (bars.beats->inBeats(), 14.0);
    EXPECT_EQ (bars.beatsPerBar, 4);
    EXPECT_DOUBLE_EQ (barsBeats.withPartValue (sixBeats, *sequence, 1, 0, true).beats->inBeats(), 4.0);
    EXPECT_DOUBLE_EQ (barsBeats.withPartValue (sixBeats, *sequence, 0, 240, true).beats->inBeats(), 6.25);

    // bars and beats held in seconds: moved along the tempo map, counting from 1
    const auto atBar2 = TimecodeDuration::fromSeconds (TimeDuration::fromSeconds (2.0));
    EXPECT_DOUBLE_EQ (barsBeats.withPartValue (atBar2, *sequence, 2, 6, false).seconds->inSeconds(), 9.5); // bar 6 is 3/4
    EXPECT_DOUBLE_EQ (barsBeats.withPartValue (atBar2, *sequence, 1, 3, false).seconds->inSeconds(), 3.0);
    EXPECT_DOUBLE_EQ (barsBeats.withPartValue (atBar2, *sequence, 1, 3, true).seconds->inSeconds(), 3.5);
    EXPECT_DOUBLE_EQ (barsBeats.withPartValue (atBar2, *sequence, 0, 480, false).seconds->inSeconds(), 2.25);
}

TEST_F (TimecodeTests, ADurationBetweenTwoTimesHoldsSecondsBeatsAndTheBarLength)
{
    TimecodeDuration inFourFour (*edit, secs (1.0), secs (3.0));
    EXPECT_DOUBLE_EQ (inFourFour.seconds->inSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (inFourFour.beats->inBeats(), 4.0);
    EXPECT_EQ (inFourFour.beatsPerBar, 4);

    EXPECT_EQ (TimecodeDuration (*edit, secs (9.0), secs (10.0)).beatsPerBar, 3);
}

//==============================================================================
TEST_F (TimecodeTests, LevelNamesAndSteps)
{
    struct Case
    {
        TimecodeDisplayFormat format;
        int level;
        bool triplets;
        const char* name;
        double seconds; // at 120 bpm in 4/4
    };

    for (auto c : { Case { barsBeats, 0, false, "1 tick", 0.5 / 960 },
                    Case { barsBeats, 2, true, "5 ticks", 2.5 / 960 },
                    Case { barsBeats, 3, false, "1/64 beat", 0.5 / 64 },
                    Case { barsBeats, 3, true, "1/48 beat", 0.5 / 48 },
                    Case { barsBeats, 5, false, "1/16 beat", 0.5 / 16 },
                    Case { barsBeats, 5, true, "1/12 beat", 0.5 / 12 },
                    Case { barsBeats, 6, true, "1/9 beat", 0.5 / 9 },
                    Case { barsBeats, 8, false, "1/2 beat", 0.25 },
                    Case { barsBeats, 8, true, "1/3 beat", 0.5 / 3 },
                    Case { barsBeats, 9, false, "Beat", 0.5 },
                    Case { barsBeats, 10, false, "Bar", 2.0 },
                    Case { barsBeats, 11, false, "2 bars", 4.0 },
                    Case { barsBeats, 14, false, "16 bars", 32.0 },
                    Case { barsBeats, 15, false, "64 bars", 128.0 },
                    Case { barsBeats, 18, false, "1024 bars", 2048.0 },
                    Case { barsBeats, 19, false, "4096 bars", 2048.0 * 4 },
                    Case { clockTime, 0, false, "1 millisec", 0.001 },
                    Case { clockTime, 4, false, "second", 1.0 },
                    Case { clockTime, 12, false, "30 minutes", 1800.0 },
                    Case { fps25, 0, false, "1/100 frame", 0.0004 },
                    Case { fps25, 1, false, "Frame", 0.04 },
                    Case { fps24, 2, false, "second", 1.0 },
                    Case { fps30, 4, false, "5 seconds", 5.0 },
                    Case { fps30, 14, false, "hour", 3600.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.format.type << " level " << c.level);
        const auto g = grid (c.format, c.level);
        EXPECT_EQ (g.getDescription (tempo(), c.triplets), c.name);
        EXPECT_DOUBLE_EQ (g.getIntervalSeconds (tempo(), c.triplets), c.seconds);

        if (! c.format.isBarsBeats())
        {
            EXPECT_DOUBLE_EQ (g.getFixedIntervalSeconds(), c.seconds);
        }
    }

    // the triplet steps follow the time signature at the tempo
    tempo().startBeat = ostrel::core::BeatPosition::fromBeats (16.0);
    EXPECT_EQ (grid (barsBeats, 5).getDescription (tempo(), false), "1/12 beat");
    EXPECT_DOUBLE_EQ (grid (barsBeats, 10).getIntervalSeconds (tempo(), false), 1.5);

    // in 6/8 a beat is an eighth note
    sequence->getTimeSig (1)->setSignatureText ("6/8");
    EXPECT_DOUBLE_EQ (grid (barsBeats, 9).getIntervalSeconds (tempo(), false), 0.25);
}

TEST_F (TimecodeTests, LevelsAreLimitedToTheValidOnes)
{
    EXPECT_EQ (grid (barsBeats, 3).withLevel (25), grid (barsBeats, 18));
    EXPECT_EQ (grid (barsBeats, 3).withLevel (-3), grid (barsBeats, 0));
    EXPECT_EQ (grid (clockTime, 0).withLevel (13), grid (clockTime, 12));
    EXPECT_EQ (grid (fps24, 0).withLevel (15), grid (fps24, 14));
}

TEST_F (TimecodeTests, RoundingTimesOntoTheGrid)
{
    constexpr double down = 0.0, nearest = 0.4999999999, up = 0.9999999999;

    struct Case
    {
        TimecodeDisplayFormat format;
        int level;
        double seconds, adjustment;
        bool triplets;
        double expected;
    };

    for (auto c : { Case { barsBeats, 9, 1.3, down, false, 1.0 },
                    Case { barsBeats, 9, 1.3, nearest, false, 1.5 },
                    Case { barsBeats, 9, 1.0, up, false, 1.0 },
                    Case { barsBeats, 5, 0.07, nearest, false, 0.0625 },
                    Case { barsBeats, 5, 0.07, nearest, true, 0.5 / 12 * 2 },
                    Case { barsBeats, 10, 3.1, nearest, false, 4.0 },
                    Case { barsBeats, 10, 2.9, down, false, 2.0 },
                    Case { barsBeats, 11, 6.5, nearest, false, 8.0 }, // bar 3, beat 1: to bar 4
                    Case { barsBeats, 11, 6.5, down, false, 4.0 },
                    Case { barsBeats, 9, 8.6, nearest, false, 8.5 }, // beats of the 3/4 bars
                    Case { clockTime, 4, 2.4, nearest, false, 2.0 },
                    Case { clockTime, 3, 2.4, up, false, 2.5 },
                    Case { fps25, 1, 0.05, down, false, 0.04 } })
    {
        SCOPED_TRACE (testing::Message() << c.format.type << " level " << c.level << " at " << c.seconds);
        EXPECT_NEAR (grid (c.format, c.level).roundTime (secs (c.seconds), *sequence, c.adjustment, c.triplets).inSeconds(), c.expected, 1e-9);
    }

    // rounding down takes the triplets of the time signature in effect
    EXPECT_NEAR (grid (barsBeats, 5).roundTimeDown (secs (8.07), *sequence).inSeconds(), 8.0 + 0.5 / 12, 1e-9);
    EXPECT_NEAR (grid (barsBeats, 5).roundTimeDown (secs (0.07), *sequence).inSeconds(), 0.0625, 1e-9);
}

TEST_F (TimecodeTests, GridLineLabels)
{
    struct Case
    {
        TimecodeDisplayFormat format;
        int level;
        double seconds;
        juce::String expected;
    };

    for (auto c : { Case { barsBeats, 0, 0.0, "Bar 1" },
                    Case { barsBeats, 9, 0.0, "Bar 1" },
                    Case { barsBeats, 18, 0.0, "Bar 1" },
                    Case { barsBeats, 10, 4.0, "Bar 3" },
                    Case { barsBeats, 9, 2.5, "2|2" },
                    Case { barsBeats, 5, 2.75, "2|2|480" },
                    Case { clockTime, 0, 0.0, "0" },
                    Case { clockTime, 3, 61.5, "1:01:500" },
                    Case { clockTime, 4, 61.5, "1:01" },
                    Case { clockTime, 9, 120.0, juce::RelativeTime (120.0).getDescription ("0") },
                    Case { fps30, 1, 1.5, "0:01:15" },
                    Case { fps30, 2, 1.5, "0:01" },
                    Case { fps30, 7, 300.0, juce::RelativeTime (300.0).getDescription ("0") } })
    {
        EXPECT_EQ (grid (c.format, c.level).getTimeLabel (secs (c.seconds), *sequence), c.expected) << c.format.type << " level " << c.level;
    }
}

TEST_F (TimecodeTests, CoarsestMatchingLevelAndZoom)
{
    // 4 s is bar 2: on the grid of two bars but not of four
    EXPECT_EQ (grid (barsBeats, 0).getCoarsestMatchingLevel (secs (4.0), *sequence, false), grid (barsBeats, 11));
    EXPECT_EQ (grid (barsBeats, 0).getCoarsestMatchingLevel (secs (2.5), *sequence, false), grid (barsBeats, 9));
    EXPECT_EQ (grid (barsBeats, 0).getCoarsestMatchingLevel (secs (0.0), *sequence, false), grid (barsBeats, 18));
    EXPECT_EQ (grid (clockTime, 0).getCoarsestMatchingLevel (secs (10.0), *sequence, false), grid (clockTime, 7));

    // the first step wider than 12 pixels
    EXPECT_EQ (grid (barsBeats, 0).getSnapTypeForZoom (tempo(), 0.01, false), grid (barsBeats, 7));
    EXPECT_EQ (grid (barsBeats, 0).getSnapTypeForZoom (tempo(), 0.01, true), grid (barsBeats, 8)); // 1/6 beat is 0.083 s
    EXPECT_EQ (grid (clockTime, 0).getSnapTypeForZoom (tempo(), 0.01, false), grid (clockTime, 3));
    EXPECT_EQ (grid (clockTime, 0).getSnapTypeForZoom (tempo(), 1000.0, false), grid (clockTime, 12));
    EXPECT_EQ (grid (fps25, 0).getSnapTypeForZoom (tempo(), 0.01, false), grid (fps25, 1)); // a frame is 4 pixels
    EXPECT_EQ (grid (fps25, 0).getSnapTypeForZoom (tempo(), 0.1, false), grid (fps25, 3));  // 2 s
}

TEST_F (TimecodeTests, WalkingTheLinesOfAGrid)
{
    TimecodeSnapGrid::LineIterator bars (*sequence, grid (barsBeats, 10), secs (-3.0), false);

    // lines before 0 are skipped; bars of 4/4 up to 8 s, then of 3/4
    juce::Array<double> times;
    juce::Array<int> levels;

    for (int i = 0; i < 7; ++i)
    {
        times.add (bars.next().inSeconds());
        levels.add (bars.currentLineGrid.level);
    }

    EXPECT_EQ (times, (juce::Array<double> { 0.0, 2.0, 4.0, 6.0, 8.0, 9.5, 11.0 }));
    EXPECT_EQ (levels, (juce::Array<int> { 18, 10, 11, 10, 12, 10, 11 }));

    // the triplet steps of the 3/4 stretch
    TimecodeSnapGrid::LineIterator thirds (*sequence, grid (barsBeats, 8), secs (8.0), false);
    EXPECT_NEAR (thirds.next().inSeconds(), 8.0 + 0.5 / 3, 1e-9);

    TimecodeSnapGrid::LineIterator seconds (*sequence, grid (clockTime, 4), secs (1.0), false);
    EXPECT_DOUBLE_EQ (seconds.next().inSeconds(), 2.0);
    EXPECT_DOUBLE_EQ (seconds.next().inSeconds(), 3.0);
}
