#include "ostrel_WarpTimeManager.h"

#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManagerRegistry.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier warpTimeType ("WARPTIME"), warpMarkersType ("WARPMARKERS"), warpMarkerType ("WARPMARKER");
        const juce::Identifier sourceTimeProperty ("sourceTime"), warpTimeProperty ("warpTime"),
            warpEndMarkerTimeProperty ("warpEndMarkerTime");
    } // namespace

    //==============================================================================
    WarpMarker::WarpMarker (double source, double warp)
        : sourceTime (source)
        , warpTime (warp)
    {
    }

    WarpMarker::WarpMarker (const juce::ValueTree& v)
        : state (v)
        , sourceTime (v.getProperty (sourceTimeProperty))
        , warpTime (v.getProperty (warpTimeProperty))
    {
    }

    void WarpMarker::updateFrom (const juce::Identifier& property)
    {
        if (property == sourceTimeProperty)
            sourceTime = state.getProperty (sourceTimeProperty);
        else if (property == warpTimeProperty)
            warpTime = state.getProperty (warpTimeProperty);
    }

    //==============================================================================
    class WarpTimeManager::WarpMarkerList : public ValueTreeObjectList<WarpMarker>
    {
    public:
        explicit WarpMarkerList (const juce::ValueTree& markersTree)
            : ValueTreeObjectList<WarpMarker> (markersTree)
        {
            rebuildObjects();
        }

        ~WarpMarkerList() override
        {
            freeObjects();
        }

        bool isSuitableType (const juce::ValueTree& v) const override { return v.hasType (warpMarkerType); }
        WarpMarker* createNewObject (const juce::ValueTree& v) override { return new WarpMarker (v); }
        void deleteObject (WarpMarker* m) override { delete m; }
        void newObjectAdded (WarpMarker*) override {}
        void objectRemoved (WarpMarker*) override {}
        void objectOrderChanged() override {}

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property) override
        {
            // The marker is found by its own tree rather than by the child's index, so that
            // another kind of child of the markers tree can't make a wrong marker re-read.
            if (v.hasType (warpMarkerType))
                if (auto index = indexOf (v); index >= 0)
                    objects.getUnchecked (index)->updateFrom (property);
        }
    };

    //==============================================================================
    WarpTimeManager::WarpTimeManager (AudioClipBase& owner)
        : edit (owner.edit)
        , clip (&owner)
        , endMarkerEnabled (true)
    {
        auto* um = &edit.getUndoManager();
        state = owner.state.getOrCreateChildWithName (warpTimeType, um);
        markers = std::make_unique<WarpMarkerList> (state.getOrCreateChildWithName (warpMarkersType, um));

        if (markers->objects.isEmpty())
        {
            const auto length = getSourceFile().getLength();
            insertMarker (WarpMarker (0.0, 0.0));
            insertMarker (WarpMarker (length, length));
            setWarpEndMarkerTime (length);
        }

        auto& registry = edit.engine.getWarpTimeManagerRegistry();
        const juce::ScopedLock sl (registry.lock);
        registry.warpTimeManagers.addIfNotAlreadyThere (this);
    }

    WarpTimeManager::~WarpTimeManager()
    {
        {
            auto& registry = edit.engine.getWarpTimeManagerRegistry();
            const juce::ScopedLock sl (registry.lock);
            registry.warpTimeManagers.removeAllInstancesOf (this);
        }

        markers.reset();
    }

    const juce::Array<WarpMarker*>& WarpTimeManager::getMarkers() const
    {
        return markers->objects;
    }

    AudioFile WarpTimeManager::getSourceFile() const
    {
        return AudioFile (edit.engine, clip->getOriginalFile());
    }

    int WarpTimeManager::insertMarker (WarpMarker marker)
    {
        int index = 0;

        for (auto* m : markers->objects)
            if (m->warpTime < marker.warpTime)
                ++index;

        juce::ValueTree v (warpMarkerType);
        v.setProperty (sourceTimeProperty, marker.sourceTime, nullptr);
        v.setProperty (warpTimeProperty, marker.warpTime, nullptr);

        // The index counts markers; other children of the tree are stepped over.
        auto& parent = markers->parent;
        int childIndex = index < markers->objects.size() ? parent.indexOf (markers->objects.getUnchecked (index)->state) : -1;
        parent.addChild (v, childIndex, &edit.getUndoManager());
        return index;
    }

    void WarpTimeManager::setWarpEndMarkerTime (double seconds)
    {
        if (seconds > 0.0)
            state.setProperty (warpEndMarkerTimeProperty, seconds, &edit.getUndoManager());
    }

    double WarpTimeManager::getWarpEndMarkerTime() const
    {
        if (endMarkerEnabled)
            return state.getProperty (warpEndMarkerTimeProperty, 0.0);

        return getSourceFile().getLength();
    }

    double WarpTimeManager::getSourceLength() const
    {
        return clip != nullptr ? clip->getSourceLength() : getSourceFile().getLength();
    }

    double WarpTimeManager::warpTime (double t) const
    {
        const auto& list = markers->objects;

        if (list.isEmpty())
            return t;

        WarpMarker a (0.0, 0.0), b (0.0, 0.0);

        if (t <= list.getFirst()->warpTime)
        {
            b = *list.getFirst();
        }
        else if (t > list.getLast()->warpTime)
        {
            const auto length = getSourceLength();
            a = *list.getLast();
            b = WarpMarker (length, length);
        }
        else
        {
            for (int i = 1; i < list.size(); ++i)
            {
                if (list.getUnchecked (i)->warpTime >= t)
                {
                    a = *list.getUnchecked (i - 1);
                    b = *list.getUnchecked (i);
                    break;
                }
            }
        }

        if (b.warpTime == a.warpTime)
            return 0.0;

        return a.sourceTime + (t - a.warpTime) / (b.warpTime - a.warpTime) * (b.sourceTime - a.sourceTime);
    }

    juce::Array<core::TimeRange> WarpTimeManager::splitRangeAtMarkers (core::TimeRange range) const
    {
        const auto& list = markers->objects;

        if (list.isEmpty())
            return { range };

        const double originalStart = range.getStart().inSeconds();
        double start = originalStart, end = range.getEnd().inSeconds();
        const double lastWarpTime = list.getLast()->warpTime;

        if (end > lastWarpTime)
        {
            end = lastWarpTime;
            start = juce::jmin (start, lastWarpTime);
        }

        juce::Array<double> boundaries;

        for (auto* m : list)
            boundaries.add (m->warpTime);

        boundaries.add (lastWarpTime);

        juce::Array<core::TimeRange> result;
        double previous = originalStart;

        for (auto boundary : boundaries)
        {
            const double segmentEnd = juce::jmax (previous, boundary);
            const double pieceStart = juce::jmax (previous, start);
            const double pieceEnd = juce::jmax (pieceStart, juce::jmin (segmentEnd, end));

            if (pieceEnd > pieceStart)
                result.add (core::TimeRange::between (core::TimePosition::fromSeconds (pieceStart),
                                                      core::TimePosition::fromSeconds (pieceEnd)));

            previous = segmentEnd;
        }

        return result;
    }
} // namespace ostrel::engine
