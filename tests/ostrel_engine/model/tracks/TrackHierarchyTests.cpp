#include "TrackTestSupport.h"

#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackInsertPoint.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using TrackHierarchyTests = TracksFixture;

    // Loading gives the marker, chord and master tracks their standard names.
    const char* fixedTracks = "<ARRANGERTRACK name='arranger'/><CHORDTRACK name='Chord'/><MARKERTRACK name='Marker'/>"
                              "<TEMPOTRACK name='tempo'/>";

    juce::StringArray namesOf (const juce::Array<Track*>& tracks)
    {
        juce::StringArray names;

        for (auto* t : tracks)
            names.add (t->state.getProperty ("name").toString());

        return names;
    }
} // namespace

TEST_F (TrackHierarchyTests, IndicesDepthsAndAncestry)
{
    auto edit = loadEdit (juce::String ("<EDIT>") + fixedTracks + "<MASTERTRACK name='Master'/>"
                                                                  "<TRACK name='a'/><FOLDERTRACK name='f'><TRACK name='b'/></FOLDERTRACK><TRACK name='c'/></EDIT>");

    const char* order[] = { "arranger", "Chord", "Marker", "tempo", "Master", "a", "f", "b", "c" };

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (track (*edit, order[i])->getIndexInEditTrackList(), i) << order[i];

    auto *a = track (*edit, "a"), *f = track (*edit, "f"), *b = track (*edit, "b");
    EXPECT_EQ (a->getTrackDepth(), 0);
    EXPECT_EQ (f->getTrackDepth(), 0);
    EXPECT_EQ (b->getTrackDepth(), 1);
    EXPECT_TRUE (b->isChildOf (f));
    EXPECT_FALSE (f->isChildOf (b));
    EXPECT_FALSE (b->isChildOf (b));
    EXPECT_EQ (b->getParentTrack(), f);
    EXPECT_EQ (b->getParentFolderTrack(), f);
    EXPECT_EQ (a->getParentTrack(), nullptr);

    // An automation track inside the master track is walked right after it.
    track (*edit, "Master")->state.appendChild (juce::ValueTree ("AUTOMATIONTRACK").setProperty ("name", "masterAuto", nullptr), nullptr);
    EXPECT_EQ (track (*edit, "masterAuto")->getIndexInEditTrackList(), 5);
    EXPECT_EQ (track (*edit, "masterAuto")->getTrackDepth(), 1);
    EXPECT_EQ (a->getIndexInEditTrackList(), 6);
    EXPECT_EQ (track (*edit, "c")->getIndexInEditTrackList(), 9);

    // A track object whose element left the edit is not in the walk.
    Track::Ptr held = b;
    f->state.removeChild (b->state, nullptr);
    EXPECT_EQ (held->getIndexInEditTrackList(), -1);
    EXPECT_EQ (held->getParentTrack(), nullptr);
}

TEST_F (TrackHierarchyTests, SubTracksAndTracksOfAType)
{
    auto edit = loadEdit ("<EDIT><FOLDERTRACK name='F'><FOLDERTRACK name='x'><TRACK name='y'/></FOLDERTRACK><TRACK name='z'/></FOLDERTRACK>"
                          "<TRACK name='w'><AUTOMATIONTRACK name='wa'/></TRACK></EDIT>");
    auto* F = track (*edit, "F");

    EXPECT_EQ (namesOf (F->getAllSubTracks (false)), (juce::StringArray { "x", "z" }));
    EXPECT_EQ (namesOf (F->getAllSubTracks (true)), (juce::StringArray { "x", "y", "z" }));

    juce::StringArray audioNames;

    for (auto* t : F->getAllAudioSubTracks (true))
        audioNames.add (t->state.getProperty ("name").toString());

    EXPECT_EQ (audioNames, (juce::StringArray { "y", "z" }));
    EXPECT_EQ (F->getAllAudioSubTracks (false).size(), 1);
    EXPECT_TRUE (track (*edit, "y")->getAllSubTracks (true).isEmpty());

    juce::StringArray allAudio, topFolders;

    for (auto* t : getTracksOfType<AudioTrack> (*edit, true))
        allAudio.add (t->state.getProperty ("name").toString());

    for (auto* t : getTracksOfType<FolderTrack> (*edit, false))
        topFolders.add (t->state.getProperty ("name").toString());

    EXPECT_EQ (allAudio, (juce::StringArray { "y", "z", "w" }));
    EXPECT_EQ (topFolders, (juce::StringArray { "F" }));
    EXPECT_EQ (namesOf (getAllTracks (*edit)), (juce::StringArray { "Arranger", "Chord", "Marker", "Global", "Master", "F", "x", "y", "z", "w", "wa" }))
        << "the global tracks that loading added come first";
    EXPECT_EQ (namesOf (getTopLevelTracks (*edit)), (juce::StringArray { "Arranger", "Chord", "Marker", "Global", "Master", "F", "w" }));
    EXPECT_EQ (findTrackForID (*edit, track (*edit, "wa")->itemID), track (*edit, "wa"));
    EXPECT_EQ (findTrackForID (*edit, {}), nullptr);

    EXPECT_FALSE (track (*edit, "y")->isPartOfSubmix());
    track (*edit, "F")->state.appendChild (juce::ValueTree ("PLUGIN").setProperty ("type", "testPlugin", nullptr), nullptr);
    EXPECT_TRUE (track (*edit, "y")->isPartOfSubmix()) << "a plugin other than VCA and text makes the outer folder a submix";
    EXPECT_FALSE (track (*edit, "F")->isPartOfSubmix());
    EXPECT_FALSE (track (*edit, "wa")->isPartOfSubmix());
}

TEST_F (TrackHierarchyTests, SiblingTracks)
{
    auto edit = loadEdit (juce::String ("<EDIT>") + fixedTracks + "<MASTERTRACK name='Master'/>"
                                                                  "<TRACK name='a'><AUTOMATIONTRACK name='aa'/></TRACK>"
                                                                  "<FOLDERTRACK name='f'><TRACK name='b'/><TRACK name='c'/></FOLDERTRACK></EDIT>");
    auto sibling = [&] (const char* name, int offset, bool sameLevel)
    {
        auto* t = track (*edit, name)->getSiblingTrack (offset, sameLevel);
        return t == nullptr ? juce::String ("null") : t->state.getProperty ("name").toString();
    };

    EXPECT_EQ (sibling ("c", 1, true), "null") << "last track of a folder";
    EXPECT_EQ (sibling ("c", -1, true), "b");
    EXPECT_EQ (sibling ("b", 1, false), "c");
    EXPECT_EQ (sibling ("a", -1, false), "Master");
    EXPECT_EQ (sibling ("a", 1, true), "f");
    EXPECT_EQ (sibling ("f", 1, false), "b");
    EXPECT_EQ (sibling ("aa", 1, true), "null") << "not a folder's child, and not on the top level";
    EXPECT_EQ (sibling ("aa", 1, false), "f");

    track (*edit, "Master")->state.appendChild (juce::ValueTree ("AUTOMATIONTRACK").setProperty ("name", "ma", nullptr), nullptr);
    EXPECT_EQ (sibling ("a", -1, false), "ma");
}

TEST_F (TrackHierarchyTests, ANestedListExistsWhileTheElementHasTrackChildren)
{
    auto edit = loadEdit ("<EDIT><FOLDERTRACK name='f'><TRACK name='b'/></FOLDERTRACK>"
                          "<TRACK name='t'><MARKERTRACK name='odd'/><PLUGIN type='testPlugin'/></TRACK></EDIT>");
    auto* f = track (*edit, "f");
    EXPECT_NE (f->getSubTrackList(), nullptr);
    EXPECT_EQ (track (*edit, "t")->getSubTrackList(), nullptr) << "fixed-track children make no list";
    EXPECT_EQ (getAllTracks (*edit).size(), 3 + 5) << "with the five global tracks";

    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    f->state.removeChild (0, &um);
    EXPECT_EQ (f->getSubTrackList(), nullptr);
    EXPECT_EQ (getAllTracks (*edit).size(), 2 + 5);

    um.beginNewTransaction();
    f->state.appendChild (juce::ValueTree ("PLUGIN").setProperty ("type", "testPlugin", nullptr), &um);
    EXPECT_EQ (f->getSubTrackList(), nullptr);

    EXPECT_TRUE (um.undo());
    EXPECT_TRUE (um.undo());
    ASSERT_NE (f->getSubTrackList(), nullptr);
    EXPECT_EQ (namesOf (f->getAllSubTracks (false)), (juce::StringArray { "b" }));
}

TEST_F (TrackHierarchyTests, InsertPoints)
{
    auto edit = loadEdit (juce::String ("<EDIT>") + fixedTracks + "<MASTERTRACK name='Master'/>"
                                                                  "<TRACK name='a'/><FOLDERTRACK name='f'><TRACK name='b'/><PLUGIN type='testPlugin'/><TRACK name='c'/></FOLDERTRACK></EDIT>");
    auto *a = track (*edit, "a"), *f = track (*edit, "f"), *b = track (*edit, "b"), *c = track (*edit, "c");
    const EditItemID none;

    auto check = [] (const TrackInsertPoint& p, EditItemID parent, EditItemID preceding, const char* what)
    {
        EXPECT_EQ (p.parentTrackItemID, parent) << what;
        EXPECT_EQ (p.precedingTrackItemID, preceding) << what;
    };

    check (TrackInsertPoint (*b, true), f->itemID, none, "before the first track of a folder");
    check (TrackInsertPoint (*b, false), f->itemID, b->itemID, "after the first track of a folder");
    check (TrackInsertPoint (*c, true), f->itemID, b->itemID, "before the second track of a folder");
    check (TrackInsertPoint (*c, false), f->itemID, c->itemID, "after the second track of a folder");
    check (TrackInsertPoint (*track (*edit, "arranger"), false), none, none, "after the first track of the root");
    check (TrackInsertPoint (*a, false), none, a->itemID, "after a later top-level track");
    check (TrackInsertPoint (*a, true), none, track (*edit, "Master")->itemID, "before a later top-level track");

    check (TrackInsertPoint (c->state), f->itemID, b->itemID, "an element after a PLUGIN sibling");
    check (TrackInsertPoint (b->state), f->itemID, none, "the first element of a folder");
    check (TrackInsertPoint (a->state), none, track (*edit, "Master")->itemID, "a top-level element");
    check (TrackInsertPoint::atEndOfTopLevel (*edit), none, f->itemID, "at the end of the top level");

    auto empty = loadEdit ("<EDIT/>");

    for (auto* t : getTopLevelTracks (*empty))
        empty->deleteTrack (t);

    ASSERT_TRUE (getAllTracks (*empty).isEmpty());
    check (TrackInsertPoint::atEndOfTopLevel (*empty), none, none, "an edit without tracks");
}
