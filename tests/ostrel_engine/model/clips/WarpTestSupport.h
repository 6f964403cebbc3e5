#pragma once

#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/clips/ostrel_WarpTimeManager.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

#include <utility>
#include <vector>

namespace ostrel::engine::test
{
    /** An edit with one wave clip on one track, playing a file of the test folder. */
    class WarpFixture : public TracksFixture
    {
    protected:
        void TearDown() override
        {
            edit.reset();
            zephlan::test::runMessageLoopFor (20);
            TracksFixture::TearDown();
        }

        /** Loads the edit; the clip gets the file as its source and the extra attributes. */
        WaveAudioClip& loadClip (const juce::File& source, const juce::StringPairArray& attributes = {})
        {
            juce::XmlElement root ("EDIT");
            auto* trackElement = root.createNewChildElement ("TRACK");
            trackElement->setAttribute ("name", "a");
            auto* clipElement = trackElement->createNewChildElement ("AUDIOCLIP");
            clipElement->setAttribute ("id", 5001);
            clipElement->setAttribute ("name", "Take 1");
            clipElement->setAttribute ("start", 0);
            clipElement->setAttribute ("length", 4);
            clipElement->setAttribute ("source", source.getFullPathName());

            for (auto& key : attributes.getAllKeys())
                clipElement->setAttribute (key, attributes[key]);

            edit = loadEdit (root.toString());
            auto* t = dynamic_cast<ClipTrack*> (track (*edit, "a"));
            EXPECT_NE (t, nullptr);
            auto* clip = dynamic_cast<WaveAudioClip*> (t->findClipForID (EditItemID::fromRawID (5001)));
            EXPECT_NE (clip, nullptr);
            return *clip;
        }

        /** Replaces the markers, given as (source time, warp time), and sets the end marker. */
        static void setMarkers (WarpTimeManager& manager, std::vector<std::pair<double, double>> markers, double endTime)
        {
            manager.state.getChildWithName ("WARPMARKERS").removeAllChildren (nullptr);

            for (auto [sourceTime, warpTime] : markers)
                manager.insertMarker (WarpMarker (sourceTime, warpTime));

            manager.setWarpEndMarkerTime (endTime);
        }

        std::unique_ptr<Edit> edit;
    };
} // namespace ostrel::engine::test
