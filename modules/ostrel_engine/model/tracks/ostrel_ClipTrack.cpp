#include "ostrel_ClipTrack.h"

#include <algorithm>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier groupID ("groupID"), start ("start"), length ("length");
        } // namespace IDs
    }     // namespace

    //==============================================================================
    /** The groups of the track's clips, following the clips' "groupID"s and the clip elements
        that come and go. A group being dragged is left as it is. */
    class ClipTrack::CollectionClipList : public juce::ValueTree::Listener
    {
    public:
        CollectionClipList (ClipTrack& t, juce::ValueTree& v)
            : track (t)
            , state (v)
        {
            state.addListener (this);
        }

        ~CollectionClipList() override
        {
            state.removeListener (this);
        }

        /** The group of the identifier, made when there is none. */
        CollectionClip* findOrMakeGroup (EditItemID id)
        {
            for (auto* group : collectionClips)
                if (group->groupID == id)
                    return group;

            auto* group = collectionClips.add (new CollectionClip (track));
            group->groupID = id;
            track.trackItemsDirty = true;
            return group;
        }

        void joinGroup (Clip& clip)
        {
            auto* group = findOrMakeGroup (clip.getGroupID());

            if (! group->dragging)
                group->addClip (&clip);

            group->updatePosition();
            track.trackItemsDirty = true;
        }

        ClipTrack& track;
        juce::ValueTree& state;
        juce::ReferenceCountedArray<CollectionClip> collectionClips;

    private:
        Clip* findClip (const juce::ValueTree& v) const
        {
            return track.findClipForID (EditItemID::fromID (v));
        }

        /** Takes a clip out of the groups, in order, up to the first group it leaves empty. */
        template <typename Predicate>
        void takeOutOfGroups (Predicate holdsClip)
        {
            for (int i = 0; i < collectionClips.size(); ++i)
            {
                CollectionClip::Ptr group = collectionClips.getUnchecked (i);
                auto* clip = holdsClip (*group);

                if (clip == nullptr)
                    continue;

                group->removeClip (clip);

                if (group->getNumClips() > 0)
                {
                    group->updatePosition();
                    track.trackItemsDirty = true;
                    continue;
                }

                collectionClips.remove (i);
                track.trackItemsDirty = true;
                break;
            }
        }

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property) override
        {
            if (property == IDs::groupID)
            {
                auto* clip = findClip (v);

                if (clip == nullptr)
                    return;

                takeOutOfGroups ([clip] (CollectionClip& group)
                                 { return group.containsClip (clip) ? clip : nullptr; });

                // A clip that joins a group is no longer selected on its own: its group is.
                if (clip->isGrouped())
                {
                    joinGroup (*clip);
                    SelectionManager::deselectEverywhere (clip);
                }
            }
            else if (property == IDs::start || property == IDs::length)
            {
                auto* clip = findClip (v);

                if (clip == nullptr || ! clip->isGrouped())
                    return;

                for (auto* group : collectionClips)
                {
                    if (group->groupID == clip->getGroupID())
                    {
                        group->updatePosition();
                        track.trackItemsDirty = true;
                        break;
                    }
                }
            }
        }

        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override
        {
            if (! Clip::isClipState (child))
                return;

            if (auto* clip = findClip (child); clip != nullptr && clip->isGrouped())
                joinGroup (*clip);
        }

        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) override
        {
            if (! Clip::isClipState (child))
                return;

            const auto id = EditItemID::fromID (child);

            takeOutOfGroups ([id] (CollectionClip& group) -> Clip*
                             {
                                 if (group.dragging)
                                     return nullptr;

                                 for (auto* c : group.getClips())
                                     if (c->itemID == id)
                                         return c;

                                 return nullptr; });
        }

        JUCE_DECLARE_NON_COPYABLE (CollectionClipList)
    };

    //==============================================================================
    ClipTrack::ClipTrack (Edit& e, const juce::ValueTree& v, bool hasModifierList)
        : Track (e, v, hasModifierList)
    {
        collectionClipList = std::make_unique<CollectionClipList> (*this, state);
    }

    ClipTrack::~ClipTrack()
    {
        trackItems.clear();
        collectionClipList.reset();
        deleteClipList();
    }

    void ClipTrack::initialise()
    {
        initialiseClipList (edit, state);
        Track::initialise();
    }

    void ClipTrack::flushPluginStates()
    {
        for (auto* p : getAllPlugins())
            p->flushPluginStateToValueTree();

        for (auto* c : getClips())
            c->flushStateToValueTree();
    }

    Clip* ClipTrack::findClipForID (EditItemID id) const
    {
        for (auto* c : getClips())
            if (c->itemID == id)
                return c;

        // The clips of an audio track's launcher slots are searched here once tracks have slots.
        return nullptr;
    }

    //==============================================================================
    void ClipTrack::refreshTrackItemsIfNeeded() const
    {
        if (! trackItemsDirty)
            return;

        trackItemsDirty = false;
        trackItems.clearQuick();

        for (auto* c : getClips())
            trackItems.add (c);

        for (auto* group : collectionClipList->collectionClips)
            trackItems.add (group);

        std::stable_sort (trackItems.begin(), trackItems.end(), [] (TrackItem* a, TrackItem* b)
                          { return a->getPosition().getStart() < b->getPosition().getStart(); });
    }

    int ClipTrack::getNumTrackItems() const
    {
        refreshTrackItemsIfNeeded();
        return trackItems.size();
    }

    TrackItem* ClipTrack::getTrackItem (int index) const
    {
        refreshTrackItemsIfNeeded();
        return trackItems[index];
    }

    int ClipTrack::indexOfTrackItem (TrackItem* item) const
    {
        refreshTrackItemsIfNeeded();
        return trackItems.indexOf (item);
    }

    int ClipTrack::getIndexOfNextTrackItemAt (core::TimePosition time)
    {
        refreshTrackItemsIfNeeded();

        for (int i = trackItems.size(); --i >= 0;)
        {
            const auto pos = trackItems.getUnchecked (i)->getPosition();

            if (pos.getStart() < time)
                return time < pos.getEnd() ? i : i + 1;
        }

        return 0;
    }

    TrackItem* ClipTrack::getNextTrackItemAt (core::TimePosition time)
    {
        const auto index = getIndexOfNextTrackItemAt (time);
        return index < trackItems.size() ? trackItems[index] : nullptr;
    }

    //==============================================================================
    void ClipTrack::insertSpaceIntoTrack (core::TimePosition time, core::TimeDuration amount)
    {
        CRASH_TRACER;

        Track::insertSpaceIntoTrack (time, amount);

        const auto clips = getClips();
        juce::ReferenceCountedArray<Clip> toMove;

        for (int i = clips.size(); --i >= 0;)
        {
            auto* clip = clips.getUnchecked (i);
            const auto pos = clip->getPosition();
            const auto midpoint = (pos.getStart().inSeconds() + pos.getEnd().inSeconds()) / 2.0;

            if (time.inSeconds() > midpoint)
                break;

            toMove.insert (0, clip);
        }

        for (auto* clip : toMove)
        {
            const auto pos = clip->getPosition();
            const auto newStart = juce::jlimit (0.0, Clip::maximumStartTime, pos.getStart().inSeconds() + amount.inSeconds());
            const auto start = core::TimePosition::fromSeconds (newStart);

            clip->setPosition ({ core::TimeRange::between (start, start + pos.getLength()), pos.offset });
        }
    }

    bool ClipTrack::containsPlugin (const Plugin* p) const
    {
        if (p == nullptr)
            return false;

        if (Track::containsPlugin (p))
            return true;

        for (auto* c : getClips())
            if (auto* list = c->getPluginList(); list != nullptr && list->indexOf (p) >= 0)
                return true;

        return false;
    }

    Plugin::Array ClipTrack::getAllPlugins() const
    {
        auto plugins = Track::getAllPlugins();

        for (auto* c : getClips())
        {
            plugins.addArray (c->getAllPlugins());

            // Container clips are the clips that hold clips.
            if (auto* container = dynamic_cast<ClipOwner*> (c))
                for (auto* inner : container->getClips())
                    plugins.addArray (inner->getAllPlugins());
        }

        return plugins;
    }

    void ClipTrack::notifyPluginMirrors (Plugin& changedPlugin)
    {
        for (auto* p : pluginList.getPlugins())
            p->followMirroredPlugin (changedPlugin);

        for (auto* c : getClips())
            c->sendMirrorUpdateToAllPlugins (changedPlugin);
    }

    //==============================================================================
    void ClipTrack::onClipCreated (Clip& clip)
    {
        if (clip.isGrouped())
            collectionClipList->joinGroup (clip);

        trackItemsDirty = true;
    }

    void ClipTrack::onClipListChanged()
    {
        changed();
        setFrozen (false, FreezeKind::group);
        trackItemsDirty = true;
    }

    void ClipTrack::onClipOrderChanged()
    {
        onClipListChanged();
    }

    void ClipTrack::onClipMoved()
    {
        trackItemsDirty = true;
    }

    //==============================================================================
    bool ClipTrack::addClip (const juce::ReferenceCountedObjectPtr<Clip>& clip)
    {
        CRASH_TRACER;

        if (clip == nullptr)
            return false;

        if (getClips().size() >= edit.engine.getEngineBehaviour().getEditLimits().maxClipsInTrack)
        {
            edit.engine.getUIBehaviour().showInfoMessage (TRANS ("Can't add any more clips to this track!"));
            return false;
        }

        auto* um = &edit.getUndoManager();
        auto clipState = clip->state;

        if (auto oldParent = clipState.getParent(); oldParent.isValid())
            oldParent.removeChild (clipState, um);

        state.appendChild (clipState, um);
        changed();
        return true;
    }

    namespace
    {
        /** Makes the clip the selection of the manager, when there are both. */
        void selectOnly (Clip* clip, SelectionManager* sm)
        {
            // Scrolling the views to the selection is theirs to do once they follow the manager.
            if (clip != nullptr && sm != nullptr)
                sm->select (clip, false);
        }
    } // namespace

    Clip* ClipTrack::insertNewClip (TrackItem::Type type, const juce::String& name, ClipPosition position, SelectionManager* sm)
    {
        CRASH_TRACER;

        auto* clip = engine::insertClipWithState (*this, {}, name, type, position, DeleteExistingClips::no);
        selectOnly (clip, sm);
        return clip;
    }

    Clip* ClipTrack::insertNewClipWithDefaultName (TrackItem::Type type, core::TimeRange range, SelectionManager* sm)
    {
        return insertNewClip (type, TrackItem::getSuggestedNameForNewItem (type), { range, {} }, sm);
    }

    juce::ReferenceCountedObjectPtr<MidiClip> ClipTrack::insertMidiClip (core::TimeRange range, SelectionManager* sm)
    {
        auto clip = engine::insertMidiClip (*this, TRANS ("New MIDI Clip"), range);
        selectOnly (clip.get(), sm);
        return clip;
    }

    Clip* ClipTrack::insertClipWithState (juce::ValueTree clipState)
    {
        return engine::insertClipWithState (*this, clipState);
    }

    void ClipTrack::deleteClipRegion (const juce::ReferenceCountedObjectPtr<Clip>& clip, core::TimeRange range, SelectionManager* sm)
    {
        if (clip == nullptr)
            return;

        for (auto* c : deleteRegion (*clip, range))
            if (sm != nullptr)
                sm->select (c, true);
    }

    void ClipTrack::addCollectionClip (CollectionClip* group)
    {
        if (group == nullptr)
            return;

        auto& groups = collectionClipList->collectionClips;

        if (group->getNumClips() > 0)
        {
            auto* firstClip = group->getClips().getFirst().get();

            for (int i = groups.size(); --i >= 0;)
                if (groups.getUnchecked (i)->containsClip (firstClip))
                    groups.remove (i);
        }

        groups.add (group);
        trackItemsDirty = true;
    }

    CollectionClip* ClipTrack::getCollectionClip (int index) const
    {
        return collectionClipList->collectionClips[index].get();
    }

    int ClipTrack::getNumCollectionClips() const
    {
        return collectionClipList->collectionClips.size();
    }

    CollectionClip* ClipTrack::findCollectionClipHolding (const Clip& clip) const
    {
        for (auto* group : collectionClipList->collectionClips)
            if (group->containsClip (&clip))
                return group;

        return nullptr;
    }

    juce::Array<core::TimePosition> ClipTrack::collectClipTimes()
    {
        juce::Array<core::TimePosition> times;

        for (auto* c : getClips())
            times.addArray (c->getBoundaryAndMarkTimes());

        std::sort (times.begin(), times.end());
        return times;
    }
} // namespace ostrel::engine
