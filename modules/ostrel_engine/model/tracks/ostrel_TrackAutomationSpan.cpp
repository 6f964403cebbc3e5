#include "ostrel_TrackAutomationSpan.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableEditItem.h>
#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_TrackItem.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    namespace
    {
        constexpr double tolerance = 0.0001;

        core::TimePosition at (double seconds) { return core::TimePosition::fromSeconds (seconds); }

        core::TimeRange unionOf (core::TimeRange a, core::TimeRange b)
        {
            return core::TimeRange::between (std::min (a.getStart(), b.getStart()), std::max (a.getEnd(), b.getEnd()));
        }

        /** The shape of the last point at or before the time, 0 when there is none. */
        float shapeAtOrBefore (const AutomationCurve& curve, core::TimePosition time)
        {
            const auto index = curve.indexAtOrBefore (time);
            return index >= 0 ? curve.getPointCurve (index) : 0.0f;
        }

        void cutSpan (const TrackAutomationSpan& span, juce::UndoManager* um)
        {
            const auto s = span.range.getStart().inSeconds(), e = span.range.getEnd().inSeconds();
            const auto lo = at (s - tolerance), hi = at (e + tolerance);

            for (auto& entry : span.curveSnapshots)
            {
                auto& param = *entry.parameter;
                auto& curve = param.getAutomationCurve();
                const auto defaultValue = param.getCurrentValue();

                const auto before = curve.getValueAt (lo, defaultValue);
                const auto after = curve.getValueAt (hi, defaultValue);
                const auto shape = shapeAtOrBefore (curve, hi);

                curve.removePointsInRange (core::TimeRange::between (lo, hi), um);

                curve.addPoint (at (s), before, 0.0f, um);

                if (std::abs (before - after) >= tolerance)
                {
                    if (after < before)
                        curve.addPoint (at (s), after, 0.0f, um);
                    else
                        curve.addPoint (at (e), before, 0.0f, um);
                }

                curve.addPoint (at (e), after, shape, um);
                curve.removeRedundantPoints (core::TimeRange::between (lo, hi), um);
            }
        }

        void pasteSpan (const TrackAutomationSpan& span, core::TimeDuration offset, juce::UndoManager* um)
        {
            const auto s = span.range.getStart().inSeconds(), e = span.range.getEnd().inSeconds();
            const auto ns = s + offset.inSeconds(), ne = e + offset.inSeconds();
            const bool sameTrack = span.sourceTrack == span.destTrack;

            for (auto& entry : span.curveSnapshots)
            {
                auto* destParam = sameTrack ? entry.parameter.get()
                                            : TrackAutomationSpan::findDestinationParameter (*span.destTrack, entry);

                if (destParam == nullptr)
                    continue;

                auto& dest = destParam->getAutomationCurve();
                const auto& source = *entry.curve;
                const auto sourceDefault = entry.parameter->getCurrentValue();
                const auto destDefault = destParam->getCurrentValue();

                const auto startShape = shapeAtOrBefore (source, at (s - tolerance));
                const auto endShape = shapeAtOrBefore (source, at (e + tolerance));

                const auto a1 = source.getValueAt (at (s - tolerance), sourceDefault);
                const auto a2 = source.getValueAt (at (e + tolerance), sourceDefault);
                const auto b1 = dest.getValueAt (at (ns - tolerance), destDefault);
                const auto b2 = dest.getValueAt (at (ne + tolerance), destDefault);

                juce::Array<AutomationCurve::Point> taken;

                for (int i = 0; i < source.getNumPoints(); ++i)
                {
                    const auto t = source.getPointTime (i).inSeconds();

                    if (t >= s - tolerance && t <= e + tolerance)
                        taken.add ({ at (t), source.getPointValue (i), source.getPointCurve (i) });
                }

                dest.removePointsInRange (core::TimeRange::between (at (ns - tolerance), at (ne + tolerance)), um);

                for (auto& p : taken)
                    dest.addPoint (std::get<core::TimePosition> (p.time.position) + offset, p.value, p.curve, um);

                const auto startRange = core::TimeRange::between (at (ns - tolerance), at (ns + tolerance));
                const auto endRange = core::TimeRange::between (at (ne - tolerance), at (ne + tolerance));
                const auto startPoints = dest.getPointsInRange (startRange);
                const auto endPoints = dest.getPointsInRange (endRange);

                dest.removePointsInRange (startRange, um);
                dest.removePointsInRange (endRange, um);

                dest.addPoint (at (ns), b1, startShape, um);
                dest.addPoint (at (ns), a1, startShape, um);

                for (auto& p : startPoints)
                    dest.addPoint (at (ns), p.value, p.curve, um);

                for (auto& p : endPoints)
                    dest.addPoint (at (ne), p.value, p.curve, um);

                dest.addPoint (at (ne), a2, endShape, um);
                dest.addPoint (at (ne), b2, endShape, um);

                dest.removeRedundantPoints (core::TimeRange::between (at (ns - tolerance), at (ne + tolerance)), um);
            }
        }
    } // namespace

    //==============================================================================
    juce::Array<TrackTimeSection> findTrackTimeSections (const juce::Array<TrackItem*>& items)
    {
        juce::Array<TrackTimeSection> sections;

        for (auto* item : items)
        {
            if (item == nullptr)
                continue;

            auto* track = item->getTrack();
            const auto range = item->getPosition().time;
            bool joined = false;

            for (auto& section : sections)
            {
                if (section.track == track && range.getEnd().inSeconds() > section.range.getStart().inSeconds() - tolerance && section.range.getEnd().inSeconds() + tolerance > range.getStart().inSeconds())
                {
                    section.range = unionOf (section.range, range);
                    joined = true;
                    break;
                }
            }

            if (! joined && track != nullptr)
                sections.add ({ track, range });
        }

        return sections;
    }

    //==============================================================================
    bool TrackAutomationSpan::absorb (const TrackAutomationSpan& other)
    {
        if (sourceTrack != other.sourceTrack || destTrack != other.destTrack)
            return false;

        if (! (other.range.getStart().inSeconds() < range.getEnd().inSeconds() + tolerance && range.getStart().inSeconds() - tolerance < other.range.getEnd().inSeconds()))
            return false;

        range = unionOf (range, other.range);

        for (auto& entry : other.curveSnapshots)
        {
            bool present = false;

            for (auto& mine : curveSnapshots)
                present = present || mine.parameter == entry.parameter;

            if (! present)
                curveSnapshots.add (entry);
        }

        return true;
    }

    AutomatableParameter* TrackAutomationSpan::findDestinationParameter (Track& destination, const CurveSnapshot& entry)
    {
        if (entry.parameter == nullptr)
            return nullptr;

        auto* plugin = entry.parameter->owningPlugin;

        if (plugin == nullptr)
            return nullptr;

        const auto index = plugin->getAutomatableParameters().indexOf (entry.parameter.get());

        if (index < 0)
            return nullptr;

        for (auto* candidate : destination.getAllPlugins())
        {
            if (candidate->getName() != plugin->getName())
                continue;

            const auto params = candidate->getAutomatableParameters();

            if (params.size() > index && params.getUnchecked (index) != nullptr)
                return params.getUnchecked (index);
        }

        return nullptr;
    }

    AutomationCurve* TrackAutomationSpan::findDestinationCurve (Track& destination, const CurveSnapshot& entry)
    {
        if (auto* param = findDestinationParameter (destination, entry))
            return &param->getAutomationCurve();

        return nullptr;
    }

    juce::Array<TrackAutomationSpan> mergeAutomationSpans (const juce::Array<TrackAutomationSpan>& spans)
    {
        juce::Array<TrackAutomationSpan> merged;

        for (auto& span : spans)
        {
            bool taken = false;

            for (auto& existing : merged)
            {
                if (existing.absorb (span))
                {
                    taken = true;
                    break;
                }
            }

            if (! taken)
                merged.add (span);
        }

        return merged;
    }

    void moveTrackAutomation (const juce::Array<TrackAutomationSpan>& spans, core::TimeDuration offset, bool copy)
    {
        if (spans.isEmpty())
            return;

        auto merged = mergeAutomationSpans (spans);

        // Snapshots of every curve with points, all taken before anything changes.
        for (auto& span : merged)
        {
            if (span.sourceTrack == nullptr || span.destTrack == nullptr)
                continue;

            for (auto* item : span.sourceTrack->getAllAutomatableEditItems())
            {
                for (auto* param : item->getAutomatableParameters())
                {
                    auto& live = param->getAutomationCurve();

                    if (live.getNumPoints() == 0)
                        continue;

                    bool present = false;

                    for (auto& mine : span.curveSnapshots)
                        present = present || mine.parameter.get() == param;

                    if (present)
                        continue;

                    auto snapshot = std::make_shared<AutomationCurve> (live.edit, juce::ValueTree(), live.getState().createCopy());
                    span.curveSnapshots.add ({ param, std::move (snapshot) });
                }
            }
        }

        for (auto& span : merged)
        {
            if (span.sourceTrack == nullptr || span.destTrack == nullptr)
                continue;

            auto* um = &span.sourceTrack->edit.getUndoManager();

            if (! copy)
                cutSpan (span, um);
        }

        for (auto& span : merged)
            if (span.sourceTrack != nullptr && span.destTrack != nullptr)
                pasteSpan (span, offset, &span.sourceTrack->edit.getUndoManager());

        // A destination shows the parameter of the same full name as its source track did.
        juce::Array<Track*> sourcesSeen;

        for (auto& span : merged)
        {
            if (span.sourceTrack == nullptr || span.destTrack == nullptr || span.sourceTrack == span.destTrack)
                continue;

            if (sourcesSeen.contains (span.sourceTrack.get()))
                continue;

            sourcesSeen.add (span.sourceTrack.get());

            if (auto* shown = span.sourceTrack->getShownAutomationParameter())
            {
                const auto name = shown->getOwnerQualifiedName();

                for (auto* p : span.destTrack->getAllAutomatableParams())
                {
                    if (p->getOwnerQualifiedName() == name)
                    {
                        span.destTrack->setShownAutomationParameter (p);
                        break;
                    }
                }
            }
        }
    }
} // namespace ostrel::engine
