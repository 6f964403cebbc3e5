#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    class AutomationCurve;
    class TrackItem;

    /** One stretch of time on one track. */
    struct TrackTimeSection
    {
        Track* track = nullptr;
        core::TimeRange range;
    };

    /** The sections covered by the items: items of one track whose ranges touch (within 0.1 ms)
        a section found before them widen it; the sections are not merged with each other
        afterwards. Items on no track are skipped. */
    juce::Array<TrackTimeSection> findTrackTimeSections (const juce::Array<TrackItem*>&);

    //==============================================================================
    /** One stretch of automation to move or copy, from a source track to a destination track
        (the same track for a move in time only). */
    struct TrackAutomationSpan
    {
        /** A parameter and a copy of its curve taken before anything changes; only read. */
        struct CurveSnapshot
        {
            AutomatableParameter::Ptr parameter;
            std::shared_ptr<AutomationCurve> curve;
        };

        core::TimeRange range;
        Track::Ptr sourceTrack, destTrack;
        juce::Array<CurveSnapshot> curveSnapshots;

        /** Takes the other span in when both have the same tracks and their ranges overlap or
            lie within 0.1 ms of each other: the range becomes the union and the other's
            snapshots of parameters not yet here are added. False when they can't merge. */
        bool absorb (const TrackAutomationSpan& other);

        /** The curve on the destination that receives the snapshot's automation: only plugin
            parameters travel, to the first plugin of the same name that has a parameter at the
            same index. Null when there is none. */
        static AutomationCurve* findDestinationCurve (Track& destination, const CurveSnapshot&);

        /** The parameter whose curve findDestinationCurve() gives, or null. */
        static AutomatableParameter* findDestinationParameter (Track& destination, const CurveSnapshot&);
    };

    /** Each span joins the first span of the result that absorbs it, or is appended. */
    juce::Array<TrackAutomationSpan> mergeAutomationSpans (const juce::Array<TrackAutomationSpan>&);

    /** Moves (or copies) the automation under the spans by the offset: on a move the stretch is
        cut from the source, leaving the lower of its two edge values; the moved values are
        joined to the destination's own by vertical steps at the new start and end. A
        destination track then shows the parameter of the same full name that the source
        showed. Every change goes through the edit's undo manager. */
    void moveTrackAutomation (const juce::Array<TrackAutomationSpan>&, core::TimeDuration offset, bool copy);
} // namespace ostrel::engine
