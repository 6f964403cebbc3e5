#include "../model/edit/ClipEditingTestSupport.h"

#include <ostrel_engine/midi/ostrel_MidiControllerEvent.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_EditInsertPoint.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_TrackAutomationSpan.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    class ClipboardAutomationAndMidiTests : public ClipEditingFixture
    {
    protected:
        static juce::String describePoints (const std::vector<AutomationCurve::Point>& points)
        {
            juce::StringArray parts;

            for (auto& p : points)
                parts.add (num (std::get<core::TimePosition> (p.time.position).inSeconds()) + ":" + num (p.value));

            return parts.joinIntoString (" ");
        }

        static AutomationCurve::Point point (double time, float value, float shape = 0.0f)
        {
            return { secs (time), value, shape };
        }

        /** A free-standing curve in seconds holding the "time:value" pairs. */
        static std::unique_ptr<AutomationCurve> makeCurve (Edit& edit, std::initializer_list<std::pair<double, float>> points)
        {
            auto curve = std::make_unique<AutomationCurve> (edit, AutomationCurve::TimeBase::time);

            for (auto [t, v] : points)
                curve->addPoint (secs (t), v, 0.0f, nullptr);

            return curve;
        }

        /** "pitch@beat" of every note, or "type@beat" of every controller event, in order. */
        static juce::String describeNotes (const MidiList& list)
        {
            juce::StringArray parts;

            for (auto* n : list.getNotes())
                parts.add (juce::String (n->getNoteNumber()) + "@" + num (n->getStartBeat().inBeats()));

            return parts.joinIntoString (" ");
        }

        static juce::String describeControllers (const MidiList& list)
        {
            juce::StringArray parts;

            for (auto* e : list.getControllerEvents())
                parts.add (juce::String (e->getType()) + "@" + num (e->getBeatPosition().inBeats()));

            return parts.joinIntoString (" ");
        }

        static MidiClip& midiClip (const Edit& edit, juce::uint64 id)
        {
            auto* c = dynamic_cast<MidiClip*> (&clip (edit, id));
            EXPECT_NE (c, nullptr);
            return *c;
        }
    };
} // namespace

//==============================================================================
TEST_F (ClipboardAutomationAndMidiTests, CopyingPointsKeepsTheCurveValuesAtTheRangeEdges)
{
    auto edit = loadEdit ("<EDIT/>");
    auto ramp = makeCurve (*edit, { { 0.0, 0.0f }, { 5.0, 0.5f }, { 10.0, 1.0f } });
    auto empty = makeCurve (*edit, {});

    struct Case
    {
        const AutomationCurve* curve;
        double start, end;
        const char* expected;
    };

    for (auto c : { Case { ramp.get(), 2, 4, "0:0.2 2:0.4" },          // nothing inside: only the edge values
                    Case { ramp.get(), 0, 10, "0:0 5:0.5 10:1" },      // ends on points: no edge points
                    Case { ramp.get(), 4, 5, "0:0.4 1:0.5" },
                    Case { empty.get(), 1, 3, "0:0.7 2:0.7" } })       // the fallback value
    {
        Clipboard::AutomationPoints content (*c.curve, { 0.0f, 1.0f }, range (c.start, c.end), 0.7f);
        EXPECT_EQ (describePoints (content.points), c.expected) << c.start << ".." << c.end;
    }

    // A range in beats gives positions in beats (120 bpm: beat 4 is 2 s).
    Clipboard::AutomationPoints inBeats (*ramp, { 0.0f, 1.0f },
                                         core::BeatRange::between (core::BeatPosition::fromBeats (4), core::BeatPosition::fromBeats (8)), 0.0f);
    ASSERT_EQ (inBeats.points.size(), 2u);
    EXPECT_TRUE (inBeats.points[1].time.isBeats());
    EXPECT_DOUBLE_EQ (std::get<core::BeatPosition> (inBeats.points[1].time.position).inBeats(), 4.0);

    // Neither kind pastes itself into an edit.
    EditInsertPoint insertPoint (*edit);
    Clipboard::ContentType::EditPastingOptions options (*edit, insertPoint);
    EXPECT_FALSE (inBeats.pasteIntoEdit (options));
    EXPECT_FALSE (Clipboard::MIDIEvents().pasteIntoEdit (options));
}

TEST_F (ClipboardAutomationAndMidiTests, PastingPointsReplacesTheRangeAndKeepsTheCurveAroundIt)
{
    auto edit = loadEdit ("<EDIT/>");
    const std::vector<AutomationCurve::Point> twoPoints { point (0, 0.5f), point (1, 0.8f) };
    const juce::Range<float> unit { 0.0f, 1.0f };

    struct Case
    {
        juce::Range<float> targetValues;
        std::optional<EditTimeRange> target;
        const char* expectedCurve;
        double expectedStart, expectedEnd;
    };

    const auto at4 = std::optional<EditTimeRange> (range (4, 4));

    // The old value, then the pasted stretch with steps at both ends, then the old value again.
    for (auto c : { // Same value range: values as copied; the copied length from the start.
                    Case { unit, at4, "0:0 4:0.4 4:0.5 4:0.5 5:0.8 5:0.5 10:1", 4, 5 },
                    // 0..1 into -1..1: 0.5 becomes 0.
                    Case { { -1.0f, 1.0f }, at4, "0:0 4:0.4 4:0 4:0 5:0.6 5:0.5 10:1", 4, 5 },
                    // A range twice as long stretches the times by 2.
                    Case { unit, std::optional<EditTimeRange> (range (2, 4)), "0:0 2:0.2 2:0.5 2:0.5 4:0.8 4:0.4 10:1", 2, 4 },
                    // No range: from 0 for the points' length, given back.
                    Case { unit, std::nullopt, "0:0 0:0.5 0:0.5 1:0.8 1:0.1 10:1", 0, 1 } })
    {
        auto target = makeCurve (*edit, { { 0.0, 0.0f }, { 10.0, 1.0f } });
        auto r = c.target;
        EXPECT_TRUE (Clipboard::AutomationPoints::pasteIntoAutomationCurve (twoPoints, unit, *target, c.targetValues, 0.0f, r));
        EXPECT_EQ (describeCurve (*target), c.expectedCurve);
        ASSERT_TRUE (r.has_value());
        EXPECT_EQ (std::get<core::TimeRange> (r->range), range (c.expectedStart, c.expectedEnd));
    }

    // Values copied from a parameter stay exactly as they were.
    auto target = makeCurve (*edit, {});
    std::optional<EditTimeRange> r;
    const std::vector<AutomationCurve::Point> odd { point (0, 0.1234567f), point (2, 0.7654321f) };
    ASSERT_TRUE (Clipboard::AutomationPoints::pasteIntoAutomationCurve (odd, unit, *target, unit, 0.0f, r));
    EXPECT_EQ (target->getPointValue (1), 0.1234567f);
    EXPECT_EQ (target->getPointValue (3), 0.7654321f);

    // Points from a parameter whose range has no width take the target range's start, not NaN.
    auto fromPoint = makeCurve (*edit, {});
    std::optional<EditTimeRange> r2;
    ASSERT_TRUE (Clipboard::AutomationPoints::pasteIntoAutomationCurve (twoPoints, { 0.5f, 0.5f }, *fromPoint, { -1.0f, 1.0f }, 0.0f, r2));

    for (int i = 0; i < fromPoint->getNumPoints(); ++i)
        EXPECT_FALSE (std::isnan (fromPoint->getPointValue (i)));

    EXPECT_EQ (fromPoint->getPointValue (1), -1.0f);

    // Nothing after 0: nothing pasted.
    auto untouched = makeCurve (*edit, { { 0.0, 0.0f }, { 10.0, 1.0f } });
    std::optional<EditTimeRange> none;
    EXPECT_FALSE (Clipboard::AutomationPoints::pasteIntoAutomationCurve ({ point (0, 0.5f) }, unit, *untouched, unit, 0.0f, none));
    EXPECT_FALSE (Clipboard::AutomationPoints::pasteIntoAutomationCurve ({}, unit, *untouched, unit, 0.0f, none));
    EXPECT_EQ (describeCurve (*untouched), "0:0 10:1");
}

TEST_F (ClipboardAutomationAndMidiTests, APastedStretchEndsWithItsOwnValueWhereTheCurveHasAPointAtItsEnd)
{
    auto edit = loadEdit ("<EDIT/>");
    auto target = makeCurve (*edit, { { 0.0, 0.0f }, { 5.0, 1.0f }, { 10.0, 0.0f } });
    std::optional<EditTimeRange> r (range (4, 4));

    ASSERT_TRUE (Clipboard::AutomationPoints::pasteIntoAutomationCurve ({ point (0, 0.3f), point (1, 0.2f) }, { 0.0f, 1.0f }, *target,
                                                                       { 0.0f, 1.0f }, 0.0f, r));

    EXPECT_EQ (describeCurve (*target), "0:0 4:0.8 4:0.3 4:0.3 5:0.2 5:1 5:1 10:0");
    EXPECT_NEAR (target->getValueAt (secs (4.99), 0.0f), 0.2f, 0.002f);
    EXPECT_FLOAT_EQ (target->getValueAt (EditTime (secs (5.0)), 0.0f), 1.0f);
    EXPECT_NEAR (target->getValueAt (secs (7.5), 0.0f), 0.5f, 0.0001f);
}

//==============================================================================
TEST_F (ClipboardAutomationAndMidiTests, PastingNotesGoesToTheContentBeatInsideTheVisibleClip)
{
    // 120 bpm: 2 beats a second; the clip shows beats 0..8 of its sequence.
    const char* xml = "<EDIT><TRACK name='a'><MIDICLIP id='5001' start='2' length='4'>"
                      "<SEQUENCE><NOTE p='60' b='0' l='1'/></SEQUENCE></MIDICLIP></TRACK></EDIT>";

    Clipboard::MIDIEvents content;
    content.notes = { MidiNote::createNoteValueTree (61, 1.0, 1.0, 100, 0), MidiNote::createNoteValueTree (62, 2.0, 0.5, 100, 0) };

    struct Case
    {
        double pasteTime;
        const char* expected;
    };

    for (auto c : { Case { 3.0, "60@0 61@2 62@3" },       // content beat 2
                    Case { 1.0, "60@0" },                 // before the content start
                    Case { 5.9998, "60@0" },              // within 0.001 beat of the end
                    Case { 5.99, "60@0 61@7.98 62@8.98" } })
    {
        auto edit = loadEdit (xml);
        auto& c5001 = midiClip (*edit, 5001);
        const auto added = content.pasteIntoClip (c5001, {}, {}, secs (c.pasteTime), {}, -1);
        EXPECT_EQ (describeNotes (c5001.getSequence()), c.expected) << c.pasteTime;
        EXPECT_EQ (added.first.size(), juce::String (c.expected).contains ("61") ? 2 : 0);
    }

    // After the selected notes, with the shift snapped to whole beats; the content is unchanged.
    auto edit = loadEdit (xml);
    auto& c5001 = midiClip (*edit, 5001);
    const auto snap = [] (core::BeatPosition b) { return core::BeatPosition::fromBeats (std::round (b.inBeats())); };
    const auto added = content.pasteIntoClip (c5001, c5001.getSequence().getNotes(), {}, secs (0), snap, -1);
    ASSERT_EQ (added.first.size(), 2);
    EXPECT_EQ (describeNotes (c5001.getSequence()), "60@0 61@1 62@2"); // shift round (1 - 1) = 0
    EXPECT_EQ ((double) content.notes[0]["b"], 1.0);
}

TEST_F (ClipboardAutomationAndMidiTests, ASingleCopiedLaneGoesToTheLanePastedIntoAndReplacesItsEventsThere)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='4'><SEQUENCE>"
                          "<CONTROL b='1' type='7' val='1'/><CONTROL b='2' type='7' val='2'/><CONTROL b='3' type='7' val='3'/>"
                          "<CONTROL b='2.2' type='1' val='4'/></SEQUENCE></MIDICLIP></TRACK></EDIT>");
    auto& c5001 = midiClip (*edit, 5001);

    Clipboard::MIDIEvents content;
    content.controllers = { MidiControllerEvent::createControllerEvent (0.0, 10, 50),
                            MidiControllerEvent::createControllerEvent (1.0, 10, 60) };

    // Content beat 1.5: the copied span lands on 1.5..2.5 of lane 7.
    const auto added = content.pasteIntoClip (c5001, {}, {}, secs (0.75), {}, 7);
    ASSERT_EQ (added.second.size(), 2);
    EXPECT_EQ (describeControllers (c5001.getSequence()), "7@1 7@1.5 1@2.2 7@2.5 7@3");
    EXPECT_EQ (added.second[0]->getControllerValue(), 50);

    // With selected events, one beat after the latest of the pasted lane (the other lane's
    // event is ignored): the copies land on 2..3 and replace what lane 7 had there.
    juce::Array<MidiControllerEvent*> selected;

    for (auto* e : c5001.getSequence().getControllerEvents())
        if (e->getType() == 1 || e->getBeatPosition().inBeats() == 1.0)
            selected.add (e);

    content.pasteIntoClip (c5001, {}, selected, secs (0), {}, 7);
    EXPECT_EQ (describeControllers (c5001.getSequence()), "7@1 7@1.5 7@2 1@2.2 7@3");
}

//==============================================================================
TEST_F (ClipboardAutomationAndMidiTests, AutomationUnderCopiedClipsIsCopiedPerTrackSection)
{
    const char* xml = "<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut,res'>"
                      "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='0' c='0'/><POINT t='3' v='1' c='0.5'/><POINT t='10' v='0' c='0'/></AUTOMATIONCURVE>"
                      "<AUTOMATIONCURVE paramID='res'><POINT t='20' v='0.5' c='0'/></AUTOMATIONCURVE></PLUGIN>"
                      "<MIDICLIP id='5001' start='2' length='2'/><MIDICLIP id='5002' start='4' length='2'/></TRACK>"
                      "<TRACK name='b'><MIDICLIP id='5003' start='1' length='1'/></TRACK></EDIT>";
    auto edit = loadEdit (xml);

    // Two touching clips on one track make one section; the empty track copies nothing.
    SelectableList selection { &clip (*edit, 5003), &clip (*edit, 5001), &clip (*edit, 5002) };
    core::TimeRange r;
    Clipboard::Clips content;
    content.copySelectedClips (selection, r, 1);

    ASSERT_EQ (content.automation.size(), 2u);
    auto& cut = content.automation[0];
    EXPECT_EQ (cut.itemName, "Synth");
    EXPECT_EQ (cut.parameterID, "cut");
    EXPECT_EQ (cut.trackShift, 0);
    EXPECT_EQ (cut.valueRange, juce::Range<float> (0.0f, 1.0f));
    // Timed from the earliest clip (1 s); edge points 0.1 ms inside the section (2..6 s).
    EXPECT_EQ (describePoints (cut.points), "1.0001:0.6667 2:1 4.9999:" + num (curveOf (clipTrack (*edit, "a")).getValueAt (secs (5.9999), 0.0f)));
    EXPECT_EQ (cut.points[1].curve, 0.5f);

    // Points only outside the section: its start (held, shape 1) and its end.
    auto& res = content.automation[1];
    EXPECT_EQ (res.parameterID, "res");
    EXPECT_EQ (describePoints (res.points), "1:0.5 5:0.5");
    EXPECT_EQ (res.points[0].curve, 1.0f);
    EXPECT_EQ (res.points[1].curve, 0.0f);

    // Mode 0 copies no automation; nor does an empty section list.
    core::TimeRange all;
    Clipboard::Clips clipsOnly;
    clipsOnly.copySelectedClips (selection, all, 0);
    EXPECT_TRUE (clipsOnly.automation.empty());
    clipsOnly.copyAutomationUnder ({}, range (0, 10));
    clipsOnly.copyAutomationUnder (findTrackTimeSections ({ &clip (*edit, 5001) }), {});
    EXPECT_TRUE (clipsOnly.automation.empty());
}

TEST_F (ClipboardAutomationAndMidiTests, ClipsPastedWithTheirAutomationBringItToTheNewPlaceUndoably)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut'>"
                          "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='0' c='0'/><POINT t='3' v='1' c='0'/><POINT t='10' v='0' c='0'/>"
                          "</AUTOMATIONCURVE></PLUGIN><MIDICLIP id='5001' start='2' length='2'/></TRACK></EDIT>");
    auto& a = clipTrack (*edit, "a");
    auto& curve = curveOf (a);

    SelectableList selection { &clip (*edit, 5001) };
    core::TimeRange r;
    Clipboard::Clips content;
    content.copySelectedClips (selection, r, 1);
    ASSERT_EQ (content.automation.size(), 1u);

    edit->getUndoManager().beginNewTransaction();
    EditInsertPoint insertPoint (*edit);
    Clipboard::ContentType::EditPastingOptions options (*edit, insertPoint);
    options.startTrack = &a;
    options.startTime = secs (20);
    ASSERT_TRUE (content.pasteIntoEdit (options));

    EXPECT_EQ (describeClips (a), "2-4 20-22");
    EXPECT_EQ (describeCurve (curve), "0:0 3:1 10:0 20:0 20:0.6667 20.0001:0.6667 21:1 21.9999:0.8572 21.9999:0");

    // The copied shape at the new place, the old shape elsewhere.
    for (double t : { 2.5, 3.0, 3.5 })
        EXPECT_NEAR (curve.getValueAt (secs (t + 18), 0.0f), curve.getValueAt (secs (t), 0.0f), 0.0002f) << t;

    for (double t : { 1.0, 3.0, 6.5, 15.0, 25.0 })
        EXPECT_NEAR (curve.getValueAt (secs (t), 0.0f), t < 3 ? t / 3 : std::max (0.0, 1 - (t - 3) / 7), 0.0001f) << t;

    edit->getUndoManager().undo();
    EXPECT_EQ (describeClips (a), "2-4");
    EXPECT_EQ (describeCurve (curve), "0:0 3:1 10:0");
}
