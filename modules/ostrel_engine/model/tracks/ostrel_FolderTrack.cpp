#include "ostrel_FolderTrack.h"

#include <algorithm>
#include <optional>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackList.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/plugins/internal/ostrel_TextPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VCAPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier name ("name"), mute ("mute"), solo ("solo"), soloIsolate ("soloIsolate"), PLUGIN ("PLUGIN");
        } // namespace IDs

        /** Clips that start or end closer than this are treated as touching. */
        constexpr double tolerance = 1.0e-6;

        bool isTooShort (core::TimeRange r)
        {
            return r.getLength().inSeconds() <= tolerance;
        }

        /** The range of the clip's group on its clip track when it has one, else its own. */
        core::TimeRange getEffectiveRange (const Clip& clip)
        {
            if (clip.isGrouped())
                if (auto* group = clip.getGroupClip())
                    return group->getPosition().time;

            return clip.getPosition().time;
        }

        /** The union of the ranges, ignoring the too-short ones; the empty range at 0 when none is left. */
        template <typename RangeOfClip>
        core::TimeRange unionOfClips (const CollectionClip& group, bool skipTooShort, RangeOfClip rangeOf)
        {
            std::optional<core::TimeRange> result;

            for (int i = group.getNumClips(); --i >= 0;)
            {
                auto r = rangeOf (*group.getClips().getUnchecked (i));

                if (! r.has_value() || (skipTooShort && isTooShort (*r)))
                    continue;

                result = result.has_value() ? core::TimeRange::between (std::min (result->getStart(), r->getStart()),
                                                                       std::max (result->getEnd(), r->getEnd()))
                                            : *r;
            }

            return result.value_or (core::TimeRange());
        }

        bool isPluginElement (const juce::ValueTree& v)
        {
            return v.hasType (IDs::PLUGIN);
        }
    } // namespace

    //==============================================================================
    FolderTrack::FolderTrack (Edit& e, const juce::ValueTree& v)
        : Track (e, v, true)
    {
        muted.referTo (state, IDs::mute, nullptr, false);
        soloed.referTo (state, IDs::solo, nullptr, false);
        soloIsolated.referTo (state, IDs::soloIsolate, nullptr, false);

        pluginUpdater.setFunction ([this]
                                   { refreshCachedPlugins(); });
    }

    FolderTrack::~FolderTrack()
    {
        notifyListenersOfDeletion();

        // The members then go in reverse order: the updater, the cached plugins, the cached
        // values and last the collection clips.
        pluginUpdater.cancelPendingUpdate();
    }

    //==============================================================================
    juce::String FolderTrack::getName() const
    {
        auto stored = Track::getName();

        if (stored.isNotEmpty())
            return stored;

        return (isSubmixFolder() ? TRANS ("Submix") : TRANS ("Folder")) + " " + juce::String (getFolderTrackNumber());
    }

    void FolderTrack::initialise()
    {
        Track::initialise();
        refreshCachedPlugins();
    }

    bool FolderTrack::isDefaultFolderName (const juce::String& text)
    {
        if (! (text.startsWithIgnoreCase ("Folder ") || text.startsWithIgnoreCase ("Submix ")))
            return false;

        return text.substring (6).trim().containsOnly ("0123456789");
    }

    void FolderTrack::sanityCheckName()
    {
        if (isDefaultFolderName (Track::getName()))
        {
            state.removeProperty (IDs::name, &edit.getUndoManager());
            changed();
        }
    }

    juce::String FolderTrack::getSelectableDescription()
    {
        return (isSubmixFolder() ? TRANS ("Submix") : TRANS ("Folder")) + " - \"" + getName() + "\"";
    }

    bool FolderTrack::canContainPlugin (Plugin* p) const
    {
        return p != nullptr && p->getPluginType() != "freezePoint";
    }

    bool FolderTrack::isFrozen (FreezeKind kind) const
    {
        if (isSubmixFolder())
            return false;

        for (auto* t : getAllAudioSubTracks (true))
            if (t->isFrozen (kind))
                return true;

        return false;
    }

    juce::Array<Track*> FolderTrack::getInputTracks() const
    {
        juce::Array<Track*> inputs;

        for (auto* t : getAllSubTracks (false))
        {
            if (t->isAudioTrack())
                inputs.add (t);
            else if (auto* folder = dynamic_cast<FolderTrack*> (t); folder != nullptr && folder->isSubmixFolder())
                inputs.add (t);
        }

        return inputs;
    }

    //==============================================================================
    int FolderTrack::getNumTrackItems() const
    {
        return collectionClips.size();
    }

    TrackItem* FolderTrack::getTrackItem (int index) const
    {
        return collectionClips[index].get();
    }

    int FolderTrack::indexOfTrackItem (TrackItem* item) const
    {
        if (auto* group = dynamic_cast<CollectionClip*> (item))
            return collectionClips.indexOf (group);

        return -1;
    }

    int FolderTrack::getIndexOfNextTrackItemAt (core::TimePosition time)
    {
        for (int i = collectionClips.size(); --i >= 0;)
        {
            const auto r = collectionClips.getUnchecked (i)->getPosition().time;

            if (r.getStart() < time)
                return r.getEnd() > time ? i : i + 1;
        }

        return 0;
    }

    TrackItem* FolderTrack::getNextTrackItemAt (core::TimePosition time)
    {
        return getTrackItem (getIndexOfNextTrackItemAt (time));
    }

    //==============================================================================
    bool FolderTrack::isMuted (bool includeEnclosing) const
    {
        if (muted.get())
            return true;

        if (includeEnclosing)
            if (auto* folder = getParentFolderTrack())
                return folder->isMuted (true);

        return false;
    }

    bool FolderTrack::isSolo (bool includeIndirect) const
    {
        return soloed.get() || (includeIndirect && isSetByRelatives (&Track::isSolo));
    }

    bool FolderTrack::isSoloIsolate (bool includeIndirect) const
    {
        return soloIsolated.get() || (includeIndirect && isSetByRelatives (&Track::isSoloIsolate));
    }

    bool FolderTrack::isSetByRelatives (bool (Track::*isSet) (bool) const) const
    {
        // An enclosing folder, the track this folder feeds (unless it is part of a submix), or
        // any track inside it.
        for (auto* folder = getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
            if ((folder->*isSet) (false))
                return true;

        if (! isPartOfSubmix())
            if (auto* output = getOutput())
                if (auto* dest = output->getDestinationTrack())
                    return (dest->*isSet) (true);

        for (auto* t : getAllSubTracks (true))
            if ((t->*isSet) (false))
                return true;

        return false;
    }

    void FolderTrack::setMute (bool shouldMute) { muted = shouldMute; }
    void FolderTrack::setSolo (bool shouldSolo) { soloed = shouldSolo; }
    void FolderTrack::setSoloIsolate (bool shouldIsolate) { soloIsolated = shouldIsolate; }

    //==============================================================================
    bool FolderTrack::isSubmixFolder() const
    {
        for (auto* p : getAllPlugins())
            if (dynamic_cast<VCAPlugin*> (p) == nullptr && dynamic_cast<TextPlugin*> (p) == nullptr)
                return true;

        return false;
    }

    TrackOutput* FolderTrack::getOutput() const
    {
        if (! isSubmixFolder())
            return nullptr;

        const auto audioTracks = getAllAudioSubTracks (true);
        return audioTracks.isEmpty() ? nullptr : &audioTracks.getFirst()->getOutput();
    }

    int FolderTrack::getFolderTrackNumber() const
    {
        int number = 1;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (&t == this)
                                            return false;

                                        if (t.isFolderTrack())
                                            ++number;

                                        return true; });

        return number;
    }

    bool FolderTrack::canAcceptPlugin (Plugin* p)
    {
        if (! canContainPlugin (p))
            return false;

        if (dynamic_cast<TextPlugin*> (p) != nullptr)
            return true;

        if (dynamic_cast<VCAPlugin*> (p) != nullptr)
        {
            // Moving the folder's own VCA within the list is not a second one.
            for (auto* existing : getAllPlugins())
                if (existing != p && dynamic_cast<VCAPlugin*> (existing) != nullptr)
                    return false;

            return true;
        }

        if (isSubmixFolder())
            return true;

        edit.engine.getUIBehaviour().showInfoMessage (TRANS ("Converted to submix track"));
        return true;
    }

    juce::ReferenceCountedObjectPtr<VCAPlugin> FolderTrack::getVCAPlugin() const
    {
        const std::lock_guard<std::mutex> sl (pluginMutex);
        return vcaPlugin;
    }

    juce::ReferenceCountedObjectPtr<VolumeAndPanPlugin> FolderTrack::getVolumePlugin() const
    {
        const std::lock_guard<std::mutex> sl (pluginMutex);
        return volumePlugin;
    }

    void FolderTrack::refreshCachedPlugins()
    {
        juce::ReferenceCountedObjectPtr<VCAPlugin> newVCA;
        juce::ReferenceCountedObjectPtr<VolumeAndPanPlugin> newVolume;

        for (auto* p : getAllPlugins())
        {
            if (newVCA == nullptr)
                newVCA = dynamic_cast<VCAPlugin*> (p);

            if (newVolume == nullptr)
                newVolume = dynamic_cast<VolumeAndPanPlugin*> (p);
        }

        {
            const std::lock_guard<std::mutex> sl (pluginMutex);

            // The old plugins are let go after the lock, so that no plugin is deleted under it.
            if (newVCA != vcaPlugin)
                std::swap (newVCA, vcaPlugin);

            if (newVolume != volumePlugin)
                std::swap (newVolume, volumePlugin);
        }
    }

    //==============================================================================
    void FolderTrack::markAncestorsForUpdate()
    {
        for (auto* folder = this; folder != nullptr; folder = folder->getParentFolderTrack())
            folder->collectionClipsDirty = true;
    }

    void FolderTrack::generateCollectionClips (SelectionManager& selectionManager)
    {
        CRASH_TRACER;

        if (! collectionClipsDirty)
        {
            for (auto* group : collectionClips)
                group->range = unionOfClips (*group, true, [] (const Clip& c) -> std::optional<core::TimeRange>
                                             { return getEffectiveRange (c); });

            return;
        }

        collectionClipsDirty = false;

        // Drop the groups, except those being dragged, remembering the clips of selected ones.
        juce::Array<Clip*> previouslySelectedClips;

        for (int i = collectionClips.size(); --i >= 0;)
        {
            CollectionClip::Ptr group = collectionClips.getUnchecked (i);

            if (group->dragging)
                continue;

            if (selectionManager.isSelected (group.get()))
            {
                selectionManager.deselect (group.get());

                for (auto* c : group->getClips())
                    previouslySelectedClips.add (c);
            }

            collectionClips.remove (i);
        }

        // The dragged groups keep their clips; their ranges follow the clips still on a track.
        for (auto* group : collectionClips)
            if (group->getNumClips() > 0)
                group->range = unionOfClips (*group, false, [] (const Clip& c) -> std::optional<core::TimeRange>
                                             {
                                                 if (c.getTrack() == nullptr)
                                                     return std::nullopt;

                                                 return c.getPosition().time; });

        juce::Array<Clip*> clips;

        for (auto* t : getAllAudioSubTracks (true))
            clips.addArray (t->getClips());

        std::sort (clips.begin(), clips.end(), [] (const Clip* a, const Clip* b)
                   { return a->getPosition().getStart() < b->getPosition().getStart(); });

        clips.removeIf ([this] (Clip* c)
                        {
                            for (auto* group : collectionClips)
                                if (group->containsClip (c))
                                    return true;

                            return false; });

        CollectionClip* current = nullptr;

        for (auto* clip : clips)
        {
            const auto r = getEffectiveRange (*clip);

            if (isTooShort (r))
                continue;

            if (current == nullptr || r.getStart().inSeconds() + tolerance >= current->range.getEnd().inSeconds())
            {
                current = collectionClips.add (new CollectionClip (*this));
                current->range = r;
            }
            else if (r.getEnd() > current->range.getEnd())
            {
                current->range = core::TimeRange::between (current->range.getStart(), r.getEnd());
            }

            current->addClip (clip);
        }

        for (auto* group : collectionClips)
        {
            for (auto* c : previouslySelectedClips)
            {
                if (group->containsClip (c))
                {
                    selectionManager.select (group, true);
                    break;
                }
            }
        }
    }

    //==============================================================================
    void FolderTrack::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
    {
        if (isPluginElement (child))
            pluginUpdater.triggerAsyncUpdate();

        Track::valueTreeChildAdded (parent, child);
    }

    void FolderTrack::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
    {
        if (isPluginElement (child))
            pluginUpdater.triggerAsyncUpdate();

        Track::valueTreeChildRemoved (parent, child, index);
    }

    void FolderTrack::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
    {
        if (isPluginElement (parent.getChild (oldIndex)) || isPluginElement (parent.getChild (newIndex)))
            pluginUpdater.triggerAsyncUpdate();
    }
} // namespace ostrel::engine
