#include "ostrel_AutomationCurve.h"

#include <cmath>
#include <limits>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier AUTOMATIONCURVE ("AUTOMATIONCURVE"), POINT ("POINT"), t ("t"), v ("v"), c ("c"),
                paramID ("paramID"), bypass ("bypass");
        } // namespace IDs

        constexpr double tolerance = 0.0001;

        bool nearlyEqual (double a, double b) { return std::abs (a - b) < tolerance; }

        double inKind (EditTime position, bool beats, TempoSequence& tempo) { return EditTime::toNumber (position, beats, tempo); }
        EditTime makePosition (double value, bool beats) { return EditTime::fromNumber (value, beats); }

        double durationValue (EditDuration d)
        {
            if (d.isBeats())
                return std::get<core::BeatDuration> (d.duration).inBeats();

            return std::get<core::TimeDuration> (d.duration).inSeconds();
        }
    } // namespace

    //==============================================================================
    AutomationCurve::AutomationCurve (Edit& e, TimeBase base)
        : edit (e)
        , timeBase (base)
        , state (IDs::AUTOMATIONCURVE)
    {
        bypass.referTo (state, IDs::bypass, nullptr, false);
    }

    AutomationCurve::AutomationCurve (Edit& e, const juce::ValueTree& parent, const juce::ValueTree& v)
        : edit (e)
        , timeBase (TimeBase::time)
        , parentState (parent)
        , state (v.isValid() ? v : juce::ValueTree (IDs::AUTOMATIONCURVE))
    {
        bypass.referTo (state, IDs::bypass, nullptr, false);
    }

    AutomationCurve::AutomationCurve (const AutomationCurve& other)
        : edit (other.edit)
        , timeBase (other.timeBase)
        , parentState (other.parentState)
        , state (other.state)
    {
        bypass.referTo (state, IDs::bypass, nullptr, false);
    }

    AutomationCurve::~AutomationCurve() = default;

    void AutomationCurve::setState (const juce::ValueTree& v)
    {
        state = v;
        bypass.referTo (state, IDs::bypass, nullptr, false);
    }

    void AutomationCurve::setParentState (const juce::ValueTree& v)
    {
        parentState = v;
    }

    void AutomationCurve::setParameterID (const juce::String& id)
    {
        state.setProperty (IDs::paramID, id, nullptr);
    }

    juce::String AutomationCurve::getParameterID() const
    {
        return state.getProperty (IDs::paramID).toString();
    }

    //==============================================================================
    int AutomationCurve::getNumPoints() const noexcept
    {
        return state.getNumChildren();
    }

    double AutomationCurve::getStoredTime (int index) const
    {
        return state.getChild (index).getProperty (IDs::t);
    }

    double AutomationCurve::toSeconds (double curveTime) const
    {
        if (timeBase == TimeBase::beats)
            return edit.tempoSequence.toTime (core::BeatPosition::fromBeats (curveTime)).inSeconds();

        return curveTime;
    }

    double AutomationCurve::toCurveTimeValue (EditTime position) const
    {
        if (timeBase == TimeBase::beats)
        {
            if (position.isBeats())
                return std::get<core::BeatPosition> (position.position).inBeats();

            return edit.tempoSequence.toBeats (std::get<core::TimePosition> (position.position)).inBeats();
        }

        if (position.isBeats())
            return edit.tempoSequence.toTime (std::get<core::BeatPosition> (position.position)).inSeconds();

        return std::get<core::TimePosition> (position.position).inSeconds();
    }

    EditTime AutomationCurve::toCurveTime (EditTime position) const
    {
        const auto value = toCurveTimeValue (position);

        if (timeBase == TimeBase::beats)
            return core::BeatPosition::fromBeats (value);

        return core::TimePosition::fromSeconds (value);
    }

    EditTime AutomationCurve::getPointPosition (int index) const
    {
        const auto value = getStoredTime (index);

        if (timeBase == TimeBase::beats)
            return core::BeatPosition::fromBeats (value);

        return core::TimePosition::fromSeconds (value);
    }

    AutomationCurve::Point AutomationCurve::getPoint (int index) const
    {
        return { getPointPosition (index), getPointValue (index), getPointCurve (index) };
    }

    core::TimePosition AutomationCurve::getPointTime (int index) const
    {
        return core::TimePosition::fromSeconds (toSeconds (getStoredTime (index)));
    }

    float AutomationCurve::getPointValue (int index) const
    {
        return static_cast<float> (state.getChild (index).getProperty (IDs::v));
    }

    float AutomationCurve::getPointCurve (int index) const
    {
        return static_cast<float> (state.getChild (index).getProperty (IDs::c));
    }

    int AutomationCurve::indexAtOrBefore (core::TimePosition time) const
    {
        if (! state.isValid())
            return -1;

        for (int i = getNumPoints(); --i >= 0;)
            if (getPointTime (i) <= time)
                return i;

        return -1;
    }

    juce::Array<AutomationCurve::Point> AutomationCurve::getPointsInRange (core::TimeRange range) const
    {
        juce::Array<Point> points;

        for (int i = 0; i < getNumPoints(); ++i)
        {
            const auto time = getPointTime (i);

            if (time >= range.getStart() && time < range.getEnd())
                points.add ({ time, getPointValue (i), getPointCurve (i) });
        }

        return points;
    }

    //==============================================================================
    std::pair<EditTime, float> AutomationCurve::getSegmentControlPoint (int index) const
    {
        const auto x1 = getStoredTime (index), x2 = getStoredTime (index + 1);
        const double y1 = getPointValue (index), y2 = getPointValue (index + 1);

        const auto g = juce::jlimit (-1.0, 1.0, 2.0 * getPointCurve (index));
        const auto h = (x2 - x1) * 0.5;
        const auto cx = x1 + h * (1.0 + g);
        double cy;

        if (y2 > y1)
            cy = y1 + (y2 - y1) * 0.5 * (1.0 - g);
        else
            cy = y2 + (y1 - y2) * 0.5 * (1.0 + g);

        const EditTime time = timeBase == TimeBase::beats ? EditTime (core::BeatPosition::fromBeats (cx))
                                                          : EditTime (core::TimePosition::fromSeconds (cx));
        return { time, static_cast<float> (cy) };
    }

    AutomationCurve::BezierEnds AutomationCurve::getSegmentBezierEnds (int index) const
    {
        const auto x1 = getStoredTime (index), x2 = getStoredTime (index + 1);
        const double y1 = getPointValue (index), y2 = getPointValue (index + 1);
        const double c = getPointCurve (index);

        const auto k = (std::abs (c) - 0.5) * 2.0;
        const auto dx = (x2 - x1) * k;
        const auto dy = std::abs (y2 - y1) * k;
        const auto towards = [] (double from, double to, double amount)
        { return to > from ? from + amount : from - amount; };

        if (c > 0)
            return { x1 + dx, static_cast<float> (y1), x2, static_cast<float> (towards (y2, y1, dy)) };

        return { x1, static_cast<float> (towards (y1, y2, dy)), x2 - dx, static_cast<float> (y2) };
    }

    float AutomationCurve::getValueAt (core::TimePosition time, float defaultValue) const
    {
        const auto n = getNumPoints();
        int i = 0;

        while (i < n && getPointTime (i) < time)
            ++i;

        if (i < 1)
            return n < 1 ? defaultValue : getPointValue (0);

        if (i >= n)
            return getPointValue (n - 1);

        const auto x = time.inSeconds();
        const auto t1 = getPointTime (i - 1).inSeconds(), t2 = getPointTime (i).inSeconds();
        const double y1 = getPointValue (i - 1), y2 = getPointValue (i);
        const auto c = getPointCurve (i - 1);

        if (c == 0.0f)
        {
            const auto f = static_cast<float> ((x - t1) / (t2 - t1));
            return static_cast<float> (f * (y2 - y1) + y1);
        }

        const auto [control, cy] = getSegmentControlPoint (i - 1);
        const auto cx = toSeconds (toCurveTimeValue (control));

        if (c >= -0.5f && c <= 0.5f)
            return static_cast<float> (quadraticBezierYAtX (x, t1, y1, cx, cy, t2, y2));

        const auto ends = getSegmentBezierEnds (i - 1);
        const auto s1 = toSeconds (ends.startTime), s2 = toSeconds (ends.endTime);

        if (t1 <= x && x <= s1)
            return static_cast<float> (y1);

        if (s2 <= x && x <= t2)
            return static_cast<float> (y2);

        return static_cast<float> (quadraticBezierYAtX (x, s1, ends.startValue, cx, cy, s2, ends.endValue));
    }

    float AutomationCurve::getValueAt (EditTime position, float defaultValue) const
    {
        const auto n = getNumPoints();
        const auto x = toCurveTimeValue (position);
        int i = 0;

        while (i < n && getStoredTime (i) <= x)
            ++i;

        if (i < 1)
            return n < 1 ? defaultValue : getPointValue (0);

        if (i >= n)
            return getPointValue (n - 1);

        const auto t1 = getStoredTime (i - 1), t2 = getStoredTime (i);
        const double y1 = getPointValue (i - 1), y2 = getPointValue (i);
        const auto c = getPointCurve (i - 1);

        if (c == 0.0f)
        {
            const auto f = static_cast<float> ((x - t1) / (t2 - t1));
            return static_cast<float> (f * (y2 - y1) + y1);
        }

        const auto [control, cy] = getSegmentControlPoint (i - 1);
        const auto cx = toCurveTimeValue (control);

        if (c >= -0.5f && c <= 0.5f)
            return static_cast<float> (quadraticBezierYAtX (x, t1, y1, cx, cy, t2, y2));

        const auto ends = getSegmentBezierEnds (i - 1);

        if (t1 <= x && x <= ends.startTime)
            return static_cast<float> (y1);

        if (ends.endTime <= x && x <= t2)
            return static_cast<float> (y2);

        return static_cast<float> (quadraticBezierYAtX (x, ends.startTime, ends.startValue, cx, cy, ends.endTime, ends.endValue));
    }

    //==============================================================================
    int AutomationCurve::addPoint (core::TimePosition time, float value, float curve, juce::UndoManager* um)
    {
        int index = getNumPoints();

        while (index > 0 && getPointTime (index - 1) > time)
            --index;

        insertPointAt (index, time, value, curve, um);
        return index;
    }

    int AutomationCurve::addPoint (EditTime position, float value, float curve, juce::UndoManager* um)
    {
        const auto x = toCurveTimeValue (position);
        int index = getNumPoints();

        while (index > 0 && getStoredTime (index - 1) > x)
            --index;

        insertPointAt (index, position, value, curve, um);
        return index;
    }

    void AutomationCurve::insertPointAt (int index, EditTime position, float value, float curve, juce::UndoManager* um)
    {
        juce::ValueTree point (IDs::POINT);
        point.setProperty (IDs::t, toCurveTimeValue (position), nullptr);
        point.setProperty (IDs::v, static_cast<double> (value), nullptr);
        point.setProperty (IDs::c, static_cast<double> (curve), nullptr);

        state.addChild (point, index, um);
        updateParentAttachment (um);
    }

    void AutomationCurve::removePoint (int index, juce::UndoManager* um)
    {
        if (! juce::isPositiveAndBelow (index, getNumPoints()))
            return;

        state.removeChild (index, um);
        updateParentAttachment (um);
    }

    void AutomationCurve::setPointTime (int index, EditTime position, juce::UndoManager* um)
    {
        if (juce::isPositiveAndBelow (index, getNumPoints()))
            state.getChild (index).setProperty (IDs::t, toCurveTimeValue (position), um);
    }

    void AutomationCurve::setPointValue (int index, float value, juce::UndoManager* um)
    {
        if (juce::isPositiveAndBelow (index, getNumPoints()))
            state.getChild (index).setProperty (IDs::v, static_cast<double> (value), um);
    }

    void AutomationCurve::setPointCurve (int index, float curve, juce::UndoManager* um)
    {
        if (juce::isPositiveAndBelow (index, getNumPoints()))
            state.getChild (index).setProperty (IDs::c, static_cast<double> (curve), um);
    }

    int AutomationCurve::movePoint (AutomatableParameter& param, int index, core::TimePosition newTime, float newValue, bool, juce::UndoManager* um)
    {
        const auto n = getNumPoints();

        if (! juce::isPositiveAndBelow (index, n))
            return index;

        const auto lowest = index > 0 ? getPointTime (index - 1) : core::TimePosition();
        const auto highest = index < n - 1 ? getPointTime (index + 1) : core::TimePosition::fromSeconds (std::numeric_limits<double>::max());
        const auto time = std::clamp (newTime, lowest, std::max (lowest, highest));

        const auto& range = param.getRange();
        const auto value = juce::jlimit (range.start, std::max (range.start, range.end), param.snapValue (newValue));

        auto point = state.getChild (index);
        point.setProperty (IDs::t, toCurveTimeValue (time), um);
        point.setProperty (IDs::v, static_cast<double> (value), um);
        return index;
    }

    void AutomationCurve::removePointsInRange (core::TimeRange range, juce::UndoManager* um)
    {
        for (int i = getNumPoints(); --i >= 0;)
        {
            const auto time = getPointTime (i);

            if (time < range.getStart())
                break;

            if (time < range.getEnd())
                removePoint (i, um);
        }
    }

    void AutomationCurve::removeRegionAndCloseGap (AutomatableParameter& param, core::TimeRange range, juce::UndoManager* um)
    {
        if (getNumPoints() == 0)
            return;

        const auto defaultValue = param.getParameterValue();
        const auto start = range.getStart(), end = range.getEnd();
        const auto valueAtStart = getValueAt (start, defaultValue);
        const auto valueAtEnd = getValueAt (end, defaultValue);

        for (int i = getNumPoints(); --i >= 0;)
        {
            const auto t = getPointTime (i);

            if (t < start)
                break;

            if (t <= end)
                removePoint (i, um);
        }

        const auto gap = range.getLength();

        for (int i = 0; i < getNumPoints(); ++i)
        {
            const auto t = getPointTime (i);

            if (t >= end)
                setPointTime (i, t - gap, um);
        }

        // A step at the seam: the earlier value up to it, the later one after it.
        const bool valuesDiffer = valueAtStart != valueAtEnd;

        if (valuesDiffer || getValueAt (start, defaultValue) != valueAtStart)
            addPoint (start, valueAtStart, 0.0f, um);

        if (valuesDiffer)
            addPoint (start, valueAtEnd, 0.0f, um);
    }

    void AutomationCurve::removeRedundantPoints (core::TimeRange range, juce::UndoManager* um)
    {
        for (int a = getNumPoints(); --a >= 0;)
        {
            // A lone point is the whole curve: it never counts as redundant.
            if (getNumPoints() < 2)
                break;

            if (a >= getNumPoints())
                continue;

            const auto time = getPointTime (a);

            if (time < range.getStart() || time >= range.getEnd())
                continue;

            const auto n = getNumPoints();
            const bool hasPrevious = a > 0, hasNext = a < n - 1;
            const double value = getPointValue (a), stored = getStoredTime (a);

            const bool sameAsPrevious = ! hasPrevious || nearlyEqual (value, getPointValue (a - 1));
            const bool sameAsNext = ! hasNext || nearlyEqual (value, getPointValue (a + 1));

            bool redundant = sameAsPrevious && sameAsNext;

            if (! redundant && hasNext)
                redundant = nearlyEqual (value, getPointValue (a + 1)) && nearlyEqual (stored, getStoredTime (a + 1));

            if (! redundant && hasPrevious && hasNext)
                redundant = nearlyEqual (stored, getStoredTime (a - 1)) && nearlyEqual (stored, getStoredTime (a + 1));

            if (redundant)
                removePoint (a, um);
        }
    }

    void AutomationCurve::rescaleAllTimes (double factor, juce::UndoManager* um)
    {
        if (factor == 1.0)
            return;

        for (int i = 0; i < getNumPoints(); ++i)
            state.getChild (i).setProperty (IDs::t, getStoredTime (i) * factor, um);
    }

    void AutomationCurve::replaceRangeWithCurve (EditTimeRange range, const AutomationCurve& source, EditTime sourceStart,
                                                 float defaultValue, EditDuration fadeLength, bool leaveStartOpen, bool leaveEndOpen)
    {
        auto& tempo = edit.tempoSequence;
        auto* um = &edit.getUndoManager();

        // The arithmetic happens in the range's kind.
        const bool beats = range.isBeats();
        const auto start = range.getStart(), end = range.getEnd();
        const auto s = inKind (start, beats, tempo), e = inKind (end, beats, tempo);
        const bool hasFade = durationValue (fadeLength) > 0.0;
        const auto fadeIn = inKind (EditTime::add (start, fadeLength, tempo), beats, tempo) - s;
        const auto fadeOut = e - inKind (EditTime::subtract (end, fadeLength, tempo), beats, tempo);
        const auto shift = s - inKind (sourceStart, beats, tempo);

        const auto valueAtStart = getValueAt (start, defaultValue);
        const auto valueAtEnd = getValueAt (end, defaultValue);
        const auto sourceFirst = source.getValueAt (sourceStart, defaultValue);
        const auto sourceLast = source.getValueAt (EditTime::add (sourceStart, EditTime::difference (end, start, tempo), tempo), defaultValue);

        const auto startStored = toCurveTimeValue (start), endStored = toCurveTimeValue (end);

        for (int i = getNumPoints(); --i >= 0;)
            if (const auto t = getStoredTime (i); t >= startStored && t < endStored)
                removePoint (i, um);

        if (! hasFade && valueAtStart != sourceFirst)
            addPoint (start, valueAtStart, 0.0f, um);

        if (! leaveStartOpen)
            addPoint (start, sourceFirst, 0.0f, um);

        // The new stretch ends before this curve's own points at the end, so that it keeps its
        // shape up to the end and the old values follow it there.
        int numAddedAtEnd = 0;

        const auto addAtEnd = [&] (float value, float curve)
        {
            int index = 0;

            while (index < getNumPoints() && getStoredTime (index) < endStored)
                ++index;

            insertPointAt (index + numAddedAtEnd++, end, value, curve, um);
        };

        bool anyInFadeIn = false, anyInFadeOut = false;

        for (int i = 0; i < source.getNumPoints(); ++i)
        {
            const auto p = inKind (source.getPointPosition (i), beats, tempo) + shift;

            if (p < s || p > e)
                continue;

            auto value = source.getPointValue (i);

            if (p <= s + fadeIn)
            {
                anyInFadeIn = true;

                if (hasFade && fadeIn > 0.0)
                    value = static_cast<float> ((p - s) / fadeIn * (value - valueAtStart) + valueAtStart);
            }
            else if (p >= e - fadeOut)
            {
                anyInFadeOut = true;

                if (hasFade && fadeOut > 0.0)
                    value = static_cast<float> ((1.0 - (e - p) / fadeOut) * (valueAtEnd - value) + value);
            }

            if (p >= e)
                addAtEnd (value, source.getPointCurve (i));
            else
                addPoint (makePosition (p, beats), value, source.getPointCurve (i), um);
        }

        if (hasFade && ! anyInFadeIn)
            addPoint (EditTime::subtract (EditTime::add (start, fadeLength, tempo), core::TimeDuration::fromSeconds (tolerance), tempo),
                      valueAtStart, 0.0f, um);

        if (leaveEndOpen)
            return;

        if (! anyInFadeOut)
        {
            if (hasFade)
                addPoint (EditTime::subtract (end, fadeLength, tempo), sourceLast, 0.0f, um);
            else
                addAtEnd (sourceLast, 0.0f);
        }

        addPoint (end, valueAtEnd, 0.0f, um);
    }

    void AutomationCurve::updateParentAttachment (juce::UndoManager* um)
    {
        if (! parentState.isValid())
            return;

        const bool attached = state.getParent() == parentState;

        if (getNumPoints() > 0 && ! attached)
        {
            if (auto oldParent = state.getParent(); oldParent.isValid())
                oldParent.removeChild (state, um);

            parentState.appendChild (state, um);
        }
        else if (getNumPoints() == 0 && attached)
        {
            parentState.removeChild (state, um);
        }
    }

    //==============================================================================
    EditTimeRange getCurveRangeToLastPoint (const AutomationCurve& curve)
    {
        const auto n = curve.getNumPoints();
        const bool beats = curve.getTimeBase() == AutomationCurve::TimeBase::beats;
        const auto last = n > 0 ? curve.getPointPosition (n - 1) : makePosition (0.0, beats);

        if (beats)
            return core::BeatRange::between (core::BeatPosition(), std::get<core::BeatPosition> (last.position));

        return core::TimeRange::between (core::TimePosition(), std::get<core::TimePosition> (last.position));
    }

    double quadraticBezierYAtX (double x, double x1, double y1, double x2, double y2, double x3, double y3)
    {
        if (x1 == x3 || y1 == y3 || x <= x1)
            return y1;

        if (x >= x3)
            return y3;

        const auto a = x1 - 2.0 * x2 + x3;
        const auto b = 2.0 * x2 - 2.0 * x1;
        double t;

        if (a != 0.0)
        {
            const auto s = std::sqrt (b * b - 4.0 * a * (x1 - x));
            t = (s - b) / (2.0 * a);

            if (t < 0.0 || t > 1.0)
                t = (-b - s) / (2.0 * a);
        }
        else
        {
            t = (x - x1) / b;
        }

        return (1.0 - t) * (1.0 - t) * y1 + 2.0 * t * (1.0 - t) * y2 + t * t * y3;
    }

    juce::ValueTree getOrCreateCurveChild (juce::ValueTree& parent, const juce::var& type, juce::UndoManager* um)
    {
        static const juce::Identifier typeProperty ("type");

        for (const auto& child : parent)
            if (child.hasType (IDs::AUTOMATIONCURVE) && child.getProperty (typeProperty) == type)
                return child;

        juce::ValueTree curve (IDs::AUTOMATIONCURVE);
        curve.setProperty (typeProperty, type, nullptr);

        if (parent.isValid())
            parent.appendChild (curve, um);

        return curve;
    }
} // namespace ostrel::engine
