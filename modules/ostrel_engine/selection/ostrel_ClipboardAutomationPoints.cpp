#include "ostrel_Clipboard.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

namespace ostrel::engine
{
    namespace
    {
        double inKind (EditTime position, bool beats, TempoSequence& tempo) { return EditTime::toNumber (position, beats, tempo); }
        EditTime makePosition (double value, bool beats) { return EditTime::fromNumber (value, beats); }

        float mapValue (float value, juce::Range<float> from, juce::Range<float> to)
        {
            // A source range of no width has nowhere to map from: its values go to the target's start.
            if (from.getLength() == 0.0f)
                return to.getStart();

            return to.getStart() + (value - from.getStart()) / from.getLength() * to.getLength();
        }
    } // namespace

    //==============================================================================
    Clipboard::AutomationPoints::AutomationPoints (const AutomationCurve& curve, juce::Range<float> range, EditTimeRange editRange,
                                                   float fallbackValue)
        : valueRange (range)
    {
        auto& tempo = curve.edit.tempoSequence;
        const bool beats = editRange.isBeats();
        const auto start = editRange.getStart(), end = editRange.getEnd();
        const auto startValue = inKind (start, beats, tempo);
        bool pointAtStart = false, pointAtEnd = false;

        for (int i = 0; i < curve.getNumPoints(); ++i)
        {
            const auto position = curve.getPointPosition (i);
            pointAtStart = pointAtStart || EditTime::equals (position, start, tempo);
            pointAtEnd = pointAtEnd || EditTime::equals (position, end, tempo);

            if (EditTime::lessOrEqual (start, position, tempo) && EditTime::lessOrEqual (position, end, tempo))
                points.push_back ({ makePosition (inKind (position, beats, tempo) - startValue, beats),
                                    curve.getPointValue (i), curve.getPointCurve (i) });
        }

        if (! pointAtStart)
            points.insert (points.begin(), { makePosition (0.0, beats), curve.getValueAt (start, fallbackValue), 0.0f });

        if (! pointAtEnd)
            points.push_back ({ makePosition (inKind (end, beats, tempo) - startValue, beats), curve.getValueAt (end, fallbackValue), 0.0f });
    }

    bool Clipboard::AutomationPoints::pasteIntoAutomationCurve (const std::vector<AutomationCurve::Point>& points,
                                                               juce::Range<float> sourceValueRange, AutomationCurve& target,
                                                               juce::Range<float> targetValueRange, float fallbackValue,
                                                               std::optional<EditTimeRange>& targetRange)
    {
        auto& tempo = target.edit.tempoSequence;

        // A free-standing curve of the same parameter: nothing of it reaches the edit, so its
        // changes are not recorded for undo.
        AutomationCurve pasted (target.edit, target.getTimeBase());
        pasted.setParameterID (target.getParameterID());

        const bool mapsValues = sourceValueRange != targetValueRange;

        for (auto& p : points)
            pasted.addPoint (p.time, mapsValues ? mapValue (p.value, sourceValueRange, targetValueRange) : p.value, p.curve, nullptr);

        const auto numPoints = pasted.getNumPoints();

        if (numPoints == 0)
            return false;

        const bool pastedInBeats = pasted.getTimeBase() == AutomationCurve::TimeBase::beats;
        const auto lastPosition = pasted.getPointPosition (numPoints - 1);

        if (inKind (lastPosition, pastedInBeats, tempo) <= 0.0)
            return false;

        if (targetRange.has_value())
        {
            const bool beats = targetRange->isBeats();
            const auto start = targetRange->getStart();
            const auto length = inKind (targetRange->getEnd(), beats, tempo) - inKind (start, beats, tempo);

            if (length > 0.0)
            {
                pasted.rescaleAllTimes (length / inKind (lastPosition, beats, tempo), nullptr);
            }
            else
            {
                const auto startTime = core::TimePosition::fromSeconds (inKind (start, false, tempo));
                targetRange = core::TimeRange::between (startTime, startTime + (pasted.getPointTime (numPoints - 1) - core::TimePosition()));
            }
        }
        else
        {
            targetRange = getCurveRangeToLastPoint (pasted);
        }

        target.replaceRangeWithCurve (*targetRange, pasted, makePosition (0.0, pastedInBeats), fallbackValue,
                                      core::TimeDuration(), false, false);
        return true;
    }
} // namespace ostrel::engine
