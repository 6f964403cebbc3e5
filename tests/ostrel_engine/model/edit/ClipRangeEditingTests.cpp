#include "ClipEditingTestSupport.h"

#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiNote.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_QuantisationType.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/internal/ostrel_RackInstance.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    using ClipRangeEditingTests = ClipEditingFixture;

    /** One clip from 2 to 6 s on track "a". */
    const char* oneClip = "<EDIT><TRACK name='a'><MIDICLIP id='5001' start='2' length='4'/></TRACK></EDIT>";
} // namespace

TEST_F (ClipRangeEditingTests, DeletingARangeOfOneClipRemovesSplitsOrTrimsIt)
{
    struct Case
    {
        double start, end;
        const char* expected;
    };

    for (auto c : { Case { 3, 4, "2-3 4-6+2" }, Case { 2, 6, "" }, Case { 1, 7, "" }, Case { 1, 3, "3-6+1" },
                    Case { 5, 7, "2-5" }, Case { 0, 1, "2-6" }, Case { 6, 8, "2-6" } })
    {
        auto edit = loadEdit (oneClip);
        deleteRegionOfClip (clip (*edit, 5001), range (c.start, c.end));
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), c.expected) << c.start << ".." << c.end;
    }

    // The cut is one undoable change of the edit.
    auto edit = loadEdit (oneClip);
    edit->getUndoManager().beginNewTransaction();
    deleteRegionOfClip (clip (*edit, 5001), range (3, 4));
    edit->getUndoManager().undo();
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-6");
}

TEST_F (ClipRangeEditingTests, DeletingARangeOfOneClipUnfreezesItsTrackFirst)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a' frozen='1' frozenIndividually='1'><MIDICLIP id='5001' start='2' length='4'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");
    deleteRegionOfClip (clip (*edit, 5001), range (5, 7));

    EXPECT_FALSE (t.isFrozen (Track::FreezeKind::either));
    EXPECT_FALSE (static_cast<bool> (t.state.getProperty ("frozen")));
    EXPECT_FALSE (static_cast<bool> (t.state.getProperty ("frozenIndividually")));
    EXPECT_EQ (describeClips (t), "2-5");
}

TEST_F (ClipRangeEditingTests, DeletingFromSelectedClipsWarnsOnlyWhenNoneOverlaps)
{
    auto edit = loadEdit (oneClip);
    SelectionManager sm (*engine);
    sm.setEdit (edit.get());

    deleteRegionOfSelectedClips (sm, range (3, 4), GapMode::leaveGap, false);
    EXPECT_TRUE (ui().warnings.isEmpty()) << "no clips selected: silent";
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-6");

    sm.select (&clip (*edit, 5001));
    deleteRegionOfSelectedClips (sm, range (7, 8), GapMode::closeGap, true);
    EXPECT_EQ (ui().warnings, juce::StringArray ("None of the selected clips lay between the in/out marks"));
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-6");
}

TEST_F (ClipRangeEditingTests, DeletingFromSelectedClipsSelectsThePiecesAndClosesTheGapByTheCentre)
{
    // Selected: 5001 (cut in two) and, through the UI behaviour's association, 5002 (trimmed).
    // 5003 starts exactly at the centre (5 s) of the range 3..7; 5004 starts after it.
    const char* xml = "<EDIT><TRACK name='a'><MIDICLIP id='5001' start='2' length='8'/><MIDICLIP id='5003' start='5' length='1'/>"
                      "<MIDICLIP id='5004' start='6' length='10'/></TRACK>"
                      "<TRACK name='b'><MIDICLIP id='5002' start='1' length='4'/><MIDICLIP id='5005' start='20' length='1'/></TRACK>"
                      "<TRACK name='c'><MIDICLIP id='5006' start='20' length='1'/></TRACK></EDIT>";

    {
        auto edit = loadEdit (xml);
        SelectionManager sm (*engine);
        sm.setEdit (edit.get());
        sm.select (&clip (*edit, 5001));
        auto* associated = &clip (*edit, 5002);
        ui().expand = [associated] (const SelectableList& items)
        {
            auto result = items;
            result.add (associated);
            return result;
        };

        deleteRegionOfSelectedClips (sm, range (3, 7), GapMode::closeGap, true);
        ui().expand = nullptr;

        // Every clip of the two affected tracks that starts after 5 s moves 4 s earlier;
        // track c stays.
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-3 2-12 3-6+5 5-6");
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "1-3 16-17");
        EXPECT_EQ (describeClips (clipTrack (*edit, "c")), "20-21");
        EXPECT_TRUE (ui().warnings.isEmpty());

        // The clip that was split leaves the selection; the piece cut off it is selected.
        const auto selected = sm.getItemsOfType<Clip>();
        ASSERT_EQ (selected.size(), 1);
        EXPECT_EQ (selected[0]->getPosition().getStart().inSeconds(), 3.0);
    }

    {
        // Without moving later clips on the tracks, only the selected clips close the gap.
        auto edit = loadEdit (xml);
        SelectionManager sm (*engine);
        sm.setEdit (edit.get());
        sm.select (&clip (*edit, 5001));
        sm.select (&clip (*edit, 5006), true);

        deleteRegionOfSelectedClips (sm, range (3, 7), GapMode::closeGap, false);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-3 3-6+5 5-6 6-16");
        EXPECT_EQ (describeClips (clipTrack (*edit, "c")), "16-17");
    }

    {
        // A clip whose new start would lie before 0 starts at 0.
        auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='2'/><MIDICLIP id='5002' start='6' length='6'/></TRACK></EDIT>");
        SelectionManager sm (*engine);
        sm.setEdit (edit.get());
        sm.select (&clip (*edit, 5001));
        deleteRegionOfSelectedClips (sm, range (0, 10), GapMode::closeGap, true);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-6");
    }
}

TEST_F (ClipRangeEditingTests, DeletingARangeOfTracks)
{
    const char* xml = "<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut'>"
                      "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='0' c='0'/><POINT t='10' v='1' c='0'/></AUTOMATIONCURVE></PLUGIN>"
                      "<MIDICLIP id='5001' start='2' length='8'/><MIDICLIP id='5002' start='2.99995' length='1'/>"
                      "<MIDICLIP id='5003' start='12' length='2'/></TRACK>"
                      "<FOLDERTRACK name='f'><PLUGIN type='testPlugin' name='Synth' params='cut'>"
                      "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='0' c='0'/><POINT t='10' v='1' c='0'/></AUTOMATIONCURVE></PLUGIN>"
                      "<TRACK name='b'><MIDICLIP id='5004' start='0' length='10'/></TRACK></FOLDERTRACK></EDIT>";

    auto addTempoChange = [] (Edit& e)
    { e.tempoSequence.insertTempo (core::BeatPosition::fromBeats (16.0), 60.0, 0.0f, nullptr); };

    auto secondTempoBeat = [] (Edit& e)
    { return e.tempoSequence.getTempo (1)->startBeat.get().inBeats(); };

    {
        // Every track, closing the gap: clips cut and moved, automation and tempo changes too.
        auto edit = loadEdit (xml);
        addTempoChange (*edit);
        SelectionManager sm (*engine);
        sm.setEdit (edit.get());
        sm.select (&clip (*edit, 5003));

        deleteRegionOfTracks (*edit, range (3, 4), false, GapMode::closeGap, &sm);

        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-3 3-9+2 11-13") << "the piece of 5002 left shorter than 0.1 ms is gone";
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "0-3 3-9+4");
        EXPECT_EQ (describeCurve (curveOf (*track (*edit, "a"))), "0:0 3:0.3 3:0.4 9:1");
        EXPECT_EQ (describeCurve (curveOf (*track (*edit, "f"))), "0:0 3:0.3 3:0.4 9:1");
        EXPECT_EQ (secondTempoBeat (*edit), 14.0) << "two beats at 120 bpm taken out";
        EXPECT_EQ (sm.getItemsOfType<Clip>(), juce::Array<Clip*> { &clip (*edit, 5003) }) << "the selection it had";
    }

    {
        // Leaving the gap: only the clips change.
        auto edit = loadEdit (xml);
        addTempoChange (*edit);
        deleteRegionOfTracks (*edit, range (3, 4), false, GapMode::leaveGap, nullptr);

        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-3 4-10+2 12-14");
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "0-3 4-10+4");
        EXPECT_EQ (describeCurve (curveOf (*track (*edit, "a"))), "0:0 10:1");
        EXPECT_EQ (describeCurve (curveOf (*track (*edit, "f"))), "0:0 10:1");
        EXPECT_EQ (secondTempoBeat (*edit), 16.0);
    }

    {
        // Selected tracks: the folder brings its sub-track; the tempo stays without the tempo track.
        auto edit = loadEdit (xml);
        addTempoChange (*edit);
        SelectionManager sm (*engine);
        sm.setEdit (edit.get());
        sm.select (track (*edit, "f"));

        deleteRegionOfTracks (*edit, range (3, 4), true, GapMode::closeGap, &sm);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-10 3-4 12-14");
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "0-3 3-9+4");
        EXPECT_EQ (secondTempoBeat (*edit), 16.0);
        EXPECT_EQ (sm.getSelectedObjects(), SelectableList { track (*edit, "f") });

        sm.select (edit->getTempoTrack());
        deleteRegionOfTracks (*edit, range (3, 4), true, GapMode::closeGap, &sm);
        EXPECT_EQ (secondTempoBeat (*edit), 14.0);
    }

    {
        // Nothing at all for a range of 0.1 ms or less, or for selected tracks without a manager.
        auto edit = loadEdit (xml);
        SelectionManager sm (*engine);
        sm.setEdit (edit.get());
        sm.select (&clip (*edit, 5001));

        deleteRegionOfTracks (*edit, range (3, 3.00005), false, GapMode::closeGap, &sm);
        deleteRegionOfTracks (*edit, range (3, 3), false, GapMode::closeGap, &sm);
        deleteRegionOfTracks (*edit, range (3, 4), true, GapMode::closeGap, nullptr);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-10 3-4 12-14");
        EXPECT_EQ (sm.getNumObjectsSelected(), 1) << "not even deselected";
        EXPECT_FALSE (edit->getUndoManager().canUndo());
    }
}

TEST_F (ClipRangeEditingTests, ARackUsedOnTwoTracksClosesItsAutomationGapOnce)
{
    auto edit = loadEdit ("<EDIT><RACKS><RACK id='7001' name='Bus'><PLUGININSTANCE><PLUGIN type='testPlugin' name='InRack' params='cut'>"
                          "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='0' c='0'/><POINT t='10' v='1' c='0'/></AUTOMATIONCURVE>"
                          "</PLUGIN></PLUGININSTANCE></RACK></RACKS>"
                          "<TRACK name='a'><PLUGIN type='rack' rackType='7001'/><MIDICLIP id='5001' start='0' length='10'/></TRACK>"
                          "<TRACK name='b'><PLUGIN type='rack' rackType='7001'/></TRACK>"
                          "<TRACK name='c'><PLUGIN type='rack' rackType='7999'/></TRACK></EDIT>");

    const auto pluginsOfA = track (*edit, "a")->getAllPlugins();
    auto* rack = dynamic_cast<RackInstance*> (pluginsOfA[0].get());
    ASSERT_NE (rack, nullptr);
    ASSERT_NE (rack->type, nullptr);
    EXPECT_EQ (rack->getName(), "Bus");
    auto& rackCurve = rack->type->getPlugins()[0]->getAutomatableParameters()[0]->getAutomationCurve();

    deleteRegionOfTracks (*edit, range (3, 4), false, GapMode::closeGap, nullptr);
    EXPECT_EQ (describeCurve (rackCurve), "0:0 3:0.3 3:0.4 9:1");

    // A rack instance whose rack is gone says so.
    const auto pluginsOfC = track (*edit, "c")->getAllPlugins();
    ASSERT_FALSE (pluginsOfC.isEmpty());
    EXPECT_EQ (pluginsOfC[0]->getName(), "Rack type missing!");
}

TEST_F (ClipRangeEditingTests, SplittingAndDuplicatingClips)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' name='x' start='2' length='4'/>"
                          "<MIDICLIP id='5002' start='4' length='1' groupID='7001'/><MIDICLIP id='5003' start='5' length='4' groupID='7001'/>"
                          "<MIDICLIP id='5004' start='7' length='1'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");
    auto* group = t.getCollectionClip (0);
    ASSERT_NE (group, nullptr);

    // 5001 and the grouped 5003 span 5.5 s, but grouped clips are not split; 5004 starts later.
    const auto pieces = splitClips ({ &clip (*edit, 5001), group, &clip (*edit, 5004) }, secs (5.5));
    ASSERT_EQ (pieces.size(), 1);
    EXPECT_EQ (dynamic_cast<Clip*> (pieces[0])->getPosition().getStart().inSeconds(), 5.5);
    EXPECT_EQ (describeClips (t), "2-5.5 4-5 5-9 5.5-6+3.5 7-8");

    edit->getUndoManager().beginNewTransaction();
    auto copy = duplicateClip (clip (*edit, 5001));
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getClipTrack(), &t);
    EXPECT_EQ (copy->getName(), "x");
    EXPECT_EQ (copy->getPosition(), clip (*edit, 5001).getPosition());
    EXPECT_GT (copy->itemID.getRawID(), 7001u) << "a fresh id";
    EXPECT_EQ (t.state.indexOf (copy->state), t.state.getNumChildren() - 1) << "appended";

    auto grouped = duplicateClip (clip (*edit, 5002));
    ASSERT_NE (grouped, nullptr);
    EXPECT_NE (grouped->getGroupID(), EditItemID::fromRawID (7001)) << "the group id is renewed too";

    const auto before = t.getClips().size();
    edit->getUndoManager().undo();
    EXPECT_EQ (t.getClips().size(), before - 2);
}

TEST_F (ClipRangeEditingTests, AligningClipsAgainstNeighboursAndTheCursor)
{
    const char* xml = "<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut'>"
                      "<AUTOMATIONCURVE paramID='cut'><POINT t='4' v='1' c='0'/><POINT t='5' v='0' c='0'/></AUTOMATIONCURVE></PLUGIN>"
                      "<MIDICLIP id='5001' start='0' length='2'/><MIDICLIP id='5002' start='4' length='2'/>"
                      "<MIDICLIP id='5003' start='10' length='2'/></TRACK>"
                      "<TRACK name='b'><MIDICLIP id='5004' start='1' length='1'/></TRACK></EDIT>";

    struct Case
    {
        ClipAlignment alignment;
        const char* trackA;
        const char* trackB;
    };

    // The cursor is at 5 s; the selected clips cover 1..6 s together.
    for (auto c : { Case { ClipAlignment::toEndOfPreviousClip, "0-2 2-4 10-12", "1-2" },
                    Case { ClipAlignment::toStartOfNextClip, "0-2 8-10 10-12", "1-2" },
                    Case { ClipAlignment::startToCursor, "0-2 8-10 10-12", "5-6" },
                    Case { ClipAlignment::endToCursor, "0-2 3-5 10-12", "0-1" } })
    {
        auto edit = loadEdit (xml);
        edit->getTransport().setPosition (secs (5.0));
        alignSelectedClips ({ &clip (*edit, 5002), &clip (*edit, 5004) }, *edit, c.alignment, true);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), c.trackA) << (int) c.alignment;
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), c.trackB) << (int) c.alignment;
    }

    {
        // The automation under a clip moves with it when it is locked to it.
        auto edit = loadEdit (xml);
        alignSelectedClips ({ &clip (*edit, 5002) }, *edit, ClipAlignment::toEndOfPreviousClip, true);
        EXPECT_FLOAT_EQ (curveOf (*track (*edit, "a")).getValueAt (secs (2.5), -1.0f), 0.5f);
        EXPECT_FLOAT_EQ (curveOf (*track (*edit, "a")).getValueAt (secs (3.5), -1.0f), 0.0f);

        auto unlocked = loadEdit (xml);
        alignSelectedClips ({ &clip (*unlocked, 5002) }, *unlocked, ClipAlignment::toEndOfPreviousClip, false);
        EXPECT_EQ (describeClips (clipTrack (*unlocked, "a")), "0-2 2-4 10-12");
        EXPECT_EQ (describeCurve (curveOf (*track (*unlocked, "a"))), "4:1 5:0");
    }

    {
        // Nothing moves: the first clip of a track has no previous clip, a delta of 0 moves no
        // automation, and a list that starts with something other than a clip is ignored.
        auto edit = loadEdit (xml);
        alignSelectedClips ({ &clip (*edit, 5001), &clip (*edit, 5004) }, *edit, ClipAlignment::toEndOfPreviousClip, true);
        edit->getTransport().setPosition (secs (4.0));
        alignSelectedClips ({ &clip (*edit, 5002) }, *edit, ClipAlignment::startToCursor, true);
        alignSelectedClips ({ track (*edit, "a"), &clip (*edit, 5002) }, *edit, ClipAlignment::endToCursor, true);
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-2 4-6 10-12");
        EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "1-2");
        EXPECT_EQ (describeCurve (curveOf (*track (*edit, "a"))), "4:1 5:0");
    }

    {
        // Shifting keeps clips at or after 0 s; group automation moves only when locked.
        auto edit = loadEdit (xml);
        shiftClips (false, { &clip (*edit, 5002), &clip (*edit, 5003) }, core::TimeDuration::fromSeconds (-5.0));
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-2 0-2 5-7");

        shiftGroupClipAutomation (false, {}, core::TimeDuration::fromSeconds (1.0));
        EXPECT_EQ (describeCurve (curveOf (*track (*edit, "a"))), "4:1 5:0");
    }
}

TEST_F (ClipRangeEditingTests, ClearingTheAutomationUnderClipsKeepsTheValuesAtTheEnds)
{
    const char* xml = "<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut,res'>"
                      "<AUTOMATIONCURVE paramID='cut'><POINT t='0' v='0' c='0'/><POINT t='3' v='1' c='0'/><POINT t='5' v='0' c='0'/>"
                      "<POINT t='10' v='1' c='0'/></AUTOMATIONCURVE>"
                      "<AUTOMATIONCURVE paramID='res'><POINT t='0' v='0.5' c='0'/><POINT t='20' v='1' c='0'/></AUTOMATIONCURVE></PLUGIN>"
                      "<MIDICLIP id='5001' start='2' length='2'/><MIDICLIP id='5002' start='4' length='2'/></TRACK></EDIT>";

    auto edit = loadEdit (xml);
    auto& a = *track (*edit, "a");
    clearAutomationUnderClips ({ &clip (*edit, 5001), &clip (*edit, 5002) });

    // One span 2..6: the points at 3 and 5 go; the values at 2 and 6 before (2/3 and 0.2) stay.
    EXPECT_EQ (describeCurve (curveOf (a, 0)), "0:0 2:0.6667 6:0.2 10:1");
    EXPECT_EQ (curveOf (a, 0).getPointCurve (1), 1.0f);
    EXPECT_EQ (curveOf (a, 0).getPointCurve (2), 0.0f);
    EXPECT_EQ (describeCurve (curveOf (a, 1)), "0:0.5 20:1") << "no point inside: left as it is";

    auto other = loadEdit (xml);
    clearAutomationUnderClips ({ track (*other, "a") });
    EXPECT_EQ (describeCurve (curveOf (*track (*other, "a"), 0)), "0:0 3:1 5:0 10:1") << "no clip among the items";
}

TEST_F (ClipRangeEditingTests, MergingMidiClipsFailsOnFrozenTracksOrWithoutClips)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='4'/></TRACK>"
                          "<TRACK name='b'><MIDICLIP id='5002' start='8' length='4'/></TRACK></EDIT>");
    auto* fine = dynamic_cast<MidiClip*> (&clip (*edit, 5001));
    auto* frozen = dynamic_cast<MidiClip*> (&clip (*edit, 5002));

    // Marked frozen after loading: a loaded edit drops freezes whose files are missing.
    clipTrack (*edit, "b").state.setProperty ("frozen", true, nullptr);
    ASSERT_TRUE (clipTrack (*edit, "b").isFrozen (Track::FreezeKind::either));

    EXPECT_EQ (mergeClips ({}, nullptr).getErrorMessage(), "No clips to merge");
    EXPECT_EQ (mergeClips ({ nullptr }, nullptr).getErrorMessage(), "No clips to merge");
    EXPECT_EQ (mergeClips ({ fine, frozen }, nullptr).getErrorMessage(), "Unable to merge clips on frozen tracks");

    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-4");
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "8-12");
}

TEST_F (ClipRangeEditingTests, MergingMidiClipsKeepsTheNotesWhereTheyPlayed)
{
    // At 120 bpm: 5001 plays its note at beat 1. 5002 starts at beat 16 with an offset of two
    // beats: its note at 1 lies before the offset, the one at 3 plays at beat 17, and the one
    // at 9.5 is cut at the clip's end. 5003 (on another track) loops one beat twice from beat 10.
    const char* xml = "<EDIT><TRACK name='a'>"
                      "<MIDICLIP id='5001' name='first' start='0' length='4'><QUANTISATION type='1/16 beat'/><GROOVE current='swing'/>"
                      "<SEQUENCE channelNumber='3'><NOTE p='60' b='1' l='1'/></SEQUENCE></MIDICLIP>"
                      "<MIDICLIP id='5002' start='8' length='4' offset='1'>"
                      "<SEQUENCE><NOTE p='61' b='1' l='0.5'/><NOTE p='62' b='3' l='1'/><NOTE p='63' b='9.5' l='2'/></SEQUENCE></MIDICLIP></TRACK>"
                      "<TRACK name='b'><MIDICLIP id='5003' start='5' length='1' loopLengthBeats='1'>"
                      "<SEQUENCE><NOTE p='64' b='0' l='0.5'/></SEQUENCE></MIDICLIP></TRACK></EDIT>";

    auto edit = loadEdit (xml);
    SelectionManager sm (*engine);
    sm.setEdit (edit.get());
    sm.select (&clip (*edit, 5002));

    edit->getUndoManager().beginNewTransaction();
    const auto result = mergeClips ({ dynamic_cast<MidiClip*> (&clip (*edit, 5002)), dynamic_cast<MidiClip*> (&clip (*edit, 5003)),
                                      dynamic_cast<MidiClip*> (&clip (*edit, 5001)) },
                                    &sm);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-12") << "on the earliest clip's track, the sources gone";
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "");

    auto* merged = dynamic_cast<MidiClip*> (clipTrack (*edit, "a").getClips().getFirst());
    ASSERT_NE (merged, nullptr);
    EXPECT_EQ (sm.getSelectedObjects(), SelectableList { merged });
    EXPECT_EQ (merged->getName(), "first");
    EXPECT_EQ (merged->getQuantisation().getTypeName (false), "1/16 beat");
    EXPECT_EQ (merged->grooveTemplate.get(), "swing");
    EXPECT_EQ (merged->getSequence().getMidiChannel(), MidiChannel (3));

    juce::StringArray notes;

    for (auto* n : merged->getSequence().getNotes())
        notes.add (juce::String (n->getNoteNumber()) + "@" + juce::String (n->getStartBeat().inBeats()) + "+" + juce::String (n->getLengthBeats().inBeats()));

    EXPECT_EQ (notes.joinIntoString (" "), "60@1+1 64@10+0.5 64@11+0.5 62@17+1 63@23.5+0.5");

    // One undoable change.
    edit->getUndoManager().undo();
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-4 8-12+1");
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "5-6");
}
