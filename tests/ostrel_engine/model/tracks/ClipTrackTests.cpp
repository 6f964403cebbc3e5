#include "TrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
    core::TimeRange range (double a, double b) { return core::TimeRange::between (secs (a), secs (b)); }

    /** Three clips per track at most, so that the limit is quick to reach. */
    struct SmallLimitBehaviour : public TestEngineBehaviour
    {
        EditLimits getEditLimits() override
        {
            EditLimits limits;
            limits.maxClipsInTrack = 3;
            return limits;
        }
    };

    /** Remembers the notices it was asked to show. */
    struct NoticeRecorder : public TestUIBehaviour
    {
        void showInfoMessage (const juce::String& m) override { notices.add ("info: " + m); }
        void showWarningMessage (const juce::String& m) override { notices.add ("warning: " + m); }
        juce::StringArray notices;
    };

    class ClipTrackTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            engine.reset();

            auto ui = std::make_unique<NoticeRecorder>();
            notices = ui.get();
            engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")), std::move (ui), std::make_unique<SmallLimitBehaviour>());
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());
        }

        static ClipTrack& clipTrack (const Edit& edit, const juce::String& name)
        {
            auto* t = dynamic_cast<ClipTrack*> (track (edit, name));
            EXPECT_NE (t, nullptr) << name;
            return *t;
        }

        /** "start-end" of each clip, in list order. */
        static juce::String clipRanges (ClipTrack& t)
        {
            juce::StringArray parts;

            for (auto* c : t.getClips())
                parts.add (juce::String (c->getPosition().getStart().inSeconds()) + "-" + juce::String (c->getPosition().getEnd().inSeconds()));

            return parts.joinIntoString (" ");
        }

        NoticeRecorder* notices = nullptr;
    };
} // namespace

TEST_F (ClipTrackTests, TheNextItemIsTheOneHoldingTheTimeOrTheOneAfterTheGap)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5002' start='3' length='2'/><MIDICLIP id='5001' start='0' length='2'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");

    ASSERT_EQ (t.getNumTrackItems(), 2);
    EXPECT_DOUBLE_EQ (t.getTrackItem (0)->getPosition().getStart().inSeconds(), 0.0) << "sorted by start";
    EXPECT_EQ (t.getTrackItem (2), nullptr);
    EXPECT_EQ (t.getTrackItem (-1), nullptr);
    EXPECT_EQ (t.indexOfTrackItem (t.getTrackItem (1)), 1);

    for (auto [time, index] : { std::pair { 1.0, 0 }, { 2.0, 1 }, { 2.5, 1 }, { 4.0, 1 }, { 0.0, 0 }, { 10.0, 2 } })
        EXPECT_EQ (t.getIndexOfNextTrackItemAt (secs (time)), index) << time;

    EXPECT_EQ (t.getNextTrackItemAt (secs (10.0)), nullptr);
    EXPECT_EQ (t.getNextTrackItemAt (secs (2.5)), t.getTrackItem (1));

    // Moving a clip is seen by the next query.
    t.getClips()[1]->setStart (secs (-1.0), false, true);
    EXPECT_DOUBLE_EQ (t.getTrackItem (0)->getPosition().getStart().inSeconds(), 0.0);
    t.getClips()[0]->setStart (secs (6.0), false, true);
    EXPECT_DOUBLE_EQ (t.getTrackItem (1)->getPosition().getStart().inSeconds(), 6.0);
}

TEST_F (ClipTrackTests, InsertingSpaceMovesWholeClipsByTheirMidpoints)
{
    struct Case
    {
        double time;
        const char* expected;
    };

    for (auto c : { Case { 5.5, "0-4 7-9 10-12" }, Case { 6.0, "0-4 7-9 10-12" }, Case { 6.5, "0-4 5-7 10-12" }, Case { 1.0, "2-6 7-9 10-12" } })
    {
        auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='4'/><MIDICLIP id='5002' start='5' length='2'/>"
                              "<MIDICLIP id='5003' start='8' length='2' offset='1'/></TRACK></EDIT>");
        auto& t = clipTrack (*edit, "a");

        t.insertSpaceIntoTrack (secs (c.time), core::TimeDuration::fromSeconds (2.0));
        EXPECT_EQ (clipRanges (t), c.expected) << c.time;
        EXPECT_DOUBLE_EQ (t.getClips()[2]->getPosition().offset.inSeconds(), 1.0) << "offsets are kept";
    }

    // Negative space moves clips earlier, never before 0, keeping their length; the latest
    // start is 172800 s, where the end is held too.
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='1' length='2'/><MIDICLIP id='5002' start='172000' length='100'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");
    t.insertSpaceIntoTrack (secs (0.0), core::TimeDuration::fromSeconds (-3.0));
    EXPECT_EQ (clipRanges (t), "0-2 171997-172097");

    t.insertSpaceIntoTrack (secs (0.0), core::TimeDuration::fromSeconds (1000.0));
    EXPECT_EQ (clipRanges (t), "1000-1002 172800-172800");

    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (clipRanges (t), "1-3 172000-172100");
}

TEST_F (ClipTrackTests, AddingClipsStopsAtTheEditLimit)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='20' length='1'/></TRACK>"
                          "<TRACK name='b'><MIDICLIP id='5002' start='0' length='1'/><MIDICLIP id='5003' start='2' length='1'/>"
                          "<MIDICLIP id='5004' start='4' length='1'/></TRACK></EDIT>");
    auto& a = clipTrack (*edit, "a");
    auto& b = clipTrack (*edit, "b");
    Clip::Ptr moving = a.getClips().getFirst();
    auto& um = edit->getUndoManager();

    EXPECT_FALSE (b.addClip (nullptr));
    EXPECT_TRUE (notices->notices.isEmpty());

    EXPECT_FALSE (b.addClip (moving));
    EXPECT_EQ (notices->notices.joinIntoString ("|"), "info: Can't add any more clips to this track!");
    EXPECT_EQ (b.getClips().size(), 3);
    EXPECT_EQ (moving->getTrack(), &a);

    EXPECT_EQ (b.insertNewClip (TrackItem::Type::midi, "x", { range (9, 10), {} }, nullptr), nullptr);
    EXPECT_EQ (notices->notices.size(), 2);
    EXPECT_EQ (b.getClips().size(), 3);

    b.getClips().getLast()->removeFromParent();
    um.beginNewTransaction();

    EXPECT_TRUE (b.addClip (moving));
    EXPECT_EQ (b.getClips().size(), 3);
    EXPECT_TRUE (a.getClips().isEmpty());
    EXPECT_TRUE (b.getClips().contains (moving.get())) << "the same clip object moved";
    EXPECT_EQ (moving->getTrack(), &b);

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (a.getClips().getFirst(), moving.get());
    EXPECT_EQ (moving->getTrack(), &a);
    EXPECT_EQ (b.getClips().size(), 2);
}

TEST_F (ClipTrackTests, GroupsFollowTheClipsGroupIdentifiers)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='2' groupID='900'/>"
                          "<MIDICLIP id='5002' start='4' length='2' groupID='900'/><MIDICLIP id='5003' start='10' length='1' groupID='901'/>"
                          "<MIDICLIP id='5004' start='12' length='1'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");
    auto* c1 = t.findClipForID (EditItemID::fromRawID (5001));
    auto* c2 = t.findClipForID (EditItemID::fromRawID (5002));
    auto* c3 = t.findClipForID (EditItemID::fromRawID (5003));
    ASSERT_TRUE (c1 != nullptr && c2 != nullptr && c3 != nullptr);
    EXPECT_EQ (t.findClipForID (EditItemID::fromRawID (777)), nullptr);

    ASSERT_EQ (t.getNumCollectionClips(), 2);
    auto* g900 = t.getCollectionClip (0);
    EXPECT_EQ (g900->groupID, EditItemID::fromRawID (900));
    EXPECT_EQ (g900->getPosition().time, range (0, 6));
    EXPECT_EQ (c1->getGroupClip(), g900);
    EXPECT_EQ (t.getCollectionClip (2), nullptr);
    EXPECT_EQ (t.getNumTrackItems(), 6) << "four clips and two groups";

    // Joining another group: the old one disappears when it empties, and the clip is no
    // longer selected on its own.
    SelectionManager selection (*engine);
    selection.select (c3);
    c3->setGroup (EditItemID::fromRawID (900));
    EXPECT_FALSE (selection.isSelected (c3));
    EXPECT_EQ (t.getNumCollectionClips(), 1);
    EXPECT_EQ (g900->getNumClips(), 3);
    EXPECT_EQ (g900->getPosition().time, range (0, 11));
    EXPECT_EQ (t.getNumTrackItems(), 5);

    // Moving a member updates the range.
    c3->setStart (secs (20.0), false, true);
    EXPECT_EQ (g900->getPosition().time, range (0, 21));

    // A new identifier makes a new group; clearing the identifier leaves the group.
    c2->setGroup (EditItemID::fromRawID (902));
    ASSERT_EQ (t.getNumCollectionClips(), 2);
    EXPECT_EQ (t.getCollectionClip (1)->groupID, EditItemID::fromRawID (902));
    c1->setGroup ({});
    EXPECT_FALSE (c1->isGrouped());
    EXPECT_FALSE (c1->state.hasProperty ("groupID"));
    EXPECT_EQ (g900->getNumClips(), 1);
    EXPECT_EQ (c1->getGroupClip(), nullptr);

    // Removing a grouped clip's element takes it out of its group.
    c2->removeFromParent();
    EXPECT_EQ (t.getNumCollectionClips(), 1);

    // An undo brings the clip, and so its group, back.
    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (t.getNumCollectionClips(), 2);
}

TEST_F (ClipTrackTests, AGroupBeingDraggedKeepsItsClips)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='2' groupID='900'/>"
                          "<MIDICLIP id='5002' start='4' length='2' groupID='900'/><MIDICLIP id='5003' start='8' length='2'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");
    auto* group = t.getCollectionClip (0);
    Clip::Ptr c1 = t.findClipForID (EditItemID::fromRawID (5001));
    auto* c3 = t.findClipForID (EditItemID::fromRawID (5003));

    group->dragging = true;

    c3->setGroup (EditItemID::fromRawID (900));
    EXPECT_EQ (group->getNumClips(), 2) << "nothing joins a dragged group";

    c1->removeFromParent();
    EXPECT_EQ (group->getNumClips(), 2) << "nothing leaves it either";
    EXPECT_TRUE (group->containsClip (c1.get()));

    // A group made by the drag replaces the groups holding its first clip.
    CollectionClip::Ptr dragged = new CollectionClip (t);
    dragged->addClip (c3);
    t.addCollectionClip (dragged.get());
    EXPECT_EQ (t.getNumCollectionClips(), 2);

    CollectionClip::Ptr replacing = new CollectionClip (t);
    replacing->addClip (c1.get());
    t.addCollectionClip (replacing.get());
    EXPECT_EQ (t.getNumCollectionClips(), 2);
    EXPECT_EQ (t.getCollectionClip (1), replacing.get());
}

TEST_F (ClipTrackTests, NewClipsGetTheirNamesAndJoinTheTrack)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'/><MARKERTRACK/></EDIT>");
    auto& t = clipTrack (*edit, "a");
    auto& um = edit->getUndoManager();

    SelectionManager selection (*engine);
    auto* byDefault = t.insertNewClipWithDefaultName (TrackItem::Type::midi, range (0, 2), &selection);
    ASSERT_NE (byDefault, nullptr);
    EXPECT_TRUE (selection.isSelected (byDefault));
    EXPECT_EQ (byDefault->getName(), "New MIDI Clip");
    EXPECT_EQ (byDefault->getPosition().time, range (0, 2));
    EXPECT_TRUE (byDefault->state.hasProperty ("sync"));

    auto midi = t.insertMidiClip (range (4, 6), &selection);
    ASSERT_NE (midi, nullptr);
    EXPECT_TRUE (selection.isSelected (midi.get()));
    EXPECT_FALSE (selection.isSelected (byDefault)) << "the new clip replaces the selection";
    EXPECT_EQ (midi->getName(), "New MIDI Clip");
    EXPECT_NE (midi->itemID, byDefault->itemID);
    EXPECT_TRUE (midi->state.hasProperty ("colour")) << "a clip on an audio track takes a hue of its own";

    juce::ValueTree ready ("MIDICLIP");
    ready.setProperty ("start", 8.0, nullptr).setProperty ("length", 1.0, nullptr).setProperty ("name", "ready", nullptr);
    auto* fromState = t.insertClipWithState (ready);
    ASSERT_NE (fromState, nullptr);
    EXPECT_EQ (fromState->state, ready);
    EXPECT_EQ (t.getClips().size(), 3);

    EXPECT_EQ (t.insertNewClip (TrackItem::Type::midi, "late", { range (172800, 172801), {} }, nullptr), nullptr);
    EXPECT_EQ (t.insertNewClip (TrackItem::Type::pitch, "none", { range (0, 1), {} }, nullptr), nullptr);

    // MIDI clips refuse every owner but an audio track.
    EXPECT_FALSE (midi->moveTo (*edit->getMarkerTrack()));

    // The clips come and go with their elements.
    EXPECT_TRUE (um.undo());
    EXPECT_TRUE (t.getClips().isEmpty());
    EXPECT_EQ (t.getNumTrackItems(), 0);
}

TEST_F (ClipTrackTests, DeletingARegionRemovesTrimsOrCutsAHole)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MIDICLIP id='5001' start='0' length='10' offset='1'/>"
                          "<MIDICLIP id='5002' start='20' length='2'/></TRACK><TRACK name='b'><MIDICLIP id='5003' start='30' length='4'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");
    Clip::Ptr first = t.findClipForID (EditItemID::fromRawID (5001));

    SelectionManager selection (*engine);
    selection.select (first.get());
    t.deleteClipRegion (first, range (4, 6), &selection);
    ASSERT_EQ (t.getClips().size(), 3);
    EXPECT_EQ (first->getPosition().time, range (0, 4));
    EXPECT_DOUBLE_EQ (first->getPosition().offset.inSeconds(), 1.0);

    Clip* hole = nullptr;

    for (auto* c : t.getClips())
        if (c != first.get() && c->getPosition().getStart() == secs (6.0))
            hole = c;

    ASSERT_NE (hole, nullptr);
    EXPECT_EQ (hole->getPosition().time, range (6, 10));
    EXPECT_TRUE (selection.isSelected (hole));
    EXPECT_FALSE (selection.isSelected (first.get())) << "the cut clip leaves every selection";
    EXPECT_DOUBLE_EQ (hole->getPosition().offset.inSeconds(), 7.0) << "the material stays in place";

    t.deleteClipRegion (t.findClipForID (EditItemID::fromRawID (5002)), range (19, 23), nullptr);
    auto& b = clipTrack (*edit, "b");
    b.deleteClipRegion (b.findClipForID (EditItemID::fromRawID (5003)), range (33, 40), nullptr);
    EXPECT_EQ (clipRanges (b), "30-33");
    b.deleteClipRegion (b.findClipForID (EditItemID::fromRawID (5003)), range (29, 30.5), nullptr);
    EXPECT_EQ (clipRanges (b), "30.5-33");
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return clipRanges (t) == "0-4 6-10"; }))
        << clipRanges (t);

    // Splitting: never within a millisecond of either end.
    EXPECT_EQ (split (*first, secs (0.0005)), nullptr);
    auto* right = split (*first, secs (2.0));
    ASSERT_NE (right, nullptr);
    EXPECT_EQ (first->getPosition().time, range (0, 2));
    EXPECT_EQ (right->getPosition().time, range (2, 4));
    EXPECT_DOUBLE_EQ (right->getPosition().offset.inSeconds(), 3.0);
    EXPECT_EQ (right->getName(), first->getName());

    EXPECT_EQ (makeNextName ("Take 09"), "Take 10");
    EXPECT_EQ (makeNextName ("Verse"), "Verse 2");
}

TEST_F (ClipTrackTests, ClipTimesAndTheStandardOrderOfTheTrackElement)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><PLUGIN type='testPlugin'/><MIDICLIP id='5001' start='8' length='1'/>"
                          "<AUTOMATIONTRACK name='auto'/><MIDICLIP id='5002' start='2' length='3'/></TRACK></EDIT>");
    auto& t = clipTrack (*edit, "a");

    EXPECT_EQ (childTypes (t.state), "MODIFIERS AUTOMATIONTRACK:auto MIDICLIP MIDICLIP PLUGIN OUTPUTDEVICES");
    EXPECT_EQ (clipRanges (t), "2-5 8-9");

    juce::StringArray times;

    for (auto time : t.collectClipTimes())
        times.add (juce::String (time.inSeconds()));

    EXPECT_EQ (times.joinIntoString (" "), "2 5 8 9");

    // A move is put in order again later, in the same undo transaction.
    t.getClips()[0]->setStart (secs (12.0), false, true);
    EXPECT_EQ (clipRanges (t), "12-15 8-9");
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return clipRanges (t) == "8-9 12-15"; }));

    EXPECT_TRUE (edit->getUndoManager().undo());
    EXPECT_EQ (clipRanges (t), "2-5 8-9");
}
