#include "TrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackAutomationSpan.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    using TrackAutomationSpanTests = TracksFixture;

    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
    core::TimeRange range (double a, double b) { return core::TimeRange::between (secs (a), secs (b)); }

    ::testing::AssertionResult nearly (core::TimeRange r, double start, double end)
    {
        if (std::abs (r.getStart().inSeconds() - start) < 1.0e-9 && std::abs (r.getEnd().inSeconds() - end) < 1.0e-9)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << r.getStart().inSeconds() << "-" << r.getEnd().inSeconds();
    }

    /** A track with a plugin "Synth" whose parameter "cut" rises from 0 at 0 s to 1 at 10 s. */
    const char* twoTracks = "<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut,res'>"
                            "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='0' c='0'/><POINT t='10' v='1' c='0'/></AUTOMATIONCURVE>"
                            "</PLUGIN></TRACK>"
                            "<TRACK name='b'><PLUGIN type='testPlugin' name='Synth' params='x,y'/></TRACK>"
                            "<TRACK name='c'><PLUGIN type='testPlugin' name='Other' params='cut'/></TRACK></EDIT>";

    AutomatableParameter& param (Track& t, int index) { return *t.getAllPlugins()[0]->getAutomatableParameters()[index]; }

    AutomationCurve& curveOf (Track& t, int index) { return param (t, index).getAutomationCurve(); }

    float valueAt (AutomationCurve& c, double t) { return c.getValueAt (secs (t), -1.0f); }

    TrackAutomationSpan span (Track& from, Track& to, double start, double end)
    {
        TrackAutomationSpan s;
        s.range = range (start, end);
        s.sourceTrack = &from;
        s.destTrack = &to;
        return s;
    }
} // namespace

TEST_F (TrackAutomationSpanTests, SectionsJoinItemsThatTouchWithinATenthOfAMillisecond)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='4'/><MIDICLIP id='5002' start='4.00005' length='4'/>"
                          "<MIDICLIP id='5003' start='20' length='2'/></TRACK>"
                          "<TRACK name='b'><MIDICLIP id='5004' start='0' length='4'/><MIDICLIP id='5005' start='4.001' length='4'/></TRACK></EDIT>");
    auto* a = dynamic_cast<ClipTrack*> (track (*edit, "a"));
    auto* b = dynamic_cast<ClipTrack*> (track (*edit, "b"));

    juce::Array<TrackItem*> items;

    for (auto* t : { a, b })
        for (auto* c : t->getClips())
            items.add (c);

    const auto sections = findTrackTimeSections (items);
    ASSERT_EQ (sections.size(), 4);
    EXPECT_EQ (sections[0].track, a);
    EXPECT_TRUE (nearly (sections[0].range, 0.0, 8.00005));
    EXPECT_EQ (sections[1].range, range (20.0, 22.0));
    EXPECT_EQ (sections[2].track, b);
    EXPECT_EQ (sections[2].range, range (0.0, 4.0));
    EXPECT_TRUE (nearly (sections[3].range, 4.001, 8.001));

    // Sections are not merged afterwards: an item that bridges two sections widens only the
    // one met first.
    auto other = loadEdit ("<EDIT><TRACK name='x'><MIDICLIP id='6001' start='0' length='4'/><MIDICLIP id='6002' start='8' length='4'/>"
                           "<MIDICLIP id='6003' start='3.99' length='4.01'/></TRACK></EDIT>");
    auto clips = dynamic_cast<ClipTrack*> (track (*other, "x"))->getClips();
    ASSERT_EQ (clips.size(), 3);
    const auto bridged = findTrackTimeSections ({ clips[0], clips[2], clips[1] });
    ASSERT_EQ (bridged.size(), 2);
    EXPECT_EQ (bridged[0].range, range (0.0, 8.0));
    EXPECT_EQ (bridged[1].range, range (8.0, 12.0));
}

TEST_F (TrackAutomationSpanTests, SpansMergeOnlyWithTheSameTracks)
{
    auto edit = loadEdit (twoTracks);
    auto& a = *track (*edit, "a");
    auto& b = *track (*edit, "b");

    const auto merged = mergeAutomationSpans ({ span (a, a, 0, 4), span (a, b, 2, 5), span (a, a, 3, 6), span (a, a, 6.00005, 7) });
    ASSERT_EQ (merged.size(), 2);
    EXPECT_EQ (merged[0].range, range (0.0, 7.0));
    EXPECT_EQ (merged[1].range, range (2.0, 5.0));
    EXPECT_EQ (merged[1].destTrack.get(), &b);
}

TEST_F (TrackAutomationSpanTests, MovingInTimeCutsTheLowerEdgeValueAndSplicesWithSteps)
{
    auto edit = loadEdit (twoTracks);
    auto& a = *track (*edit, "a");
    auto& curve = curveOf (a, 0);

    moveTrackAutomation ({ span (a, a, 2, 4) }, core::TimeDuration::fromSeconds (10.0), false);

    // Source: unchanged outside, 0.2 held inside, a step up to 0.4 at 4 s.
    EXPECT_NEAR (valueAt (curve, 1.0), 0.1f, 1.0e-5f);
    EXPECT_NEAR (valueAt (curve, 3.0), 0.2f, 1.0e-4f);
    EXPECT_NEAR (valueAt (curve, 4.05), 0.405f, 1.0e-4f);
    EXPECT_NEAR (valueAt (curve, 8.0), 0.8f, 1.0e-5f);

    // Destination: its own value (1 after the last point) outside, 0.2 rising to 0.4 inside.
    EXPECT_NEAR (valueAt (curve, 11.9), 1.0f, 1.0e-5f);
    EXPECT_NEAR (valueAt (curve, 12.001), 0.2f, 1.0e-3f);
    EXPECT_NEAR (valueAt (curve, 13.0), 0.3f, 1.0e-3f);
    EXPECT_NEAR (valueAt (curve, 13.999), 0.4f, 1.0e-3f);
    EXPECT_NEAR (valueAt (curve, 14.1), 1.0f, 1.0e-5f);

    // One undo takes it all back.
    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (curve.getNumPoints(), 2);
    EXPECT_NEAR (valueAt (curve, 3.0), 0.3f, 1.0e-5f);
}

TEST_F (TrackAutomationSpanTests, FallingValuesStepDownAtTheStartAndCopiesLeaveTheSource)
{
    const char* falling = "<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut'>"
                          "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='1' c='0'/><POINT t='10' v='0' c='0'/></AUTOMATIONCURVE>"
                          "</PLUGIN></TRACK></EDIT>";
    {
        auto edit = loadEdit (falling);
        auto& a = *track (*edit, "a");
        auto& curve = curveOf (a, 0);

        moveTrackAutomation ({ span (a, a, 2, 4) }, core::TimeDuration::fromSeconds (10.0), true);
        EXPECT_NEAR (valueAt (curve, 3.0), 0.7f, 1.0e-5f) << "a copy leaves the source";
        EXPECT_NEAR (valueAt (curve, 13.0), 0.7f, 1.0e-3f);
    }

    auto edit = loadEdit (falling);
    auto& a = *track (*edit, "a");
    auto& curve = curveOf (a, 0);

    moveTrackAutomation ({ span (a, a, 2, 4) }, core::TimeDuration::fromSeconds (10.0), false);
    EXPECT_NEAR (valueAt (curve, 1.99), 0.801f, 1.0e-3f);
    EXPECT_NEAR (valueAt (curve, 2.01), 0.6f, 1.0e-3f) << "the lower value, stepped down at the start";
    EXPECT_NEAR (valueAt (curve, 3.99), 0.6f, 1.0e-3f);
    EXPECT_NEAR (valueAt (curve, 5.0), 0.5f, 1.0e-5f);
}

TEST_F (TrackAutomationSpanTests, OnlyPluginParametersTravelToAPluginOfTheSameName)
{
    auto edit = loadEdit (twoTracks);
    auto& a = *track (*edit, "a");
    auto& b = *track (*edit, "b");
    auto& c = *track (*edit, "c");

    moveTrackAutomation ({ span (a, b, 2, 4), span (a, c, 5, 6) }, core::TimeDuration::fromSeconds (0.0), false);

    auto& received = curveOf (b, 0);
    EXPECT_GT (received.getNumPoints(), 0) << "same plugin name, same parameter index";
    EXPECT_NEAR (valueAt (received, 3.0), 0.3f, 1.0e-3f);
    EXPECT_EQ (curveOf (b, 1).getNumPoints(), 0);
    EXPECT_EQ (curveOf (c, 0).getNumPoints(), 0) << "a plugin of another name receives nothing";

    // The source was cut in both spans.
    EXPECT_NEAR (valueAt (curveOf (a, 0), 3.0), 0.2f, 1.0e-3f);
    EXPECT_NEAR (valueAt (curveOf (a, 0), 5.5), 0.5f, 1.0e-3f);
}

TEST_F (TrackAutomationSpanTests, TheDestinationShowsTheParameterOfTheSameFullName)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut,res'/></TRACK>"
                          "<TRACK name='b'><PLUGIN type='testPlugin' name='Other' params='res'/><PLUGIN type='testPlugin' name='Synth' params='res,cut'/></TRACK>"
                          "<TRACK name='c'><PLUGIN type='testPlugin' name='Other' params='cut'/></TRACK></EDIT>");
    auto& a = *track (*edit, "a");
    auto& b = *track (*edit, "b");
    auto& c = *track (*edit, "c");

    a.setShownAutomationParameter (&param (a, 1));
    ASSERT_EQ (a.getShownAutomationParameter(), &param (a, 1));

    moveTrackAutomation ({ span (a, b, 0, 1), span (a, c, 0, 1) }, {}, true);

    auto* shown = b.getShownAutomationParameter();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getOwnerQualifiedName(), "Synth >> res");
    EXPECT_EQ (c.getShownAutomationParameter(), nullptr) << "only the first destination of a source counts";
}

TEST_F (TrackAutomationSpanTests, InsertingSpaceHoldsTheValueAcrossTheNewTime)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut,res'>"
                          "<AUTOMATIONCURVE paramID='cut'><POINT t='4' v='0.4' c='0'/><POINT t='6' v='0.8' c='0'/></AUTOMATIONCURVE>"
                          "</PLUGIN></TRACK></EDIT>");
    auto& a = *track (*edit, "a");
    auto& curve = curveOf (a, 0);

    a.insertSpaceIntoTrack (secs (5.0), core::TimeDuration::fromSeconds (2.0));

    juce::StringArray points;

    for (int i = 0; i < curve.getNumPoints(); ++i)
        points.add (juce::String (curve.getPointTime (i).inSeconds()) + ":" + juce::String (curve.getPointValue (i), 2));

    EXPECT_EQ (points.joinIntoString (" "), "4:0.40 5:0.60 7:0.60 8:0.80");
    EXPECT_EQ (curveOf (a, 1).getNumPoints(), 0) << "a curve without points is left alone";

    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (curve.getNumPoints(), 2);
    EXPECT_DOUBLE_EQ (curve.getPointTime (1).inSeconds(), 6.0);
}
