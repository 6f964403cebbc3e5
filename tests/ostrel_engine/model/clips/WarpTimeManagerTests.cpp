#include "WarpTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_AudioSegmentList.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManagerRegistry.h>
#include <zephlan_test_support/WavFiles.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using WarpTimeManagerTests = WarpFixture;

    std::vector<std::pair<double, double>> markersOf (const WarpTimeManager& manager)
    {
        std::vector<std::pair<double, double>> result;

        for (auto* m : manager.getMarkers())
            result.emplace_back (m->sourceTime, m->warpTime);

        return result;
    }

    using Markers = std::vector<std::pair<double, double>>;
} // namespace

TEST_F (WarpTimeManagerTests, AClipsManagerStartsWithMarkersAtBothEndsOfItsFileAndIsShared)
{
    auto& clip = loadClip (zephlan::test::writeSineWavFile (file ("ten.wav"), 1, 441000));

    auto manager = clip.getWarpTimeManager();
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (markersOf (*manager), (Markers { { 0.0, 0.0 }, { 10.0, 10.0 } }));
    EXPECT_EQ ((double) clip.state.getChildWithName ("WARPTIME").getProperty ("warpEndMarkerTime"), 10.0);
    EXPECT_EQ (manager->getWarpEndMarkerTime(), 10.0);
    EXPECT_EQ (clip.state.getChildWithName ("WARPTIME").getChildWithName ("WARPMARKERS").getNumChildren(), 2);

    // The clip keeps its manager, and the engine knows it.
    EXPECT_EQ (clip.getWarpTimeManager(), manager);
    auto& registry = engine->getWarpTimeManagerRegistry();
    EXPECT_TRUE (registry.warpTimeManagers.contains (manager.get()));

    // A clip whose file can't be read starts with both markers at 0 and no end marker.
    manager = nullptr;
    edit.reset();
    EXPECT_TRUE (registry.warpTimeManagers.isEmpty());
    auto& missing = loadClip (file ("missing.wav"));
    auto second = missing.getWarpTimeManager();
    EXPECT_EQ (markersOf (*second), (Markers { { 0.0, 0.0 }, { 0.0, 0.0 } }));
    EXPECT_FALSE (missing.state.getChildWithName ("WARPTIME").hasProperty ("warpEndMarkerTime"));
    EXPECT_EQ (second->getWarpEndMarkerTime(), 0.0);
}

TEST_F (WarpTimeManagerTests, TheMarkerListFollowsTheWarpMarkerChildren)
{
    auto& clip = loadClip (zephlan::test::writeSineWavFile (file ("ten.wav"), 1, 441000));
    auto manager = clip.getWarpTimeManager();
    auto markersTree = manager->state.getChildWithName ("WARPMARKERS");
    auto& um = edit->getUndoManager();

    // Only "WARPMARKER" children count.
    markersTree.appendChild (juce::ValueTree ("SOMETHINGELSE"), nullptr);
    juce::ValueTree added ("WARPMARKER");
    added.setProperty ("sourceTime", 12.0, nullptr);
    added.setProperty ("warpTime", 14.0, nullptr);
    um.beginNewTransaction();
    markersTree.appendChild (added, &um);
    EXPECT_EQ (markersOf (*manager), (Markers { { 0.0, 0.0 }, { 10.0, 10.0 }, { 12.0, 14.0 } }));

    // A changed time is read again; other properties change nothing, even on another child.
    added.setProperty ("warpTime", 15.0, nullptr);
    added.setProperty ("sourceTime", 11.0, nullptr);
    added.setProperty ("colour", "red", nullptr);
    markersTree.getChildWithName ("SOMETHINGELSE").setProperty ("warpTime", 1.0, nullptr);
    EXPECT_EQ (markersOf (*manager), (Markers { { 0.0, 0.0 }, { 10.0, 10.0 }, { 11.0, 15.0 } }));

    um.beginNewTransaction();
    markersTree.removeChild (markersTree.getChild (1), &um);
    EXPECT_EQ (markersOf (*manager), (Markers { { 0.0, 0.0 }, { 11.0, 15.0 } }));

    um.undo(); // the removal
    EXPECT_EQ (markersOf (*manager), (Markers { { 0.0, 0.0 }, { 10.0, 10.0 }, { 11.0, 15.0 } }));

    // Inserting keeps warp-time order; an equal warp time goes first.
    EXPECT_EQ (manager->insertMarker (WarpMarker (5.0, 10.0)), 1);
    EXPECT_EQ (manager->insertMarker (WarpMarker (20.0, 30.0)), 4);
    EXPECT_EQ (markersOf (*manager), (Markers { { 0.0, 0.0 }, { 5.0, 10.0 }, { 10.0, 10.0 }, { 11.0, 15.0 }, { 20.0, 30.0 } }));
}

TEST_F (WarpTimeManagerTests, WarpedTimesMapToSourceTimesAndRangesAreCutAtTheMarkers)
{
    auto& clip = loadClip (zephlan::test::writeSineWavFile (file ("ten.wav"), 1, 441000));
    auto manager = clip.getWarpTimeManager();
    setMarkers (*manager, { { 0.0, 0.0 }, { 4.0, 2.0 }, { 10.0, 10.0 } }, 10.0);

    EXPECT_DOUBLE_EQ (manager->warpTime (1.0), 2.0);
    EXPECT_DOUBLE_EQ (manager->warpTime (6.0), 7.0);
    EXPECT_DOUBLE_EQ (manager->warpTime (10.0), 10.0);
    EXPECT_DOUBLE_EQ (manager->warpTime (12.0), 0.0); // past the last marker, towards the end of the 10 s source
    EXPECT_DOUBLE_EQ (manager->warpTime (-1.0), 0.0); // the first marker sits at (0, 0): no line to follow

    setMarkers (*manager, { { 0.0, 0.0 }, { 1.0, 2.0 }, { 3.0, 5.0 } }, 5.0);

    auto secondsOf = [] (const juce::Array<ostrel::core::TimeRange>& ranges)
    {
        Markers result;
        for (auto r : ranges)
            result.emplace_back (r.getStart().inSeconds(), r.getEnd().inSeconds());
        return result;
    };

    auto range = [] (double a, double b)
    { return ostrel::core::TimeRange::between (ostrel::core::TimePosition::fromSeconds (a), ostrel::core::TimePosition::fromSeconds (b)); };

    EXPECT_EQ (secondsOf (manager->splitRangeAtMarkers (range (1.0, 7.0))), (Markers { { 1.0, 2.0 }, { 2.0, 5.0 } }));
    EXPECT_EQ (secondsOf (manager->splitRangeAtMarkers (range (0.0, 5.0))), (Markers { { 0.0, 2.0 }, { 2.0, 5.0 } }));
    EXPECT_EQ (secondsOf (manager->splitRangeAtMarkers (range (2.5, 3.0))), (Markers { { 2.5, 3.0 } }));
    EXPECT_TRUE (manager->splitRangeAtMarkers (range (6.0, 7.0)).isEmpty());
}

TEST_F (WarpTimeManagerTests, TheWarpSegmentListHasOneSegmentPerMarkerPairJoinedByCrossfades)
{
    auto& clip = loadClip (zephlan::test::writeSineWavFile (file ("two.wav"), 1, 88200));
    auto manager = clip.getWarpTimeManager();

    // The first second of the source is played over two seconds, the next one as it is.
    setMarkers (*manager, { { 0.0, 0.0 }, { 1.0, 2.0 }, { 2.0, 3.0 } }, 3.0);

    const auto info = clip.getWaveInfo();
    const auto list = AudioSegmentList::create (clip, *manager, info, info.loopInfo);
    ASSERT_EQ (list->segments.size(), 2);
    EXPECT_TRUE (list->relativeTime);
    EXPECT_EQ (list->crossfadeTime, 0.01);

    const auto& first = list->segments.getReference (0);
    EXPECT_EQ (first.start, 0.0);
    EXPECT_DOUBLE_EQ (first.length, 2.01);
    EXPECT_EQ (first.sampleStart, 0);
    EXPECT_EQ (first.sampleLength, 44320); // 44100 samples lengthened by the crossfade to 2.01 s
    EXPECT_FLOAT_EQ (first.stretchRatio, 0.5f);
    EXPECT_FALSE (first.fadeIn);
    EXPECT_TRUE (first.fadeOut);
    EXPECT_FALSE (first.followedBySilence);

    const auto& second = list->segments.getReference (1);
    EXPECT_EQ (second.start, 2.0);
    EXPECT_DOUBLE_EQ (second.length, 1.0);
    EXPECT_EQ (second.sampleStart, 44100);
    EXPECT_EQ (second.sampleLength, 44100);
    EXPECT_FLOAT_EQ (second.stretchRatio, 1.0f);
    EXPECT_TRUE (second.fadeIn);
    EXPECT_FALSE (second.fadeOut);
    EXPECT_TRUE (second.followedBySilence);
}
