#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/model/edit/ostrel_EditTime.h>

namespace ostrel::engine
{
    class AutomatableParameter;
    class Edit;

    /** A breakpoint envelope kept in an "AUTOMATIONCURVE" element: points of time, value and
        curve shape in time order, with equal times allowed (they form a step).

        A light handle: it owns no points, only the trees, so two handles on one tree see the
        same points. Every edit goes through the tree with the undo manager the caller gives.
        While a parent state is set, the element is a child of it exactly while it has points.
        Message thread only.
    */
    class AutomationCurve
    {
    public:
        /** What the stored times of the points are. */
        enum class TimeBase
        {
            time,
            beats
        };

        /** A point as the queries return it. */
        struct Point
        {
            EditTime time;
            float value = 0.0f;
            float curve = 0.0f;
        };

        /** A new, empty curve that belongs to no parent. */
        AutomationCurve (Edit&, TimeBase);

        /** A curve in seconds on the state (a new empty one when it is invalid), attached to the
            parent state while it has points. */
        AutomationCurve (Edit&, const juce::ValueTree& parentState, const juce::ValueTree& state);

        /** Shares the other curve's trees. */
        AutomationCurve (const AutomationCurve&);

        ~AutomationCurve();

        void setState (const juce::ValueTree&);
        void setParentState (const juce::ValueTree&);

        /** Sets "paramID" without undo. */
        void setParameterID (const juce::String&);
        juce::String getParameterID() const;

        TimeBase getTimeBase() const noexcept { return timeBase; }

        //==============================================================================
        // Out-of-range indexes read as a point whose attributes are all 0.

        int getNumPoints() const noexcept;
        EditTime getPointPosition (int index) const;
        Point getPoint (int index) const;

        /** The point's time in seconds (converted from beats for a beat-based curve). */
        core::TimePosition getPointTime (int index) const;
        float getPointValue (int index) const;
        float getPointCurve (int index) const;

        /** The highest index whose time is not after the time; -1 when none is. */
        int indexAtOrBefore (core::TimePosition) const;

        /** The points with start <= time < end, their times in seconds. */
        juce::Array<Point> getPointsInRange (core::TimeRange) const;

        /** The position in the curve's time base. */
        EditTime toCurveTime (EditTime) const;

        //==============================================================================
        /** The value at a time in seconds; the default when there are no points. At the time of a
            step, the earlier point's value. */
        float getValueAt (core::TimePosition, float defaultValue) const;

        /** The value at a position, evaluated in the curve's time base; at the time of a step,
            the later point's value. */
        float getValueAt (EditTime, float defaultValue) const;

        /** The quadratic Bezier control point of the segment that starts at the index. */
        std::pair<EditTime, float> getSegmentControlPoint (int index) const;

        /** Start time, start value, end time and end value of the curved part of a segment whose
            shape lies beyond +-0.5; times in the curve's time base. */
        struct BezierEnds
        {
            double startTime = 0.0;
            float startValue = 0.0f;
            double endTime = 0.0;
            float endValue = 0.0f;
        };

        BezierEnds getSegmentBezierEnds (int index) const;

        //==============================================================================
        /** Inserts a point after every point that is not later; returns its index. */
        int addPoint (core::TimePosition, float value, float curve, juce::UndoManager*);
        int addPoint (EditTime, float value, float curve, juce::UndoManager*);

        /** Inserts a point at a child index, without any ordering check. */
        void insertPointAt (int index, EditTime, float value, float curve, juce::UndoManager*);

        void removePoint (int index, juce::UndoManager*);

        void setPointTime (int index, EditTime, juce::UndoManager*);
        void setPointValue (int index, float, juce::UndoManager*);
        void setPointCurve (int index, float, juce::UndoManager*);

        /** Moves a point within its neighbours (not before 0 for the first), its value snapped
            and limited by the parameter; returns the index. */
        int movePoint (AutomatableParameter&, int index, core::TimePosition newTime, float newValue, bool, juce::UndoManager*);

        /** Removes the points whose time in seconds lies in [start, end). */
        void removePointsInRange (core::TimeRange, juce::UndoManager*);

        /** Removes the points inside the range that add nothing to the curve's shape. */
        void removeRedundantPoints (core::TimeRange, juce::UndoManager*);

        /** Deletes a stretch of time: the points in [start, end] go, later points move earlier by
            the length, and a step at the start keeps the values the curve had on both sides
            (looked up with the parameter's own value as the default). */
        void removeRegionAndCloseGap (AutomatableParameter&, core::TimeRange, juce::UndoManager*);

        /** Multiplies the stored time of every point by the factor; exactly 1 changes nothing. */
        void rescaleAllTimes (double factor, juce::UndoManager*);

        /** Writes another curve over a stretch of this one, through the edit's undo manager.

            The source is read from sourceStart on, so that sourceStart lands on the range's
            start. This curve's points in [start, end) go; the values this curve had at the two
            ends are kept, so the shape outside the range stays as it was and the new stretch
            meets it with steps at the ends (or, with a fade length, blends into it over that
            length). Only the source points that land inside the range, both ends included,
            are taken; this curve's own points at the very end stay and follow the new stretch.
            An open start gets no point with the source's first value, an open end no closing
            points. Positions of both kinds are compared through the tempo sequence. */
        void replaceRangeWithCurve (EditTimeRange range, const AutomationCurve& source, EditTime sourceStart, float defaultValue,
                                    EditDuration fadeLength, bool leaveStartOpen, bool leaveEndOpen);

        /** Attaches the state to the parent while it has points, detaches it when it has none. */
        void updateParentAttachment (juce::UndoManager*);

        //==============================================================================
        /** Read by the automation sources: they ignore the curve while it is set. */
        juce::CachedValue<AtomicWrapper<bool>> bypass;

        Edit& edit;

        const juce::ValueTree& getState() const noexcept { return state; }
        const juce::ValueTree& getParentState() const noexcept { return parentState; }

    private:
        TimeBase timeBase = TimeBase::time;
        juce::ValueTree parentState;
        juce::ValueTree state;

        double getStoredTime (int index) const;
        double toCurveTimeValue (EditTime) const;
        double toSeconds (double curveTime) const;

        AutomationCurve& operator= (const AutomationCurve&) = delete;
    };

    /** From 0 to the last point's stored time, in the curve's time base; [0, 0] when empty. */
    EditTimeRange getCurveRangeToLastPoint (const AutomationCurve&);

    /** The y of the quadratic Bezier from (x1, y1) through the control point (x2, y2) to
        (x3, y3) at x. */
    double quadraticBezierYAtX (double x, double x1, double y1, double x2, double y2, double x3, double y3);

    /** The first "AUTOMATIONCURVE" child of the parent whose "type" is the given one; when there
        is none, a new one of that type, appended to the parent through the undo manager (an
        invalid parent gets nothing appended, and the new tree is still returned). */
    juce::ValueTree getOrCreateCurveChild (juce::ValueTree& parent, const juce::var& type, juce::UndoManager*);
} // namespace ostrel::engine
