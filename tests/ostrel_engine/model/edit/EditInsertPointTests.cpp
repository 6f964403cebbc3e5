#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/edit/ostrel_EditInsertPoint.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
    EditItemID rawID (int id) { return EditItemID::fromRawID ((juce::uint64) id); }

    class EditInsertPointTests : public TracksFixture
    {
    protected:
        /** Audio tracks a and b with a clip each (4-6 s on a, 6-10 s on b), a folder f, and on a
            two clip slots, the second holding a clip; 120 bpm in 4/4. */
        std::unique_ptr<Edit> loadArrangement()
        {
            auto e = loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/>"
                               "<TIMESIG startBeat='0' numerator='4' denominator='4'/></TEMPOSEQUENCE>"
                               "<TRACK name='a' id='1101'><MIDICLIP id='3001' start='4' length='2'/>"
                               "<CLIPSLOTS><CLIPSLOT id='1401'/><CLIPSLOT id='1402'><MIDICLIP id='3003' start='0' length='1'/></CLIPSLOT></CLIPSLOTS></TRACK>"
                               "<TRACK name='b' id='1102'><MIDICLIP id='3002' start='6' length='4'/></TRACK>"
                               "<FOLDERTRACK name='f' id='1103'/></EDIT>");
            e->getTransport().snapToTimecode = false;
            return e;
        }

        static ClipSlot* slot (Edit& edit, int index)
        {
            return dynamic_cast<AudioTrack*> (track (edit, "a"))->getClipSlotList().getClipSlots()[index];
        }

        static Clip* clip (Edit& edit, int id) { return findClipForID (edit, rawID (id)); }

        static juce::String nameOf (const Track::Ptr& t) { return t != nullptr ? t->getName() : juce::String ("none"); }

        /** The track choice with the default predicate. */
        static std::pair<juce::String, double> choose (EditInsertPoint& p, bool pasteAfterSelection, SelectionManager* sm)
        {
            Track::Ptr t;
            core::TimePosition time = secs (-1);
            p.chooseInsertPoint (t, time, pasteAfterSelection, sm);
            return { nameOf (t), time.inSeconds() };
        }
    };
} // namespace

TEST_F (EditInsertPointTests, SettersStoreTimesFromZeroAndDoNothingWhileLocked)
{
    auto edit = loadArrangement();
    EditInsertPoint p (*edit);
    EXPECT_FALSE (p.insertTrackID.isValid());
    EXPECT_FALSE (p.afterSelection);

    p.setInsertAfterSelection();
    p.setInsertPoint (track (*edit, "b"), secs (-2));
    EXPECT_EQ (p.insertTime, secs (0));
    EXPECT_EQ (p.insertTrackID, rawID (1102));
    EXPECT_FALSE (p.insertOwnerID.isValid());
    EXPECT_FALSE (p.afterSelection);

    // A slot remembers its track too; a track is its own owner; without a time the time stays.
    EXPECT_TRUE (p.setInsertPoint (slot (*edit, 1), secs (3)));
    EXPECT_EQ (p.insertOwnerID, rawID (1402));
    EXPECT_EQ (p.insertTrackID, rawID (1101));
    EXPECT_TRUE (p.setInsertPoint (dynamic_cast<ClipTrack*> (track (*edit, "b")), std::nullopt));
    EXPECT_EQ (p.insertOwnerID, rawID (1102));
    EXPECT_EQ (p.insertTrackID, rawID (1102));
    EXPECT_EQ (p.insertTime, secs (3));

    p.setInsertAfterSelection();
    ++p.lockCount;
    EXPECT_FALSE (p.setInsertPoint (slot (*edit, 0), secs (7)));
    p.setInsertPoint (track (*edit, "a"), secs (8));
    EXPECT_EQ (p.insertOwnerID, rawID (1102));
    EXPECT_EQ (p.insertTrackID, rawID (1102));
    EXPECT_EQ (p.insertTime, secs (3));
    EXPECT_TRUE (p.afterSelection);
    --p.lockCount;

    EXPECT_TRUE (p.setInsertPoint (static_cast<ClipOwner*> (nullptr), secs (1)));
    EXPECT_FALSE (p.insertOwnerID.isValid());
    EXPECT_EQ (p.insertTrackID, rawID (1102)) << "no owner leaves the track";
}

TEST_F (EditInsertPointTests, AnEditWithoutTracksIsGivenAnAudioTrack)
{
    auto edit = Edit::createEditFromState (*engine, juce::ValueTree ("EDIT"), Edit::forEditing, nullptr);
    ASSERT_NE (edit, nullptr);
    ASSERT_TRUE (getTracksOfType<AudioTrack> (*edit, true).isEmpty());

    EditInsertPoint p (*edit);
    p.setInsertPoint (static_cast<Track*> (nullptr), secs (3));

    const auto [name, time] = choose (p, false, nullptr);
    const auto audioTracks = getTracksOfType<AudioTrack> (*edit, true);
    ASSERT_EQ (audioTracks.size(), 1);
    EXPECT_EQ (name, audioTracks[0]->getName());
    EXPECT_EQ (time, 3.0);

    auto placement = p.chooseInsertPoint (false, nullptr, {});
    EXPECT_EQ (placement.track.get(), audioTracks[0]);
    EXPECT_EQ (placement.clipOwner, dynamic_cast<ClipOwner*> (audioTracks[0]));
    EXPECT_EQ (placement.time, secs (3));
    EXPECT_EQ (getTracksOfType<AudioTrack> (*edit, true).size(), 1);
}

TEST_F (EditInsertPointTests, AfterTheSelectionTheTimeIsTheEndOfTheSelectedClips)
{
    auto edit = loadArrangement();
    SelectionManager selection (*engine);
    selection.select (clip (*edit, 3002));
    selection.select (clip (*edit, 3001), true);

    EditInsertPoint p (*edit);
    p.setInsertPoint (track (*edit, "f"), secs (1));

    EXPECT_EQ (choose (p, false, &selection), std::make_pair (juce::String ("f"), 1.0));
    EXPECT_EQ (choose (p, true, &selection), std::make_pair (juce::String ("a"), 10.0)) << "the topmost track holding a selected clip";

    p.setInsertAfterSelection();
    EXPECT_EQ (choose (p, false, &selection), std::make_pair (juce::String ("a"), 10.0));
    EXPECT_EQ (choose (p, false, nullptr), std::make_pair (juce::String ("f"), 1.0));

    // Snapped to bars of 2 s, an exact half rounding down.
    auto& transport = edit->getTransport();
    transport.snapToTimecode = true;
    transport.snapType = TimecodeSnapGrid { 1, 10 };
    clip (*edit, 3002)->setLength (core::TimeDuration::fromSeconds (3.3));
    EXPECT_NEAR (choose (p, false, &selection).second, 10.0, 1e-9);
    clip (*edit, 3002)->setLength (core::TimeDuration::fromSeconds (3.0));
    EXPECT_NEAR (choose (p, false, &selection).second, 8.0, 1e-9);

    // With nothing selected the remembered time and track serve.
    selection.deselectAll();
    EXPECT_EQ (choose (p, false, &selection), std::make_pair (juce::String ("f"), 1.0));
}

TEST_F (EditInsertPointTests, RejectedTracksGiveWayToTheNextInTrackOrder)
{
    auto edit = loadArrangement();
    EditInsertPoint p (*edit);

    p.setInsertPoint (edit->getMarkerTrack(), secs (2));
    EXPECT_EQ (choose (p, false, nullptr).first, "a") << "the marker track is passed over";

    // A predicate that takes nothing ends on the last track tried.
    Track::Ptr t;
    core::TimePosition time;
    p.chooseInsertPoint (t, time, false, nullptr, [] (Track&)
                         { return false; });
    EXPECT_EQ (t.get(), getAllTracks (*edit).getLast());

    auto placement = p.chooseInsertPoint (false, nullptr, [] (Track& candidate)
                                          { return candidate.getName() == "b"; });
    EXPECT_EQ (nameOf (placement.track), "b");
    EXPECT_EQ (placement.clipOwner, dynamic_cast<ClipOwner*> (edit->getMarkerTrack())) << "moving on keeps the clip owner";
}

TEST_F (EditInsertPointTests, WithoutARememberedTrackTheTopmostSelectedClipTrackServes)
{
    auto edit = loadArrangement();
    SelectionManager selection (*engine);
    EditInsertPoint p (*edit);

    selection.select (clip (*edit, 3002));
    EXPECT_EQ (choose (p, false, &selection).first, "b");

    // A selected clip track wins over the tracks of the clips, and the predicate is not asked.
    selection.select (edit->getMarkerTrack(), true);
    EXPECT_EQ (choose (p, false, &selection).first, edit->getMarkerTrack()->getName());
}

TEST_F (EditInsertPointTests, ThePlacementFindsTheClipOwner)
{
    auto edit = loadArrangement();
    SelectionManager selection (*engine);
    EditInsertPoint p (*edit);

    p.setInsertPoint (track (*edit, "b"), secs (2));
    auto placement = p.chooseInsertPoint (false, &selection, {});
    EXPECT_EQ (nameOf (placement.track), "b");
    EXPECT_EQ (placement.clipOwner, dynamic_cast<ClipOwner*> (track (*edit, "b")));
    EXPECT_EQ (placement.time, secs (2));

    p.setInsertPoint (slot (*edit, 0), std::nullopt);
    placement = p.chooseInsertPoint (false, &selection, {});
    EXPECT_EQ (nameOf (placement.track), "a");
    EXPECT_EQ (placement.clipOwner, slot (*edit, 0));

    // A remembered owner that is gone gives no owner.
    p.insertOwnerID = rawID (99999);
    EXPECT_EQ (p.chooseInsertPoint (false, &selection, {}).clipOwner, nullptr);

    // After the selection: a selected slot, else the slot of the first selected clip.
    selection.select (clip (*edit, 3002));
    selection.select (slot (*edit, 0), true);
    placement = p.chooseInsertPoint (true, &selection, {});
    EXPECT_EQ (nameOf (placement.track), "a");
    EXPECT_EQ (placement.clipOwner, slot (*edit, 0));
    EXPECT_EQ (placement.time, secs (10));

    selection.select (clip (*edit, 3003));
    placement = p.chooseInsertPoint (true, &selection, {});
    EXPECT_EQ (nameOf (placement.track), "a");
    EXPECT_EQ (placement.clipOwner, slot (*edit, 1));
    EXPECT_EQ (placement.time, secs (1));
}
