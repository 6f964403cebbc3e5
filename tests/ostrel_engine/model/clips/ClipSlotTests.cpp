#include "../tracks/AudioTrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using ClipSlotTests = AudioTrackFixture;

    juce::Array<EditItemID> slotIDs (const juce::ValueTree& clipSlots)
    {
        juce::Array<EditItemID> ids;

        for (const auto& child : clipSlots)
            ids.add (EditItemID::fromID (child));

        return ids;
    }
} // namespace

TEST_F (ClipSlotTests, SlotsGetIdentifiersAndLiveInTheEditsSlotMap)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK><CLIPSLOTS><CLIPSLOT id='1400'/><CLIPSLOT/></CLIPSLOTS></TRACK></EDIT>");
    auto* t = audioTrack (0);

    auto& list = t->getClipSlotList();
    auto slots = list.getClipSlots();
    ASSERT_EQ (slots.size(), 2);

    const auto madeID = EditItemID::fromID (list.state.getChild (1));
    EXPECT_TRUE (madeID.isValid());
    EXPECT_EQ (slots[0]->itemID, EditItemID::fromRawID (1400));
    EXPECT_EQ (slots[1]->itemID, madeID);
    EXPECT_EQ (edit->clipSlotCache.at (madeID), slots[1]);

    EXPECT_EQ (slots[0]->getName(), "Clip Slot");
    EXPECT_EQ (slots[0]->getSelectableDescription(), "Clip Slot");
    EXPECT_EQ (&slots[0]->track, t);

    list.state.removeChild (1, &edit->getUndoManager());
    EXPECT_EQ (list.getClipSlots().size(), 1);
    EXPECT_EQ (edit->clipSlotCache.count (madeID), 0u);

    edit->getUndoManager().undo();
    ASSERT_EQ (list.getClipSlots().size(), 2);
    EXPECT_EQ (edit->clipSlotCache.at (madeID), list.getClipSlots()[1]);
}

TEST_F (ClipSlotTests, SlotsAreAddedAndInsertedThroughTheUndoManager)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto& list = audioTrack (0)->getClipSlotList();
    auto& um = edit->getUndoManager();
    um.clearUndoHistory();

    auto* first = list.insertSlot (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (list.getClipSlots(), juce::Array<ClipSlot*> { first });

    list.ensureNumberOfSlots (1);
    list.ensureNumberOfSlots (0);
    EXPECT_EQ (list.getClipSlots().size(), 1);

    um.beginNewTransaction();
    list.ensureNumberOfSlots (4);
    auto ids = slotIDs (list.state);
    ASSERT_EQ (ids.size(), 4);

    for (int i = 1; i < 4; ++i)
    {
        EXPECT_TRUE (ids[i].isValid());
        EXPECT_FALSE (ids.indexOf (ids[i]) < i) << "each slot has its own identifier";
    }

    um.undo();
    EXPECT_EQ (list.getClipSlots(), juce::Array<ClipSlot*> { first });
    um.redo();
    EXPECT_EQ (slotIDs (list.state), ids);

    // An index outside the list appends, and gives no slot back.
    EXPECT_EQ (list.insertSlot (-1), nullptr);
    EXPECT_EQ (list.insertSlot (99), nullptr);
    EXPECT_EQ (list.getClipSlots().size(), 6);

    auto* inserted = list.insertSlot (1);
    ASSERT_NE (inserted, nullptr);
    EXPECT_EQ (list.getClipSlots()[1], inserted);
    EXPECT_EQ (list.getClipSlots()[0], first);
}

TEST_F (ClipSlotTests, ASlotHoldsExactlyTheClipPutIntoIt)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK><MIDICLIP name='one' start='0' length='1'/><MIDICLIP name='two' start='2' length='1'/></TRACK></EDIT>");
    auto* t = audioTrack (0);
    auto& list = t->getClipSlotList();
    list.ensureNumberOfSlots (1);
    auto* slot = list.getClipSlots().getFirst();

    auto clips = t->getClips();
    ASSERT_EQ (clips.size(), 2);
    Clip::Ptr one = clips[0], two = clips[1];

    slot->setClip (nullptr);
    EXPECT_TRUE (slot->getClips().isEmpty());

    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    slot->setClip (one.get());
    EXPECT_EQ (slot->getClips(), juce::Array<Clip*> { one.get() });
    EXPECT_EQ (one->state.getParent(), slot->state);
    EXPECT_EQ (one->getParent(), slot);
    EXPECT_EQ (t->getClips(), juce::Array<Clip*> { two.get() });
    EXPECT_EQ (t->findClipForID (one->itemID), one.get()) << "the track finds its slots' clips";

    // A second clip replaces the first, which leaves the edit.
    um.beginNewTransaction();
    slot->setClip (two.get());
    EXPECT_EQ (slot->getClips(), juce::Array<Clip*> { two.get() });
    EXPECT_FALSE (one->state.getParent().isValid());
    EXPECT_TRUE (t->getClips().isEmpty());

    um.undo();
    EXPECT_EQ (slot->getClips().size(), 1);
    EXPECT_EQ (slot->getClips()[0]->itemID, one->itemID);
    EXPECT_EQ (t->getClips().size(), 1);

    um.undo();
    EXPECT_TRUE (slot->getClips().isEmpty());
    EXPECT_EQ (t->getClips().size(), 2);
}

TEST_F (ClipSlotTests, TheInputDestinationIsTheOneThatTargetsTheSlot)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK/></EDIT>");
    auto& list = audioTrack (0)->getClipSlotList();
    list.ensureNumberOfSlots (2);
    auto* slot = list.getClipSlots()[1];

    EXPECT_EQ (slot->getInputDestination(), nullptr) << "no playback context";

    auto& instance = addMidiInputInstance();
    EXPECT_EQ (slot->getInputDestination(), nullptr);

    instance.addDestination (audioTrack (0)->itemID, false);
    instance.addDestination (slot->itemID, true);

    auto* destination = slot->getInputDestination();
    ASSERT_NE (destination, nullptr);
    EXPECT_EQ (destination, instance.getDestinations()[1]);
    EXPECT_TRUE (destination->recordEnabled.get());
    EXPECT_EQ (list.getClipSlots()[0]->getInputDestination(), nullptr);
}

TEST_F (ClipSlotTests, ScenesAndSlotsGrowTogether)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/></EDIT>");
    auto& scenes = edit->getSceneList();
    EXPECT_TRUE (edit->state.getChildWithName ("SCENES").isValid());
    EXPECT_EQ (scenes.getNumScenes(), 0);

    scenes.growToCount (2);
    EXPECT_EQ (scenes.getNumScenes(), 2);
    EXPECT_EQ (audioTrack (0)->getClipSlotList().getClipSlots().size(), 2);
    EXPECT_EQ (audioTrack (1)->getClipSlotList().getClipSlots().size(), 2);

    scenes.growToCount (1);
    EXPECT_EQ (scenes.getNumScenes(), 2);

    // A track that comes back with more slots than there are scenes makes the scenes and every
    // other track's slots grow.
    Track::Ptr b = audioTrack (1);
    static_cast<AudioTrack*> (b.get())->getClipSlotList().ensureNumberOfSlots (3);
    auto element = b->state;
    auto& um = edit->getUndoManager();
    edit->state.removeChild (element, &um);
    edit->state.appendChild (element, &um);

    EXPECT_EQ (scenes.getNumScenes(), 3);
    EXPECT_EQ (audioTrack (0)->getClipSlotList().getClipSlots().size(), 3);
}
