#include "WarpTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSetting.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::BeatPosition;
using ostrel::core::BeatRange;
using ostrel::core::TimePosition;
using ostrel::core::TimeRange;

namespace
{
    TimeRange seconds (double start, double end)
    {
        return TimeRange::between (TimePosition::fromSeconds (start), TimePosition::fromSeconds (end));
    }

    BeatRange beats (double start, double end)
    {
        return BeatRange::between (BeatPosition::fromBeats (start), BeatPosition::fromBeats (end));
    }

    double property (const Clip& clip, const char* name)
    {
        return clip.state.getProperty (name);
    }

    /** A clip at 1 s, 8 s long, playing a two-second file that holds four beats in 4/4, in an
        edit at the given tempo. */
    class AudioClipLoopingTests : public WarpFixture
    {
    protected:
        WaveAudioClip& loopClip (double bpm = 120.0, double numBeats = 4.0, bool sourceExists = true)
        {
            auto source = file (sourceExists ? "loop.wav" : "missing.wav");

            if (sourceExists)
                zephlan::test::writeSineWavFile (source, 1, 88200, 44100.0);

            juce::StringPairArray attributes;
            attributes.set ("start", "1");
            attributes.set ("length", "8");
            auto& clip = loadClip (source, attributes);

            auto loopInfo = clip.state.getOrCreateChildWithName ("LOOPINFO", nullptr);
            loopInfo.setProperty ("numBeats", numBeats, nullptr);
            loopInfo.setProperty ("numerator", 4, nullptr);
            loopInfo.setProperty ("denominator", 4, nullptr);

            auto* tempo = edit->tempoSequence.getTempo (0);
            tempo->set (tempo->startBeat.get(), bpm, tempo->curve.get(), false);
            edit->tempoSequence.flushPendingUpdates();
            return clip;
        }

        static void expectPosition (const Clip& clip, double start, double end, double offset)
        {
            const auto p = clip.getPosition();
            EXPECT_NEAR (p.getStart().inSeconds(), start, 1.0e-9);
            EXPECT_NEAR (p.getEnd().inSeconds(), end, 1.0e-9);
            EXPECT_NEAR (p.getOffset().inSeconds(), offset, 1.0e-9);
        }
    };
} // namespace

//==============================================================================
TEST_F (AudioClipLoopingTests, TheBaseClipNeverLoops)
{
    auto& clip = loopClip();
    auto& base = static_cast<Clip&> (clip);
    const auto before = clip.getPosition();

    base.Clip::setLoopRange (seconds (0.5, 1.5));
    base.Clip::setLoopRangeBeats (beats (1.0, 2.0));
    base.Clip::stopLooping();

    EXPECT_FALSE (base.Clip::canLoop());
    EXPECT_FALSE (clip.isLooping());
    EXPECT_EQ (clip.getPosition(), before);
}

TEST_F (AudioClipLoopingTests, UnavailableStretchModesAreStoredAsTheDefaultMode)
{
    auto& clip = loopClip();

    for (auto [mode, stored] : { std::pair { 0, 0 }, { 1, 6 }, { 3, 6 }, { 4, 6 }, { 5, 5 }, { 6, 6 }, { 10, 6 }, { 11, 6 } })
    {
        clip.setTimeStretchMode (mode);
        EXPECT_EQ (clip.getTimeStretchMode(), stored) << mode;
    }

    EXPECT_FALSE (clip.isLooping());
    expectPosition (clip, 1.0, 9.0, 0.0);
}

TEST_F (AudioClipLoopingTests, OnlyATempoLoopOutsideTheMelodyneModeCanLoop)
{
    auto& clip = loopClip();
    EXPECT_TRUE (clip.canLoop());

    clip.setTimeStretchMode (5);
    EXPECT_FALSE (clip.canLoop());
    clip.setTimeStretchMode (6);
    EXPECT_TRUE (clip.canLoop());

    clip.state.getChildWithName ("LOOPINFO").setProperty ("oneShot", 1, nullptr);
    EXPECT_FALSE (clip.canLoop()) << "a one-shot";
    clip.state.getChildWithName ("LOOPINFO").setProperty ("oneShot", 0, nullptr);
    clip.state.getChildWithName ("LOOPINFO").setProperty ("denominator", 0, nullptr);
    EXPECT_FALSE (clip.canLoop()) << "no time signature";

    clip.state.removeChild (clip.state.getChildWithName ("LOOPINFO"), nullptr);
    EXPECT_FALSE (clip.canLoop());
    EXPECT_FALSE (clip.state.getChildWithName ("LOOPINFO").isValid()) << "asking doesn't change the clip";
}

TEST_F (AudioClipLoopingTests, SwitchingToTheMelodyneModeEndsTheLoop)
{
    auto& clip = loopClip();
    clip.setLoopRange (seconds (0.5, 1.5));
    ASSERT_TRUE (clip.isLooping());

    auto& um = clip.edit.getUndoManager();
    um.beginNewTransaction();
    clip.setTimeStretchMode (3);
    EXPECT_EQ (clip.getTimeStretchMode(), 6);
    EXPECT_TRUE (clip.isLooping()) << "mode 6 can still loop";

    um.beginNewTransaction();
    clip.setTimeStretchMode (5);
    EXPECT_EQ (clip.getTimeStretchMode(), 5);
    EXPECT_FALSE (clip.isLooping());
    expectPosition (clip, 1.0, 2.0, 0.5);

    // Undo of the mode change brings the loop and the clip's place back together.
    um.undo();
    EXPECT_TRUE (clip.isLooping());
    expectPosition (clip, 1.0, 9.0, 0.0);
}

TEST_F (AudioClipLoopingTests, ASecondsLoopStaysWithinTheSourceAtTheClipsSpeed)
{
    struct Case
    {
        double speed, start, end, expectedStart, expectedLength;
    };

    for (auto c : { Case { 1.0, 0.5, 1.5, 0.5, 1.0 },
                    Case { 1.0, 3.0, 4.0, 2.0, 1.0 },
                    Case { 1.0, 0.0, 150.0, 0.0, 100.0 },
                    Case { 2.0, 1.5, 200.0, 1.0, 50.0 },
                    Case { 0.5, 3.0, 5.0, 3.0, 2.0 } })
    {
        SCOPED_TRACE (juce::String (c.speed) + ": " + juce::String (c.start) + ".." + juce::String (c.end));
        auto& clip = loopClip();
        clip.setSpeedRatio (c.speed);
        clip.setLoopRange (seconds (c.start, c.end));

        EXPECT_DOUBLE_EQ (property (clip, "loopStart"), c.expectedStart);
        EXPECT_DOUBLE_EQ (property (clip, "loopLength"), c.expectedLength);
        EXPECT_FALSE (clip.state.hasProperty ("loopLengthBeats"));
        EXPECT_FALSE ((bool) clip.state.getProperty ("autoTempo"));
        EXPECT_DOUBLE_EQ (clip.getSpeedRatio(), c.speed);
    }

    // Without a source there's nothing to loop over.
    auto& missing = loopClip (120.0, 4.0, false);
    missing.setLoopRange (seconds (0.5, 1.5));
    EXPECT_FALSE (missing.isLooping());
}

TEST_F (AudioClipLoopingTests, ABeatLoopStaysWithinTheSourcesBeatsAndFollowsTheTempo)
{
    struct Case
    {
        double start, end, expectedStart, expectedLength;
    };

    for (auto c : { Case { 1.0, 3.0, 1.0, 2.0 }, Case { 5.0, 20.0, 4.0, 8.0 }, Case { 0.0, 0.0, 0.0, 0.0 } })
    {
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end));
        auto& clip = loopClip();
        clip.setSpeedRatio (2.0);
        clip.setLoopRangeBeats (beats (c.start, c.end));

        EXPECT_DOUBLE_EQ (property (clip, "loopStartBeats"), c.expectedStart);
        EXPECT_DOUBLE_EQ (property (clip, "loopLengthBeats"), c.expectedLength);

        // An unchanged range changes nothing else; any other moves the clip to beats at speed 1.
        const bool changed = c.expectedLength > 0.0;
        EXPECT_EQ ((bool) clip.state.getProperty ("autoTempo"), changed);
        EXPECT_DOUBLE_EQ (clip.getSpeedRatio(), changed ? 1.0 : 2.0);
    }

    // A source without beats can't hold a loop in beats.
    auto& noBeats = loopClip (120.0, 0.0);
    noBeats.setLoopRangeBeats (beats (1.0, 3.0));
    EXPECT_FALSE (noBeats.isLooping());

    // In beat mode a range in seconds is converted at the tempo of the clip start: 1.5 beats a second.
    auto& clip = loopClip (90.0);
    clip.state.setProperty ("autoTempo", true, nullptr);
    clip.setLoopRange (seconds (1.0, 3.0));
    EXPECT_DOUBLE_EQ (property (clip, "loopStartBeats"), 1.5);
    EXPECT_NEAR (property (clip, "loopLengthBeats"), 3.0, 1.0e-9);
    EXPECT_EQ (property (clip, "loopLength"), 0.0);
    EXPECT_TRUE (clip.loopsInBeats());
}

TEST_F (AudioClipLoopingTests, StoppingTheLoopLeavesTheFirstRepetition)
{
    // Seconds: the clip keeps its start and plays the loop once from the loop start.
    {
        auto& clip = loopClip();
        clip.setOffset (ostrel::core::TimeDuration::fromSeconds (0.25));
        clip.setLoopRange (seconds (0.5, 1.5));
        clip.stopLooping();

        EXPECT_FALSE (clip.isLooping());
        EXPECT_EQ (property (clip, "loopStart"), 0.0);
        EXPECT_EQ (property (clip, "loopLength"), 0.0);
        expectPosition (clip, 1.0, 2.0, 0.5);
    }

    // Beats at 120 bpm: the clip starts on beat 2, so the loop of beats 1..3 ends on beat 4 (2 s)
    // and starts half a second into the source.
    {
        auto& clip = loopClip();
        clip.setLoopRangeBeats (beats (1.0, 3.0));
        clip.stopLooping();

        EXPECT_FALSE (clip.isLooping());
        EXPECT_TRUE ((bool) clip.state.getProperty ("autoTempo"));
        EXPECT_EQ (property (clip, "loopStartBeats"), 0.0);
        EXPECT_EQ (property (clip, "loopLengthBeats"), 0.0);
        expectPosition (clip, 1.0, 2.0, 0.5);
    }

    // A clip that doesn't loop stays as it is, rather than shrinking to nothing.
    {
        auto& clip = loopClip();
        clip.stopLooping();
        expectPosition (clip, 1.0, 9.0, 0.0);
    }

    // A looping clip whose source has gone still stops looping.
    {
        auto& clip = loopClip (120.0, 4.0, false);
        clip.state.setProperty ("loopStart", 0.5, nullptr);
        clip.state.setProperty ("loopLength", 1.0, nullptr);
        clip.stopLooping();

        EXPECT_FALSE (clip.isLooping());
        expectPosition (clip, 1.0, 2.0, 0.5);
    }
}
