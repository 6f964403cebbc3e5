#include "TrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/model/tracks/ostrel_ArrangerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_AutomationTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using TrackListTests = TracksFixture;

    juce::ValueTree xmlTree (const juce::String& xml)
    {
        return juce::ValueTree::fromXml (xml);
    }
} // namespace

TEST (TrackListStatics, ElementTestsAndTypeOrder)
{
    struct Case
    {
        const char* xml;
        bool isTrack, isFixed;
        int order;
    };

    const Case cases[] = {
        { "<TRACK/>", true, false, 6 },
        { "<FOLDERTRACK/>", true, false, 6 },
        { "<AUTOMATIONTRACK/>", true, false, 6 },
        { "<MASTERTRACK/>", true, true, 5 },
        { "<TEMPOTRACK/>", true, true, 4 },
        { "<MARKERTRACK/>", true, true, 3 },
        { "<CHORDTRACK/>", true, true, 2 },
        { "<ARRANGERTRACK/>", true, true, 1 },
        { "<PLUGIN/>", false, false, 0 },
        { "<TEMPOSEQUENCE/>", false, false, 0 },
    };

    for (auto& c : cases)
    {
        auto v = xmlTree (c.xml);
        EXPECT_EQ (TrackList::isTrack (v), c.isTrack) << c.xml;
        EXPECT_EQ (TrackList::isFixedTrackState (v), c.isFixed) << c.xml;
        EXPECT_EQ (TrackList::getTrackTypeOrder (v), c.order) << c.xml;
    }

    EXPECT_FALSE (TrackList::isTrack (juce::ValueTree()));
    EXPECT_FALSE (TrackList::isFixedTrackState (juce::ValueTree()));

    auto master = xmlTree ("<MASTERTRACK><AUTOMATIONTRACK/></MASTERTRACK>");
    auto audio = xmlTree ("<TRACK><AUTOMATIONTRACK/></TRACK>");
    EXPECT_TRUE (TrackList::isFixedTrackState (master.getChild (0)));
    EXPECT_FALSE (TrackList::isFixedTrackState (audio.getChild (0)));
    EXPECT_TRUE (TrackList::isTrack (audio.getChild (0)));

    EXPECT_FALSE (TrackList::hasAnyTracks (xmlTree ("<TRACK><PLUGIN/><MARKERTRACK/></TRACK>"))) << "fixed tracks do not count";
    EXPECT_TRUE (TrackList::hasAnyTracks (audio));
    EXPECT_TRUE (TrackList::hasAnyTracks (master));

    auto root = xmlTree ("<EDIT><MASTERTRACK/><TEMPOTRACK/><TRACK/><FOLDERTRACK><TRACK/><TRACK/></FOLDERTRACK>"
                         "<PLUGIN><TRACK/></PLUGIN></EDIT>");
    EXPECT_EQ (TrackList::countTrackStates (root), 6) << "tracks below a non-track child are not counted";
    EXPECT_EQ (TrackList::countTrackStates (juce::ValueTree()), 0);
}

TEST_F (TrackListTests, EachTrackElementBecomesItsKindAndOtherElementsNone)
{
    auto edit = loadEdit ("<EDIT><PLUGIN type='testPlugin' name='loose'/>"
                          "<TRACK name='audio'><PLUGIN type='testPlugin'/></TRACK>"
                          "<FOLDERTRACK name='folder'><PLUGIN type='testPlugin'/></FOLDERTRACK>"
                          "<MASTERPLUGINS><PLUGIN type='testPlugin'/></MASTERPLUGINS>"
                          "<MASTERTRACK name='Master'><AUTOMATIONTRACK name='auto'><PLUGIN type='testPlugin'/></AUTOMATIONTRACK></MASTERTRACK>"
                          "<MARKERTRACK name='Marker'><PLUGIN type='testPlugin'/></MARKERTRACK>"
                          "<TEMPOTRACK name='tempo'><PLUGIN type='testPlugin'/></TEMPOTRACK>"
                          "<CHORDTRACK name='Chord'><PLUGIN type='testPlugin'/></CHORDTRACK>"
                          "<ARRANGERTRACK name='arranger'><PLUGIN type='testPlugin'/></ARRANGERTRACK></EDIT>");

    struct Expected
    {
        const char* name;
        std::function<bool (Track&)> isKind;
        bool modifiers, plugins, image;
    };

    const Expected expected[] = {
        { "audio", [] (Track& t)
          { return dynamic_cast<AudioTrack*> (&t) != nullptr && t.isAudioTrack(); },
          true,
          true,
          true },
        { "folder", [] (Track& t)
          { return dynamic_cast<FolderTrack*> (&t) != nullptr && t.isFolderTrack(); },
          true,
          true,
          true },
        { "Master", [] (Track& t)
          { return dynamic_cast<MasterTrack*> (&t) != nullptr && t.isMasterTrack(); },
          true,
          true,
          false },
        { "auto", [] (Track& t)
          { return dynamic_cast<AutomationTrack*> (&t) != nullptr && t.isAutomationTrack(); },
          false,
          false,
          false },
        { "Marker", [] (Track& t)
          { return dynamic_cast<MarkerTrack*> (&t) != nullptr && t.isMarkerTrack(); },
          false,
          false,
          false },
        { "tempo", [] (Track& t)
          { return dynamic_cast<TempoTrack*> (&t) != nullptr && t.isTempoTrack(); },
          true,
          false,
          false },
        { "Chord", [] (Track& t)
          { return dynamic_cast<ChordTrack*> (&t) != nullptr && t.isChordTrack(); },
          false,
          false,
          false },
        { "arranger", [] (Track& t)
          { return dynamic_cast<ArrangerTrack*> (&t) != nullptr && t.isArrangerTrack(); },
          false,
          false,
          false },
    };

    EXPECT_EQ (getAllTracks (*edit).size(), 8) << "the root's PLUGIN makes no track";
    EXPECT_TRUE (findNamed (edit->state, "loose").getParent().hasType ("MASTERVOLUME")) << "it is an old edit's master volume plugin";

    for (auto& e : expected)
    {
        auto* t = track (*edit, e.name);
        ASSERT_NE (t, nullptr) << e.name;
        EXPECT_TRUE (e.isKind (*t)) << e.name;

        const int kindTests = t->isAudioTrack() + t->isFolderTrack() + t->isMasterTrack() + t->isAutomationTrack() + t->isMarkerTrack() + t->isTempoTrack() + t->isChordTrack() + t->isArrangerTrack();
        EXPECT_EQ (kindTests, 1) << e.name;

        EXPECT_EQ (t->getModifierList() != nullptr, e.modifiers) << e.name;
        EXPECT_EQ (t->state.getChildWithName ("MODIFIERS").isValid(), e.modifiers) << e.name;
        EXPECT_EQ (t->getAllPlugins().size(), e.plugins ? 1 : 0) << e.name;
        EXPECT_EQ (dynamic_cast<ClipTrack*> (t) != nullptr, t->isAudioTrack() || t->isMarkerTrack() || t->isChordTrack() || t->isArrangerTrack()) << e.name;

        t->setImageIdOrData ("image-1");
        EXPECT_EQ (t->state.getProperty ("imageIdOrData").toString(), e.image ? "image-1" : "") << e.name;
    }

    EXPECT_EQ (edit->createTrack (juce::ValueTree ("PLUGIN")), nullptr);
    EXPECT_EQ (edit->createTrack (juce::ValueTree()), nullptr);
    EXPECT_EQ (getTracksOfType<ClipTrack> (*edit, true).size(), 4);
    EXPECT_EQ (getTracksOfType<Track> (*edit, false).size(), 7) << "the automation track is nested";
}

TEST_F (TrackListTests, TracksAdvanceTheLoadProgressAndEnterTheTrackMap)
{
    Edit::LoadStatus status;
    auto edit = loadEdit ("<EDIT><TRACK/><FOLDERTRACK><TRACK/><TRACK/></FOLDERTRACK><MASTERTRACK/><TEMPOTRACK/></EDIT>", &status);

    EXPECT_EQ (status.totalTracks.load(), 6);
    EXPECT_EQ (status.tracksLoaded.load(), 9) << "the global tracks the load added count too";
    EXPECT_EQ (status.progress.load(), 1.0f) << "but take the progress no further than 1";
    EXPECT_TRUE (status.completed.load());

    EXPECT_EQ (edit->trackCache.size(), 9u);

    for (auto* t : getAllTracks (*edit))
    {
        EXPECT_TRUE (t->itemID.isValid());
        EXPECT_EQ (EditItemID::fromID (t->state), t->itemID) << "the new identifier is written to the element";
        EXPECT_EQ (edit->trackCache[t->itemID], t);
    }

    // A track made after loading does not move the progress (the status is no longer borrowed).
    auto element = juce::ValueTree ("TRACK");
    edit->state.appendChild (element, nullptr);
    EXPECT_EQ (status.tracksLoaded.load(), 9);

    // The map entry goes with the object.
    const auto id = EditItemID::fromID (element);
    ASSERT_EQ (edit->trackCache.count (id), 1u);
    edit->state.removeChild (element, nullptr);
    EXPECT_EQ (edit->trackCache.count (id), 0u);
}

TEST_F (TrackListTests, DuplicateIdentifiersGetNewOnes)
{
    auto edit = loadEdit ("<EDIT><TRACK id='5' name='first'/><TRACK id='5' name='second'/></EDIT>");

    auto* first = track (*edit, "first");
    auto* second = track (*edit, "second");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_NE (first, second);
    EXPECT_EQ (first->itemID, EditItemID::fromRawID (5));
    EXPECT_NE (second->itemID, first->itemID);
    EXPECT_EQ (EditItemID::fromID (second->state), second->itemID);
    EXPECT_EQ (edit->trackCache.size(), 2u + 5u) << "with the five global tracks";

    // A copy of a live track's element inserted later is a track of its own too.
    auto copy = first->state.createCopy();
    copy.setProperty ("name", "copy", nullptr);
    edit->state.appendChild (copy, &edit->getUndoManager());

    auto* copied = track (*edit, "copy");
    ASSERT_NE (copied, nullptr);
    EXPECT_NE (copied, first);
    EXPECT_NE (copied->itemID, first->itemID);
    EXPECT_EQ (first->state.getProperty ("name").toString(), "first");
    EXPECT_EQ (edit->trackCache.size(), 3u + 5u);
}

TEST_F (TrackListTests, DefaultLookingNamesOfRenumberedTracksAreCleaned)
{
    auto edit = loadEdit ("<EDIT><TRACK id='7' name='Vocals'/><TRACK id='7' name='Track 12'/><TRACK name='Track 12b'/></EDIT>");
    auto tracks = getTracksOfType<AudioTrack> (*edit, true);
    ASSERT_EQ (tracks.size(), 3);

    EXPECT_EQ (tracks[0]->getName(), "Vocals");
    EXPECT_FALSE (tracks[1]->state.hasProperty ("name"));
    EXPECT_EQ (tracks[1]->getName(), "Track 2");
    EXPECT_EQ (tracks[2]->getName(), "Track 12b");

    // After loading, a change of the list refreshes the track statuses once, later.
    edit->state.appendChild (juce::ValueTree ("TRACK").setProperty ("name", "track 4 ", nullptr), nullptr);
    auto* added = getTracksOfType<AudioTrack> (*edit, true)[3];
    EXPECT_TRUE (added->state.hasProperty ("name"));
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return ! added->state.hasProperty ("name"); }));
    EXPECT_EQ (added->getName(), "Track 4");
}

TEST_F (TrackListTests, TheRootIsSortedByTrackTypeStablyAndUndoably)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'/><MASTERTRACK/><TEMPOSEQUENCE/><TRACK name='b'/><TEMPOTRACK/></EDIT>");
    const juce::String branches ("TEMPOSEQUENCE TRANSPORT PITCHSEQUENCE VIDEO CLICKTRACK MASTERVOLUME RACKS MASTERPLUGINS INPUTDEVICES TRACKCOMPS");
    EXPECT_EQ (childTypes (edit->state), branches + " ARRANGERTRACK:Arranger CHORDTRACK:Chord MARKERTRACK:Marker TEMPOTRACK MASTERTRACK:Master TRACK:a TRACK:b")
        << "loading sorts without undo";
    EXPECT_FALSE (edit->getUndoManager().canUndo());

    // Tracks added later are sorted asynchronously, as undoable moves.
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    edit->state.appendChild (juce::ValueTree ("CHORDTRACK"), &um);
    edit->state.appendChild (juce::ValueTree ("TRACK").setProperty ("name", "c", nullptr), &um);
    edit->state.appendChild (juce::ValueTree ("ARRANGERTRACK"), &um);
    um.beginNewTransaction();

    const auto unsorted = branches + " ARRANGERTRACK:Arranger CHORDTRACK:Chord MARKERTRACK:Marker TEMPOTRACK MASTERTRACK:Master TRACK:a TRACK:b CHORDTRACK TRACK:c ARRANGERTRACK";
    EXPECT_EQ (childTypes (edit->state), unsorted);

    const auto sorted = branches + " ARRANGERTRACK:Arranger ARRANGERTRACK CHORDTRACK:Chord CHORDTRACK MARKERTRACK:Marker TEMPOTRACK MASTERTRACK:Master TRACK:a TRACK:b TRACK:c";
    EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return childTypes (edit->state) == sorted; }));

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (childTypes (edit->state), unsorted);

    // While loading nothing is sorted.
    edit->isLoadInProgress = true;
    edit->state.appendChild (juce::ValueTree ("MARKERTRACK"), nullptr);
    zephlan::test::runMessageLoopFor (50);
    edit->isLoadInProgress = false;
    EXPECT_EQ (childTypes (edit->state), unsorted + " MARKERTRACK");
}

TEST_F (TrackListTests, AMovedTrackKeepsItsObjectPluginsAndListeners)
{
    auto edit = loadEdit ("<EDIT><FOLDERTRACK name='outer'><FOLDERTRACK name='f1'><TRACK name='t'><PLUGIN type='testPlugin' name='p'/></TRACK></FOLDERTRACK></FOLDERTRACK>"
                          "<FOLDERTRACK name='f2'/></EDIT>");
    auto* outer = dynamic_cast<FolderTrack*> (track (*edit, "outer"));
    auto* f1 = dynamic_cast<FolderTrack*> (track (*edit, "f1"));
    auto* f2 = dynamic_cast<FolderTrack*> (track (*edit, "f2"));
    Track::Ptr t = track (*edit, "t");
    ASSERT_TRUE (outer != nullptr && f1 != nullptr && f2 != nullptr && t != nullptr);

    auto plugin = t->getAllPlugins()[0];
    const auto id = t->itemID;
    ChangeCounter listener;
    t->addListener (&listener);

    EXPECT_EQ (t->getParentTrack(), f1);
    EXPECT_NE (f1->getSubTrackList(), nullptr);
    EXPECT_EQ (f2->getSubTrackList(), nullptr);

    zephlan::test::runMessageLoopFor (20);
    listener.changes = 0;

    for (auto* f : { outer, f1, f2 })
        f->collectionClipsDirty = false;

    // What a move does: the caller holds the track while its element changes parent.
    auto& um = edit->getUndoManager();
    auto element = t->state;
    element.getParent().removeChild (element, &um);
    f2->state.appendChild (element, &um);

    EXPECT_EQ (findTrackForState (*edit, element), t.get());
    EXPECT_EQ (t->itemID, id);
    EXPECT_EQ (t->getAllPlugins()[0], plugin);
    EXPECT_EQ (t->getParentTrack(), f2);
    EXPECT_EQ (f1->getSubTrackList(), nullptr) << "the last track child went";
    EXPECT_NE (f2->getSubTrackList(), nullptr);
    EXPECT_TRUE (f1->collectionClipsDirty && outer->collectionClipsDirty && f2->collectionClipsDirty);

    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return listener.changes > 0; }))
        << "the listener stays registered and hears that the enclosing folder changed";

    t->removeListener (&listener);
}

TEST_F (TrackListTests, MovingAnAutomationTrackBetweenAudioTracksOnlyChangesItsParent)
{
    auto edit = loadEdit ("<EDIT><TRACK name='t1'><AUTOMATIONTRACK name='a'/></TRACK><TRACK name='t2'/></EDIT>");
    auto* t1 = track (*edit, "t1");
    auto* t2 = track (*edit, "t2");
    Track::Ptr a = track (*edit, "a");
    ASSERT_TRUE (t1 != nullptr && t2 != nullptr && a != nullptr);
    EXPECT_EQ (a->getParentTrack(), t1);

    ChangeCounter listener;
    a->addListener (&listener);
    zephlan::test::runMessageLoopFor (20);
    listener.changes = 0;

    auto element = a->state;
    t1->state.removeChild (element, nullptr);
    t2->state.appendChild (element, nullptr);

    EXPECT_EQ (track (*edit, "a"), a.get());
    EXPECT_EQ (a->getParentTrack(), t2);
    zephlan::test::runMessageLoopFor (50);
    EXPECT_EQ (listener.changes, 0);
    a->removeListener (&listener);
}
