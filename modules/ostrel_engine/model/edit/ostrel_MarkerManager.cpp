#include "ostrel_MarkerManager.h"

#include <algorithm>
#include <set>
#include <ostrel_engine/model/clips/ostrel_MarkerClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSetting.h>
#include <ostrel_engine/model/edit/ostrel_TimeSigSetting.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier markerTrackType ("MARKERTRACK");

        /** How far apart a marker's start and a time must lie for the marker to count as
            before or after it. */
        constexpr double markerTolerance = 0.001;
    } // namespace

    MarkerManager::MarkerManager (Edit& e, const juce::ValueTree& v)
        : edit (e)
        , state (v)
    {
        state.addListener (this);
    }

    MarkerManager::~MarkerManager()
    {
        state.removeListener (this);
    }

    //==============================================================================
    juce::ReferenceCountedArray<MarkerClip> MarkerManager::getMarkers() const
    {
        juce::ReferenceCountedArray<MarkerClip> markers;

        if (auto* track = edit.getMarkerTrack())
            for (auto* clip : track->getClips())
                if (auto* marker = dynamic_cast<MarkerClip*> (clip))
                    markers.add (marker);

        std::stable_sort (markers.begin(), markers.end(), [] (const MarkerClip* a, const MarkerClip* b)
                          { return a->getPosition().getStart() < b->getPosition().getStart(); });

        return markers;
    }

    int MarkerManager::getNextUniqueID (int start) const
    {
        std::set<int> used;

        for (auto* marker : getMarkers())
            used.insert (marker->getMarkerID());

        while (used.count (start) > 0)
            ++start;

        return start;
    }

    void MarkerManager::resolveDuplicateNumbers (MarkerClip& clip, bool changeOthers)
    {
        for (auto* other : getMarkers())
        {
            if (other == &clip || other->getMarkerID() != clip.getMarkerID())
                continue;

            if (changeOthers)
                other->setMarkerID (getNextUniqueID (other->getMarkerID()));
            else
                clip.setMarkerID (getNextUniqueID (clip.getMarkerID()));
        }
    }

    MarkerClip* MarkerManager::findMarkerWithID (int number) const
    {
        for (auto* marker : getMarkers())
            if (marker->getMarkerID() == number)
                return marker;

        return nullptr;
    }

    MarkerClip* MarkerManager::getNextMarker (core::TimePosition t) const
    {
        MarkerClip* next = nullptr;

        for (auto* marker : getMarkers())
        {
            const auto start = marker->getPosition().getStart().inSeconds();

            if (start > t.inSeconds() + markerTolerance
                && (next == nullptr || start < next->getPosition().getStart().inSeconds()))
                next = marker;
        }

        return next;
    }

    MarkerClip* MarkerManager::getPrevMarker (core::TimePosition t) const
    {
        MarkerClip* previous = nullptr;

        for (auto* marker : getMarkers())
        {
            const auto start = marker->getPosition().getStart().inSeconds();

            if (start < t.inSeconds() - markerTolerance
                && (previous == nullptr || start > previous->getPosition().getStart().inSeconds()))
                previous = marker;
        }

        return previous;
    }

    juce::ReferenceCountedObjectPtr<MarkerClip> MarkerManager::createMarker (int number, core::TimePosition start, core::TimeDuration length,
                                                                            int syncType, SelectionManager* selectionManager)
    {
        if (length == core::TimeDuration())
        {
            auto& tempo = edit.tempoSequence.getTempoAt (start);
            auto& timeSig = tempo.getTimeSigHere();
            length = core::TimeDuration::fromSeconds (240.0 / (timeSig.denominator.get() * tempo.bpm.get()) * timeSig.numerator.get());
        }

        auto* track = edit.getMarkerTrack();

        if (track == nullptr)
            return {};

        const ClipPosition position { core::TimeRange::between (start, start + length), {} };
        auto* marker = dynamic_cast<MarkerClip*> (track->insertNewClip (TrackItem::Type::marker, TRANS ("New Marker"), position, selectionManager));

        if (marker == nullptr)
            return {};

        marker->setSyncType (static_cast<Clip::SyncType> (syncType));
        marker->setStart (start, true, true);

        if (length > core::TimeDuration())
            marker->setLength (length);

        if (number >= 0)
            marker->setMarkerID (number);

        return marker;
    }

    int MarkerManager::getNewMarkerSyncType() const
    {
        const int setting = edit.engine.getPropertyStorage().getProperty (SettingID::newMarker, 0);

        if (setting == 0)
            return Clip::syncBarsBeats;

        if (setting == 2)
            return edit.timecodeFormat.get().isBarsBeats() ? Clip::syncBarsBeats : Clip::syncAbsolute;

        return Clip::syncAbsolute;
    }

    //==============================================================================
    void MarkerManager::treeChanged (const juce::ValueTree& v)
    {
        // The marker track itself and its clips; changes deeper down are not the markers' own.
        if (v == state || v.getParent().hasType (markerTrackType))
            sendChangeMessage();
    }

    void MarkerManager::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&) { treeChanged (v); }
    void MarkerManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) { treeChanged (parent); }
    void MarkerManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) { treeChanged (parent); }
    void MarkerManager::valueTreeParentChanged (juce::ValueTree& v) { treeChanged (v); }
} // namespace ostrel::engine
