#include "../model/edit/ClipEditingTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/edit/ostrel_EditInsertPoint.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>
#include <ostrel_engine/utilities/ostrel_FocusCommands.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    class ClipboardClipsTests : public ClipEditingFixture
    {
    protected:
        /** A copy of the clips with the identifiers, over the range (empty for all of them). */
        static Clipboard::Clips copyClips (const Edit& edit, std::initializer_list<juce::uint64> ids, core::TimeRange r = {})
        {
            SelectableList selection;

            for (auto id : ids)
                selection.add (&clip (edit, id));

            Clipboard::Clips content;
            content.copySelectedClips (selection, r, 0);
            return content;
        }

        static bool pasteAt (const Clipboard::Clips& content, Edit& edit, Track* startTrack, double time,
                             SelectionManager* sm = nullptr)
        {
            EditInsertPoint insertPoint (edit);
            Clipboard::ContentType::EditPastingOptions options (edit, insertPoint);
            options.startTrack = startTrack;
            options.startTime = secs (time);
            options.selectionManager = sm;
            return content.pasteIntoEdit (options);
        }
    };
} // namespace

TEST_F (ClipboardClipsTests, CopyingKeepsClipsRelativeToTheEarliestAndCutsThemToTheRange)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='2' length='4' offset='1'/></TRACK>"
                          "<TRACK name='b'><AUDIOCLIP id='5002' start='4' length='4' fadeIn='3' fadeOut='0.5' resamplingQuality='0'/>"
                          "<AUDIOCLIP id='5003' start='10' length='2' autoTempo='1' resamplingQuality='3'/></TRACK></EDIT>");

    {
        // The whole span: clips whole, fades unchanged.
        core::TimeRange r;
        Clipboard::Clips content;
        SelectableList selection { &clip (*edit, 5001), &clip (*edit, 5002), &clip (*edit, 5003) };
        content.copySelectedClips (selection, r, 0);

        EXPECT_EQ (r, range (0, 172800));
        ASSERT_EQ (content.clips.size(), 3u);
        auto& midi = content.clips[0];
        auto& audio = content.clips[1];
        auto& stretched = content.clips[2];

        EXPECT_EQ ((double) midi.state["start"], 0.0);
        EXPECT_EQ ((double) midi.state["length"], 4.0);
        EXPECT_EQ ((double) midi.state["offset"], 1.0);
        EXPECT_EQ (midi.trackShift, 0);
        EXPECT_TRUE (midi.hasBeatPositions);
        EXPECT_EQ (midi.lengthInBeats.inBeats(), 8.0); // 120 bpm
        EXPECT_EQ (midi.offsetInBeats.inBeats(), 2.0);
        EXPECT_FALSE (midi.slotShift.has_value());

        EXPECT_EQ ((double) audio.state["start"], 2.0);
        EXPECT_EQ (audio.trackShift, 1);
        EXPECT_FALSE (audio.hasBeatPositions);
        EXPECT_EQ ((double) audio.state["fadeIn"], 3.0);
        EXPECT_EQ (audio.state["resamplingQuality"].toString(), "lagrange");
        EXPECT_TRUE ((bool) audio.state["proxyAllowed"]);

        EXPECT_TRUE (stretched.hasBeatPositions);
        EXPECT_EQ (stretched.startBeat.inBeats(), 16.0);
        EXPECT_EQ (stretched.state["resamplingQuality"].toString(), "sincBest");

        // The copy is detached from the edit.
        EXPECT_FALSE (midi.state == clip (*edit, 5001).state);
    }

    {
        // Half of the audio clip, whose fade-in is longer than the part copied.
        auto content = copyClips (*edit, { 5001, 5002 }, range (5, 6));
        ASSERT_EQ (content.clips.size(), 2u);
        auto& audio = content.clips[1];
        EXPECT_EQ ((double) audio.state["start"], 0.0);
        EXPECT_EQ ((double) audio.state["length"], 1.0);
        EXPECT_EQ ((double) audio.state["offset"], 1.0);
        EXPECT_EQ ((double) audio.state["fadeIn"], 1.0);
        EXPECT_EQ ((double) audio.state["fadeOut"], 0.0);
        EXPECT_DOUBLE_EQ (content.getPastedLength (*edit).inSeconds(), 1.0);
    }

    EXPECT_EQ (copyClips (*edit, { 5001 }, range (20, 30)).clips.size(), 0u);
}

TEST_F (ClipboardClipsTests, PastingAtAFolderStartsOnItsFirstChildAndKeepsTheTrackLayout)
{
    auto edit = loadEdit ("<EDIT><MARKERTRACK name='m'/>"
                          "<TRACK name='x'><MIDICLIP id='5001' start='2' length='2'/></TRACK>"
                          "<TRACK name='y'><MIDICLIP id='5002' start='3' length='2'/></TRACK>"
                          "<FOLDERTRACK name='f'><TRACK name='a'/><TRACK name='b'/></FOLDERTRACK><TRACK name='c'/></EDIT>");

    auto content = copyClips (*edit, { 5001, 5002 });
    juce::ValueTree marker ("MARKERCLIP");
    marker.setProperty ("start", 1.0, nullptr).setProperty ("length", 1.0, nullptr);
    content.appendClipState (7, marker);

    SelectionManager sm (*engine);
    ASSERT_TRUE (pasteAt (content, *edit, track (*edit, "f"), 10.0, &sm));

    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "10-12");
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "11-13");
    EXPECT_EQ (describeClips (clipTrack (*edit, "c")), "");
    EXPECT_EQ (describeClips (*edit->getMarkerTrack()), "11-12");
    EXPECT_EQ (sm.getNumObjectsSelected(), 3);

    // New identifiers, and a second paste gives a second independent set.
    auto* pasted = clipTrack (*edit, "a").getClips()[0];
    EXPECT_NE (pasted->itemID, EditItemID::fromRawID (5001));
    ASSERT_TRUE (pasteAt (content, *edit, track (*edit, "c"), 0.0));
    EXPECT_EQ (describeClips (clipTrack (*edit, "c")), "0-2");
    EXPECT_NE (clipTrack (*edit, "c").getClips()[0]->itemID, pasted->itemID);

    // A folder with nothing after it, and empty content, paste nothing.
    auto last = loadEdit ("<EDIT><TRACK name='a'/><FOLDERTRACK name='f'/></EDIT>");
    EXPECT_FALSE (pasteAt (content, *last, track (*last, "f"), 0.0));
    EXPECT_FALSE (pasteAt (Clipboard::Clips(), *edit, track (*edit, "a"), 0.0));
}

TEST_F (ClipboardClipsTests, PastedClipsFollowTheTempoAtTheirNewPlace)
{
    // 120 bpm up to beat 40 (20 s), then 60 bpm.
    auto edit = loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/><TEMPO startBeat='40' bpm='60' curve='1'/>"
                          "<TIMESIG numerator='4' denominator='4'/></TEMPOSEQUENCE>"
                          "<TRACK name='a'><MIDICLIP id='5001' start='0' length='4'/></TRACK>"
                          "<TRACK name='b'><AUDIOCLIP id='5002' start='0' length='4'/></TRACK>"
                          "<TRACK name='c'/><TRACK name='d'/></EDIT>");
    ASSERT_DOUBLE_EQ (edit->tempoSequence.getBpmAt (secs (30)), 60.0);

    auto content = copyClips (*edit, { 5001, 5002 });
    ASSERT_TRUE (pasteAt (content, *edit, track (*edit, "c"), 20.0));
    EXPECT_EQ (describeClips (clipTrack (*edit, "c")), "20-28"); // 8 beats at 60 bpm
    EXPECT_EQ (describeClips (clipTrack (*edit, "d")), "20-24"); // seconds kept

    // A state carrying its own tempo is scaled to the tempo at its new start.
    Clipboard::Clips withBpm;
    juce::ValueTree state ("MIDICLIP");
    state.setProperty ("start", 0.0, nullptr).setProperty ("length", 4.0, nullptr).setProperty ("bpm", 60.0, nullptr).setProperty ("key", 5, nullptr);
    withBpm.appendClipState (0, state);
    ASSERT_TRUE (pasteAt (withBpm, *edit, track (*edit, "a"), 8.0));

    auto* pasted = clipTrack (*edit, "a").getClips().getLast();
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-4 8-10");
    EXPECT_FALSE (pasted->state.hasProperty ("bpm"));
    EXPECT_FALSE (pasted->state.hasProperty ("key"));
}

TEST_F (ClipboardClipsTests, ClipsThatSharedAGroupShareOneNewGroup)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='2' groupID='7001'/>"
                          "<MIDICLIP id='5002' start='3' length='2' groupID='7001'/><MIDICLIP id='5003' start='6' length='1'/></TRACK>"
                          "<TRACK name='b'/></EDIT>");

    auto content = copyClips (*edit, { 5001, 5002, 5003 });
    EXPECT_TRUE (content.clips[0].wasGrouped);
    EXPECT_FALSE (content.clips[2].wasGrouped);

    juce::Array<EditItemID> groups;

    for (int paste = 0; paste < 2; ++paste)
    {
        ASSERT_TRUE (pasteAt (content, *edit, track (*edit, "b"), 10.0 * (paste + 1)));
        auto clips = clipTrack (*edit, "b").getClips();
        ASSERT_EQ (clips.size(), 3 * (paste + 1));
        auto* first = clips[3 * paste];
        auto* second = clips[3 * paste + 1];
        auto* ungrouped = clips[3 * paste + 2];

        EXPECT_TRUE (first->getGroupID().isValid());
        EXPECT_EQ (first->getGroupID(), second->getGroupID());
        EXPECT_NE (first->getGroupID(), EditItemID::fromRawID (7001));
        EXPECT_FALSE (ungrouped->state.hasProperty ("groupID"));
        groups.add (first->getGroupID());
    }

    EXPECT_NE (groups[0], groups[1]);
}

TEST_F (ClipboardClipsTests, TheInsertingPasteMakesRoomAtThePlayPosition)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='2' length='4'/><MIDICLIP id='5002' start='8' length='4'/>"
                          "<MIDICLIP id='5003' start='14' length='2'/></TRACK>"
                          "<TRACK name='b'><MIDICLIP id='5004' start='8' length='4'/></TRACK></EDIT>");

    auto content = copyClips (*edit, { 5001 });
    ASSERT_DOUBLE_EQ (content.getPastedLength (*edit).inSeconds(), 4.0);

    SelectionManager sm (*engine);
    EditInsertPoint insertPoint (*edit);
    sm.setEdit (edit.get());
    sm.select (&clip (*edit, 5003));
    edit->getTransport().setPosition (secs (10));

    ASSERT_TRUE (content.pasteInsertingAtCursorPos (*edit, insertPoint, &sm));
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-6 8-10 10-14 14-16+2 18-20");
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "8-12");
    EXPECT_EQ (sm.getNumObjectsSelected(), 1);
    EXPECT_EQ (sm.getFirstItemOfType<Clip>()->getPosition().getStart(), secs (10));

    EXPECT_FALSE (Clipboard::Clips().pasteInsertingAtCursorPos (*edit, insertPoint, &sm));
}

TEST_F (ClipboardClipsTests, PasteInsertingAtCursorFocusCommandPastesCopiedClips)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='2'/><MIDICLIP id='5002' start='4' length='2'/></TRACK></EDIT>");

    SelectionManager sm (*engine);
    EditInsertPoint insertPoint (*edit);
    sm.setEdit (edit.get());
    sm.insertPoint = &insertPoint;
    ui().focusedSelection = &sm;
    edit->getTransport().setPosition (secs (3));

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();
    sm.select (&clip (*edit, 5001));
    EXPECT_FALSE (focusCommands::pasteInsertingAtCursor());

    auto content = std::make_unique<Clipboard::Clips> (copyClips (*edit, { 5001 }));
    clipboard->setContent (std::move (content));
    EXPECT_TRUE (focusCommands::pasteInsertingAtCursor());
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "0-2 3-5 6-8");

    clipboard->clear();
    ui().focusedSelection = nullptr;
}

TEST_F (ClipboardClipsTests, ClipsMoveBetweenLauncherSlotsAndTheArrangement)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><CLIPSLOTS><CLIPSLOT/><CLIPSLOT/>"
                          "<CLIPSLOT><MIDICLIP id='5001' start='0' length='2'/></CLIPSLOT>"
                          "<CLIPSLOT><MIDICLIP id='5002' start='0' length='1'/></CLIPSLOT>"
                          "<CLIPSLOT><MIDICLIP id='5003' start='0' length='3'/></CLIPSLOT></CLIPSLOTS>"
                          "<MIDICLIP id='5004' start='4' length='1'/><MIDICLIP id='5005' start='0' length='2'/>"
                          "<MIDICLIP id='5006' start='2' length='0.5' groupID='7001'/></TRACK>"
                          "<TRACK name='b'><CLIPSLOTS><CLIPSLOT id='1400'><MIDICLIP id='5007' start='0' length='8'/></CLIPSLOT>"
                          "</CLIPSLOTS></TRACK></EDIT>");

    // From consecutive slots onto the arrangement: end to end, in slot order.
    auto fromSlots = copyClips (*edit, { 5001, 5002, 5003 });
    ASSERT_EQ (*fromSlots.clips[2].slotShift, 2);
    ASSERT_TRUE (pasteAt (fromSlots, *edit, track (*edit, "b"), 10.0));
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "10-12 12-13 13-16");

    // From the arrangement into a slot: down the slots in time order, replacing what was there;
    // the grouped clip is refused with a warning.
    auto fromArrangement = copyClips (*edit, { 5004, 5005, 5006 });
    EditInsertPoint insertPoint (*edit);
    Clipboard::ContentType::EditPastingOptions options (*edit, insertPoint);
    options.targetSlotID = EditItemID::fromRawID (1400);
    ASSERT_TRUE (fromArrangement.pasteIntoEdit (options));

    EXPECT_EQ (ui().warnings, juce::StringArray ("Group clips can not be added to the clip launcher"));
    EXPECT_GE (edit->getSceneList().getNumScenes(), 3);

    auto& b = dynamic_cast<AudioTrack&> (*track (*edit, "b"));
    juce::StringArray lengths;

    for (auto* slot : b.getClipSlotList().getClipSlots())
        for (auto* c : slot->getClips())
            lengths.add (num (c->getPosition().getLength().inSeconds()));

    EXPECT_EQ (lengths.joinIntoString (" "), "2 1");
    EXPECT_EQ (findClipForID (*edit, EditItemID::fromRawID (5007)), nullptr);
}

TEST_F (ClipboardClipsTests, TheInsertPointChoosesWhereThePasteGoes)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='1' length='2'/></TRACK><TRACK name='b'/></EDIT>");
    auto content = copyClips (*edit, { 5001 });

    SelectionManager sm (*engine);
    sm.setEdit (edit.get());
    EditInsertPoint insertPoint (*edit);

    insertPoint.setInsertPoint (track (*edit, "b"), secs (5));
    ASSERT_TRUE (content.pasteIntoEdit (*edit, insertPoint, &sm));
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "5-7");
    EXPECT_EQ (sm.getFirstItemOfType<Clip>(), clipTrack (*edit, "b").getClips()[0]);

    sm.select (&clip (*edit, 5001));
    ASSERT_TRUE (content.pasteAfterSelected (*edit, insertPoint, &sm));
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "1-3 3-5");

    // Moving the transport to the end of what was pasted.
    EditInsertPoint other (*edit);
    Clipboard::ContentType::EditPastingOptions options (*edit, other);
    options.startTrack = track (*edit, "b");
    options.startTime = secs (10);
    options.moveTransportToEnd = true;
    ASSERT_TRUE (content.pasteIntoEdit (options));
    EXPECT_EQ (edit->getTransport().getPosition(), secs (12));
}
