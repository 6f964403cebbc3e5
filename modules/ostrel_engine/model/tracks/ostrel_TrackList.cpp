#include "ostrel_TrackList.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier TRACK ("TRACK"), FOLDERTRACK ("FOLDERTRACK"), AUTOMATIONTRACK ("AUTOMATIONTRACK"),
                MARKERTRACK ("MARKERTRACK"), TEMPOTRACK ("TEMPOTRACK"), CHORDTRACK ("CHORDTRACK"),
                ARRANGERTRACK ("ARRANGERTRACK"), MASTERTRACK ("MASTERTRACK");
        }

        bool isOrdinaryTrackType (const juce::Identifier& type)
        {
            return type == IDs::TRACK || type == IDs::FOLDERTRACK || type == IDs::AUTOMATIONTRACK;
        }

        bool isFixedTrackType (const juce::Identifier& type)
        {
            return type == IDs::MARKERTRACK || type == IDs::TEMPOTRACK || type == IDs::CHORDTRACK || type == IDs::ARRANGERTRACK || type == IDs::MASTERTRACK;
        }

        struct TrackTypeComparator
        {
            static int compareElements (const juce::ValueTree& a, const juce::ValueTree& b)
            {
                return TrackList::getTrackTypeOrder (a) - TrackList::getTrackTypeOrder (b);
            }
        };
    } // namespace

    TrackList::TrackList (Edit& e, const juce::ValueTree& parentTree)
        : ValueTreeObjectList<Track> (parentTree)
        , edit (e)
    {
    }

    TrackList::~TrackList()
    {
        cancelPendingUpdate();
        freeObjects();
    }

    //==============================================================================
    bool TrackList::isTrack (const juce::Identifier& type)
    {
        return isOrdinaryTrackType (type) || isFixedTrackType (type);
    }

    bool TrackList::isTrack (const juce::ValueTree& v)
    {
        return v.isValid() && isTrack (v.getType());
    }

    bool TrackList::isFixedTrackState (const juce::ValueTree& v)
    {
        if (! v.isValid())
            return false;

        const auto type = v.getType();

        if (isFixedTrackType (type))
            return true;

        return type == IDs::AUTOMATIONTRACK && v.getParent().hasType (IDs::MASTERTRACK);
    }

    bool TrackList::hasAnyTracks (const juce::ValueTree& v)
    {
        for (int i = v.getNumChildren(); --i >= 0;)
            if (isOrdinaryTrackType (v.getChild (i).getType()))
                return true;

        return false;
    }

    int TrackList::countTrackStates (const juce::ValueTree& v)
    {
        int count = 0;

        for (const auto& child : v)
            if (isTrack (child))
                count += 1 + countTrackStates (child);

        return count;
    }

    int TrackList::getTrackTypeOrder (const juce::ValueTree& v)
    {
        const auto type = v.getType();

        if (isOrdinaryTrackType (type))
            return 6;

        if (type == IDs::MASTERTRACK)
            return 5;

        if (type == IDs::TEMPOTRACK)
            return 4;

        if (type == IDs::MARKERTRACK)
            return 3;

        if (type == IDs::CHORDTRACK)
            return 2;

        if (type == IDs::ARRANGERTRACK)
            return 1;

        return 0;
    }

    void TrackList::sortTracksByType (juce::ValueTree& editState, juce::UndoManager* um)
    {
        TrackTypeComparator comparator;
        editState.sort (comparator, um, true);
    }

    //==============================================================================
    bool TrackList::forEachTrackRecursive (const std::function<bool (Track&)>& visit) const
    {
        for (auto* t : objects)
        {
            if (! visit (*t))
                return false;

            if (auto* sub = t->getSubTrackList())
                if (! sub->forEachTrackRecursive (visit))
                    return false;
        }

        return true;
    }

    void TrackList::forEachTopLevelTrack (const std::function<bool (Track&)>& visit) const
    {
        for (auto* t : objects)
            if (! visit (*t))
                return;
    }

    //==============================================================================
    bool TrackList::isSuitableType (const juce::ValueTree& v) const
    {
        return isTrack (v);
    }

    Track* TrackList::createNewObject (const juce::ValueTree& v)
    {
        Track::Ptr track;

        if (loadingFlag && edit.isLoading())
        {
            track = edit.loadTrack (v);
        }
        else
        {
            const auto id = EditItemID::fromID (v);
            auto found = id.isValid() ? edit.trackCache.find (id) : edit.trackCache.end();

            // Only the very element of a live track is taken over; another element that carries
            // the same identifier (a copy) gets an identifier of its own when its track is made.
            if (found != edit.trackCache.end() && found->second->state == v)
                track = found->second;
            else
                track = edit.loadTrack (v);
        }

        if (track == nullptr)
            return nullptr;

        track->incReferenceCount();
        edit.updateTrackStatusesAsync();
        return track.get();
    }

    void TrackList::deleteObject (Track* t)
    {
        jassert (t != nullptr);
        edit.updateTrackStatusesAsync();
        t->decReferenceCount();
    }

    void TrackList::newObjectAdded (Track* t)
    {
        if (edit.isLoading())
            return;

        const auto position = edit.getTransport().getPosition();

        for (auto* param : t->getAllAutomatableParams())
        {
            param->updateFromSources (position);

            if (param->isAutomationActive())
                param->followCurveAt (position);
        }

        triggerAsyncUpdate();

        t->updateShownAutomationParameter();

        for (auto* sub : t->getAllSubTracks (true))
            sub->updateShownAutomationParameter();
    }

    void TrackList::objectOrderChanged()
    {
        edit.updateTrackStatusesAsync();
    }

    void TrackList::handleAsyncUpdate()
    {
        if (edit.isLoading())
            return;

        sortTracksByType (edit.state, &edit.getUndoManager());
    }
} // namespace ostrel::engine
