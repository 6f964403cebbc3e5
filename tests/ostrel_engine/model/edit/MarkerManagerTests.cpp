#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_MarkerClip.h>
#include <ostrel_engine/model/edit/ostrel_MarkerManager.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }

    /** Counts the change messages of a broadcaster. */
    struct ChangeCount : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    class MarkerManagerTests : public TracksFixture
    {
    protected:
        /** An edit at 120 bpm in 3/4 with the marker clips given as XML. */
        std::unique_ptr<Edit> loadWithMarkers (const juce::String& markerClips)
        {
            return loadEdit ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/>"
                             "<TIMESIG startBeat='0' numerator='3' denominator='4'/></TEMPOSEQUENCE>"
                             "<MARKERTRACK>"
                             + markerClips + "</MARKERTRACK><TRACK name='a'/></EDIT>");
        }

        static juce::String numbersInOrder (MarkerManager& m)
        {
            juce::StringArray numbers;

            for (auto* marker : m.getMarkers())
                numbers.add (juce::String (marker->getMarkerID()));

            return numbers.joinIntoString (" ");
        }

        static int numberOf (MarkerClip* m) { return m != nullptr ? m->getMarkerID() : -1; }
    };
} // namespace

TEST_F (MarkerManagerTests, MarkersAreListedByStartAndFoundByNumberAndTime)
{
    auto edit = loadWithMarkers ("<MARKERCLIP id='2001' markerID='4' start='5' length='1'/>"
                                 "<MARKERCLIP id='2002' markerID='2' start='1.0005' length='1'/>"
                                 "<MARKERCLIP id='2003' markerID='1' start='1' length='1'/>");
    auto& markers = edit->getMarkerManager();

    EXPECT_EQ (numbersInOrder (markers), "1 2 4");

    EXPECT_EQ (markers.getNextUniqueID (1), 3);
    EXPECT_EQ (markers.getNextUniqueID (4), 5);
    EXPECT_EQ (markers.getNextUniqueID (0), 0);

    EXPECT_EQ (numberOf (markers.findMarkerWithID (2)), 2);
    EXPECT_EQ (markers.findMarkerWithID (3), nullptr);

    // Only starts more than 1 ms away count.
    EXPECT_EQ (numberOf (markers.getNextMarker (secs (1.0))), 4) << "1.0 and 1.0005 are both too close";
    EXPECT_EQ (numberOf (markers.getNextMarker (secs (0.9))), 1);
    EXPECT_EQ (markers.getNextMarker (secs (5.0)), nullptr);
    EXPECT_EQ (numberOf (markers.getPrevMarker (secs (5.0))), 2);
    EXPECT_EQ (markers.getPrevMarker (secs (1.0005)), nullptr);
    EXPECT_EQ (numberOf (markers.getPrevMarker (secs (1.002))), 2);
    EXPECT_EQ (numberOf (markers.getPrevMarker (secs (1.0012))), 1) << "1.0005 is too close";
}

TEST_F (MarkerManagerTests, WithoutAMarkerTrackThereAreNoMarkers)
{
    auto edit = loadWithMarkers ("<MARKERCLIP id='2001' markerID='1' start='1' length='1'/>");
    edit->state.removeChild (edit->state.getChildWithName ("MARKERTRACK"), nullptr);
    ASSERT_EQ (edit->getMarkerTrack(), nullptr);

    auto& markers = edit->getMarkerManager();
    EXPECT_TRUE (markers.getMarkers().isEmpty());
    EXPECT_EQ (markers.findMarkerWithID (1), nullptr);
    EXPECT_EQ (markers.getNextMarker (secs (0)), nullptr);
    EXPECT_EQ (markers.createMarker (3, secs (2), {}, 0, nullptr), nullptr);
}

TEST_F (MarkerManagerTests, NewMarkersAreOneBarLongByDefaultAndNumberedWhenAsked)
{
    auto edit = loadWithMarkers ("<MARKERCLIP id='2001' markerID='1' start='0' length='1'/>"
                                 "<MARKERCLIP id='2002' markerID='2' start='20' length='1'/>");
    auto& markers = edit->getMarkerManager();

    // 120 bpm in 3/4: a bar lasts 1.5 s. Without a number the marker keeps the one it was made with.
    auto first = markers.createMarker (-1, secs (3), {}, Clip::syncAbsolute, nullptr);
    ASSERT_NE (first, nullptr);
    EXPECT_DOUBLE_EQ (first->getPosition().getStart().inSeconds(), 3.0);
    EXPECT_DOUBLE_EQ (first->getPosition().getLength().inSeconds(), 1.5);
    EXPECT_EQ (first->getMarkerID(), 3);
    EXPECT_EQ (first->getName(), "Marker 3");
    EXPECT_EQ (first->getSyncType(), Clip::syncAbsolute);
    EXPECT_EQ (first->getClipTrack(), edit->getMarkerTrack());

    SelectionManager selection (*engine);
    auto second = markers.createMarker (7, secs (4), core::TimeDuration::fromSeconds (2.5), Clip::syncBarsBeats, &selection);
    ASSERT_NE (second, nullptr);
    EXPECT_DOUBLE_EQ (second->getPosition().getLength().inSeconds(), 2.5);
    EXPECT_EQ (second->getMarkerID(), 7);
    EXPECT_EQ (second->getName(), "Marker 7");
    EXPECT_EQ (second->getSyncType(), Clip::syncBarsBeats);
    EXPECT_TRUE (selection.isSelected (second.get()));

    EXPECT_EQ (numbersInOrder (markers), "1 3 7 2");
}

TEST_F (MarkerManagerTests, DuplicateNumbersAreResolvedOnTheClipOrOnTheOthers)
{
    const juce::String clips ("<MARKERCLIP id='2001' markerID='3' start='0' length='1' name='Marker 3'/>"
                              "<MARKERCLIP id='2002' markerID='3' start='2' length='1' name='Intro'/>"
                              "<MARKERCLIP id='2003' markerID='4' start='4' length='1'/>");
    {
        auto edit = loadWithMarkers (clips);
        auto& markers = edit->getMarkerManager();
        auto first = markers.getMarkers()[0];

        markers.resolveDuplicateNumbers (*first, false);
        EXPECT_EQ (numbersInOrder (markers), "5 3 4");
        EXPECT_EQ (first->getName(), "Marker 5") << "a marker named after its number follows it";
    }
    {
        auto edit = loadWithMarkers (clips);
        auto& markers = edit->getMarkerManager();
        auto first = markers.getMarkers()[0];

        markers.resolveDuplicateNumbers (*first, true);
        EXPECT_EQ (numbersInOrder (markers), "3 5 4");
        EXPECT_EQ (markers.getMarkers()[1]->getName(), "Intro") << "a name the user gave stays";
    }
}

TEST_F (MarkerManagerTests, TheSyncTypeOfNewMarkersFollowsTheSettingAndTheDisplay)
{
    auto edit = loadWithMarkers ({});
    auto& storage = engine->getPropertyStorage();

    struct Case
    {
        juce::var setting;
        int formatType, expected;
    };

    for (auto c : { Case { {}, 0, 0 }, Case { 0, 0, 0 }, Case { 1, 1, 1 }, Case { 2, 1, 0 }, Case { 2, 0, 1 }, Case { 2, 3, 1 }, Case { 3, 1, 1 } })
    {
        if (! c.setting.isVoid())
            storage.setProperty (SettingID::newMarker, c.setting);

        edit->timecodeFormat = TimecodeDisplayFormat { c.formatType };
        EXPECT_EQ (edit->getMarkerManager().getNewMarkerSyncType(), c.expected)
            << "setting " << c.setting.toString() << ", format " << c.formatType;
    }
}

TEST_F (MarkerManagerTests, ChangesOfTheMarkerTrackAndItsClipsAreBroadcast)
{
    auto edit = loadWithMarkers ("<MARKERCLIP id='2001' markerID='1' start='0' length='1'><INNER><DEEPER/></INNER></MARKERCLIP>");
    zephlan::test::runMessageLoopFor (50);

    ChangeCount changes;
    edit->getMarkerManager().addChangeListener (&changes);

    auto markerTrack = edit->state.getChildWithName ("MARKERTRACK");
    auto clip = markerTrack.getChildWithName ("MARKERCLIP");
    auto inner = clip.getChildWithName ("INNER");

    const auto expectBroadcast = [&] (const std::function<void()>& change, bool expected, const char* what)
    {
        zephlan::test::runMessageLoopFor (20);
        changes.count = 0;
        change();

        if (expected)
            EXPECT_TRUE (zephlan::test::runMessageLoopUntil ([&] { return changes.count > 0; }, 2000)) << what;
        else
        {
            zephlan::test::runMessageLoopFor (50);
            EXPECT_EQ (changes.count, 0) << what;
        }
    };

    expectBroadcast ([&] { markerTrack.setProperty ("colour", "ff00ff00", nullptr); }, true, "marker track attribute");
    expectBroadcast ([&] { clip.setProperty ("name", "Verse", nullptr); }, true, "marker clip attribute");
    expectBroadcast ([&] { clip.appendChild (juce::ValueTree ("EXTRA"), nullptr); }, true, "child added to a clip");
    expectBroadcast ([&] { clip.removeChild (clip.getChildWithName ("EXTRA"), nullptr); }, true, "child removed from a clip");
    expectBroadcast ([&] { inner.setProperty ("x", 1, nullptr); }, false, "attribute below a clip's children");
    expectBroadcast ([&] { inner.getChildWithName ("DEEPER").setProperty ("x", 1, nullptr); }, false, "attribute deeper down");
    expectBroadcast ([&] { inner.appendChild (juce::ValueTree ("MORE"), nullptr); }, false, "child added deeper down");
    expectBroadcast ([&] { edit->state.getChildWithName ("TRACK").setProperty ("name", "b", nullptr); }, false, "another track");
    expectBroadcast ([&] { edit->getMarkerManager().createMarker (-1, secs (4), {}, 0, nullptr); }, true, "a new marker");

    edit->getMarkerManager().removeChangeListener (&changes);
}
