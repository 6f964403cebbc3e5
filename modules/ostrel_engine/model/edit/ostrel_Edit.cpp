#include "ostrel_Edit.h"

#include <algorithm>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_ArrangerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_AutomationTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackList.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    /** Listens to the whole edit tree; holds the pending refresh of the track statuses. */
    class Edit::TreeWatcher : public juce::ValueTree::Listener
    {
    public:
        TreeWatcher (Edit& e, const juce::ValueTree& v)
            : edit (e)
            , watchedState (v)
        {
            watchedState.addListener (this);
        }

        ~TreeWatcher() override
        {
            watchedState.removeListener (this);
        }

        /** A one-shot refresh of the track statuses that deletes itself from the watcher. */
        class TrackStatusUpdater : public juce::AsyncUpdater
        {
        public:
            explicit TrackStatusUpdater (TreeWatcher& w)
                : watcher (w)
            {
            }

            ~TrackStatusUpdater() override { cancelPendingUpdate(); }

            void handleAsyncUpdate() override
            {
                if (! watcher.edit.isLoading())
                    watcher.edit.updateTrackStatuses();

                watcher.trackStatusUpdater.reset(); // deletes this: nothing of it is touched afterwards
            }

        private:
            TreeWatcher& watcher;
        };

        Edit& edit;
        juce::ValueTree watchedState;
        std::unique_ptr<TrackStatusUpdater> trackStatusUpdater;

    private:
        JUCE_DECLARE_NON_COPYABLE (TreeWatcher)
    };

    //==============================================================================
    Edit::Edit (Options options)
        : engine (options.engine)
        , state (options.state)
        , role (options.role)
        , editProjectItemID (options.projectItemID)
        , loadStatus (options.loadStatus)
    {
        if (loadStatus != nullptr && ! loadStatus->shouldExit)
            loadStatus->totalTracks = TrackList::countTrackStates (state);

        pluginCache = std::make_unique<PluginCache> (*this);

        static const juce::Identifier transportID ("TRANSPORT");
        auto transportState = state.getOrCreateChildWithName (transportID, nullptr);
        transportControl = std::make_unique<TransportControl> (*this, transportState);

        initialise (options);

        if (loadStatus != nullptr && ! loadStatus->shouldExit)
        {
            loadStatus->completed = true;
            loadStatus = nullptr;
        }

        engine.getOpenEditRegistry().add (this);
        fullyConstructed = true;
    }

    void Edit::initialise (const Options&)
    {
        CRASH_TRACER;

        if (loadStatus != nullptr)
            loadStatus->progress = 0.0f;

        treeWatcher = std::make_unique<TreeWatcher> (*this, state);
        isLoadInProgress = true;

        // Tracks: the root lists its other children first, then the fixed tracks, then the
        // ordinary tracks; the top-level list then builds the track objects.
        TrackList::sortTracksByType (state, nullptr);
        trackList = std::make_unique<TrackList> (*this, state);
        trackList->rebuildObjects();
        trackList->loadingFlag = false;
        updateTrackStatuses();

        if (loadStatus != nullptr)
            loadStatus->progress = 1.0f;

        // The edit's objects are built from its state here; the load ends with the flag's clearing.
        isLoadInProgress.store (false, std::memory_order_seq_cst);

        for (auto* t : getAllTracks (*this))
            t->updateShownAutomationParameter();

        undoManager.clearUndoHistory();
    }

    Edit::~Edit()
    {
        notifyListenersOfDeletion();
        engine.getOpenEditRegistry().remove (this);

        treeWatcher.reset();
        trackList.reset();
        transportControl.reset();
        pluginCache.reset();
    }

    juce::String Edit::getSelectableDescription()
    {
        return TRANS ("Edit") + " - \"" + state.getProperty ("name").toString() + "\"";
    }

    //==============================================================================
    EditItemID Edit::createNewItemID()
    {
        return createNewItemID ({});
    }

    EditItemID Edit::createNewItemID (const std::vector<EditItemID>& idsToAvoid)
    {
        if (nextItemID.load() == 0)
        {
            const juce::ScopedLock sl (nextItemIDLock);

            if (nextItemID.load() == 0)
            {
                static const juce::Identifier idProperty ("id"), groupIDProperty ("groupID");
                std::uint64_t largest = 0;

                std::function<void (const juce::ValueTree&)> scan = [&] (const juce::ValueTree& v)
                {
                    for (auto* name : { &idProperty, &groupIDProperty })
                        if (auto* value = v.getPropertyPointer (*name))
                            largest = std::max (largest, EditItemID::fromVar (*value).getRawID());

                    for (const auto& child : v)
                        scan (child);
                };

                scan (state);

                for (auto id : idsToAvoid)
                    largest = std::max (largest, id.getRawID());

                for (auto& entry : trackCache)
                    largest = std::max (largest, entry.first.getRawID());

                nextItemID = largest == 0 ? 1001 : largest + 1;
            }
        }

        for (;;)
        {
            const auto id = EditItemID::fromRawID (nextItemID.fetch_add (1));

            // 0 is the invalid identifier: after an overflowing stored value it is skipped too.
            if (id.isValid() && std::find (idsToAvoid.begin(), idsToAvoid.end(), id) == idsToAvoid.end())
                return id;
        }
    }

    //==============================================================================
    juce::ReferenceCountedObjectPtr<Track> Edit::createTrack (const juce::ValueTree& v)
    {
        CRASH_TRACER;

        Track::Ptr track;
        const auto type = v.getType();

        if (type == juce::StringRef (AudioTrack::xmlTypeName))
            track = new AudioTrack (*this, v);
        else if (type == juce::StringRef (FolderTrack::xmlTypeName))
            track = new FolderTrack (*this, v);
        else if (type == juce::StringRef (AutomationTrack::xmlTypeName))
            track = new AutomationTrack (*this, v);
        else if (type == juce::StringRef (MarkerTrack::xmlTypeName))
            track = new MarkerTrack (*this, v);
        else if (type == juce::StringRef (TempoTrack::xmlTypeName))
            track = new TempoTrack (*this, v);
        else if (type == juce::StringRef (ChordTrack::xmlTypeName))
            track = new ChordTrack (*this, v);
        else if (type == juce::StringRef (ArrangerTrack::xmlTypeName))
            track = new ArrangerTrack (*this, v);
        else if (type == juce::StringRef (MasterTrack::xmlTypeName))
            track = new MasterTrack (*this, v);

        if (track == nullptr)
            return {};

        track->initialise();
        advanceLoadProgress();
        return track;
    }

    void Edit::advanceLoadProgress()
    {
        if (! isLoadInProgress || loadStatus == nullptr)
            return;

        const auto total = loadStatus->totalTracks.load();

        if (total > 0)
        {
            const auto loadedBefore = loadStatus->tracksLoaded++;
            loadStatus->progress = (float) loadedBefore / (float) total;
        }
    }

    juce::ReferenceCountedObjectPtr<Track> Edit::loadTrack (const juce::ValueTree& v)
    {
        auto id = EditItemID::fromID (v);
        const bool renumbered = id.isValid() && trackCache.find (id) != trackCache.end();

        if (renumbered)
        {
            auto element = v;
            createNewItemID().writeID (element, nullptr);
        }

        auto track = createTrack (v);

        if (renumbered && track != nullptr)
            track->sanityCheckName();

        return track;
    }

    void Edit::forEachTrackRecursive (const std::function<bool (Track&)>& visit) const
    {
        if (trackList != nullptr)
            trackList->forEachTrackRecursive (visit);
    }

    void Edit::forEachTrack (const std::function<bool (Track&)>& visit, bool recursive) const
    {
        if (recursive)
            forEachTrackRecursive (visit);
        else if (trackList != nullptr)
            trackList->forEachTopLevelTrack (visit);
    }

    namespace
    {
        template <typename TrackType>
        TrackType* findFirstTrackOfType (const Edit& edit)
        {
            TrackType* found = nullptr;

            edit.forEachTrackRecursive ([&] (Track& t)
                                        {
                                            found = dynamic_cast<TrackType*> (&t);
                                            return found == nullptr; });

            return found;
        }
    } // namespace

    ArrangerTrack* Edit::getArrangerTrack() const { return findFirstTrackOfType<ArrangerTrack> (*this); }
    MarkerTrack* Edit::getMarkerTrack() const { return findFirstTrackOfType<MarkerTrack> (*this); }
    TempoTrack* Edit::getTempoTrack() const { return findFirstTrackOfType<TempoTrack> (*this); }
    ChordTrack* Edit::getChordTrack() const { return findFirstTrackOfType<ChordTrack> (*this); }
    MasterTrack* Edit::getMasterTrack() const { return findFirstTrackOfType<MasterTrack> (*this); }

    void Edit::deleteTrack (Track* track)
    {
        if (track == nullptr || ! containsTrack (*this, *track))
            return;

        CRASH_TRACER;

        auto element = track->state;
        auto parent = element.getParent();

        if (parent.isValid())
            parent.removeChild (element, &undoManager);
    }

    void Edit::updateTrackStatuses()
    {
        CRASH_TRACER;
        sanityCheckTrackNames();
    }

    void Edit::updateTrackStatusesAsync()
    {
        if (treeWatcher == nullptr || isLoading() || treeWatcher->trackStatusUpdater != nullptr)
            return;

        treeWatcher->trackStatusUpdater = std::make_unique<TreeWatcher::TrackStatusUpdater> (*treeWatcher);
        treeWatcher->trackStatusUpdater->triggerAsyncUpdate();
    }

    void Edit::sanityCheckTrackNames()
    {
        forEachTrackRecursive ([] (Track& t)
                               {
                                   t.sanityCheckName();
                                   return true; });
    }

    bool Edit::areAnyTracksSolo() const
    {
        bool anySolo = false;

        forEachTrackRecursive ([&] (Track& t)
                               {
                                   anySolo = t.isSolo (true);
                                   return ! anySolo; });

        return anySolo;
    }

    void Edit::visitAllAutomatableParams (bool includeTrackParams, const std::function<void (AutomatableParameter&)>& visit) const
    {
        // The master track's plugins are the edit's master plugins.
        auto* masterTrack = getMasterTrack();

        if (masterTrack != nullptr)
            for (auto* p : masterTrack->getAllPlugins())
                for (auto* param : p->getAutomatableParameters())
                    visit (*param);

        if (! includeTrackParams)
            return;

        forEachTrackRecursive ([&] (Track& t)
                               {
                                   if (&t != masterTrack)
                                       t.visitAllAutomatableParams (visit);

                                   return true; });
    }

    //==============================================================================
    EditDeleter::EditDeleter() = default;

    EditDeleter::~EditDeleter()
    {
        cancelPendingUpdate();
        deleteAllPending();
    }

    void EditDeleter::deleteEdit (std::unique_ptr<Edit> edit)
    {
        const juce::ScopedLock sl (lock);

        if (edit != nullptr)
        {
            editsToDelete.push_back (std::move (edit));
            triggerAsyncUpdate();
        }
    }

    void EditDeleter::deleteAllPending()
    {
        const juce::ScopedLock sl (lock);

        // The last handed in goes first; an edit handed in while this runs joins the same pass.
        while (! editsToDelete.empty())
        {
            auto edit = std::move (editsToDelete.back());
            editsToDelete.pop_back();
            edit.reset();
        }

        std::vector<std::unique_ptr<Edit>>().swap (editsToDelete);
    }

    void EditDeleter::handleAsyncUpdate()
    {
        deleteAllPending();
    }

    //==============================================================================
    juce::Array<Edit*> OpenEditRegistry::getEdits() const
    {
        const juce::ScopedLock sl (lock);
        return edits;
    }

    void OpenEditRegistry::add (Edit* edit)
    {
        const juce::ScopedLock sl (lock);
        edits.addIfNotAlreadyThere (edit);
    }

    void OpenEditRegistry::remove (Edit* edit)
    {
        const juce::ScopedLock sl (lock);
        edits.removeFirstMatchingValue (edit);
    }
} // namespace ostrel::engine
