#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>

namespace ostrel::engine
{
    class AudioClipBase;
    class Edit;

    /** One warp marker: a time in the source file ("sourceTime") pinned to a time on the warped
        time line ("warpTime"), both in seconds. */
    class WarpMarker
    {
    public:
        WarpMarker (double sourceTime, double warpTime);

        /** Reads both times from a "WARPMARKER" tree. */
        explicit WarpMarker (const juce::ValueTree&);

        /** Reads the time the property names again; other names change nothing. */
        void updateFrom (const juce::Identifier& property);

        juce::ValueTree state;
        double sourceTime = 0.0, warpTime = 0.0;
    };

    //==============================================================================
    /** The warp markers of an audio clip: they pin times of the clip's source to times on the
        warped time line, with a linear mapping between neighbouring markers.

        The state is a "WARPTIME" child of the clip's state, holding "warpEndMarkerTime" (where
        the warped material ends) and the "WARPMARKER" children of its "WARPMARKERS" child, kept
        in warp-time order. Every change goes through the edit's undo manager.

        A clip's manager registers itself with the engine, where the clip finds it again
        (AudioClipBase::getWarpTimeManager). Message thread only.
    */
    class WarpTimeManager : public juce::SingleThreadedReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<WarpTimeManager>;

        /** The manager of a clip: without markers it starts with (0, 0) and (L, L), L being the
            length of the clip's original file, and an end marker at L. */
        explicit WarpTimeManager (AudioClipBase&);
        ~WarpTimeManager() override;

        //==============================================================================
        /** Keeps one WarpMarker per "WARPMARKER" child of the markers tree, in child order. */
        class WarpMarkerList;

        /** The markers, in warp-time order. */
        const juce::Array<WarpMarker*>& getMarkers() const;

        /** The file the markers refer to: the clip's original file. */
        AudioFile getSourceFile() const;

        /** Adds a marker in warp-time order (before any with an equal warp time); returns its index. */
        int insertMarker (WarpMarker);

        /** Stores a time above 0 as "warpEndMarkerTime"; other times are ignored. */
        void setWarpEndMarkerTime (double seconds);

        /** The time of the warp end marker, 0 when none is stored. */
        double getWarpEndMarkerTime() const;

        /** Maps a time on the warped time line to a time in the source. Before the first marker
            the mapping runs from (0, 0); after the last, towards the end of the source. */
        double warpTime (double warpedTime) const;

        /** Cuts a range of warped time at the marker warp times; the pieces cover the range up
            to the last marker. */
        juce::Array<core::TimeRange> splitRangeAtMarkers (core::TimeRange) const;

        Edit& edit;
        AudioClipBase* const clip;

        /** The "WARPTIME" tree. */
        juce::ValueTree state;

    private:
        const bool endMarkerEnabled;
        std::unique_ptr<WarpMarkerList> markers;

        double getSourceLength() const;

        JUCE_DECLARE_NON_COPYABLE (WarpTimeManager)
    };
} // namespace ostrel::engine
