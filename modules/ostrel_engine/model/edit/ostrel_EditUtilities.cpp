#include "ostrel_EditUtilities.h"

#include <algorithm>
#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <set>
#include <vector>

namespace ostrel::engine
{
    namespace
    {
        Track* findFirstTrack (const Edit& edit, const std::function<bool (Track&)>& matches)
        {
            Track* found = nullptr;

            edit.forEachTrackRecursive ([&] (Track& t)
                                        {
                                            if (! matches (t))
                                                return true;

                                            found = &t;
                                            return false; });

            return found;
        }

        /** The track's slot list when its element has slots; a query never adds the element. */
        ClipSlotList* getSlotListIfPresent (AudioTrack& track)
        {
            static const juce::Identifier clipSlotsType ("CLIPSLOTS");

            if (! track.state.getChildWithName (clipSlotsType).isValid())
                return nullptr;

            return &track.getClipSlotList();
        }

        /** The first clip of each slot that holds one. */
        juce::Array<Clip*> getSlotClips (AudioTrack& track)
        {
            juce::Array<Clip*> clips;

            if (auto* slots = getSlotListIfPresent (track))
                for (auto* slot : slots->getClipSlots())
                    if (auto slotClips = slot->getClips(); ! slotClips.isEmpty())
                        clips.add (slotClips.getFirst());

            return clips;
        }
    } // namespace

    juce::Array<Track*> getAllTracks (const Edit& edit)
    {
        return getTracksOfType<Track> (edit, true);
    }

    juce::Array<Track*> getTopLevelTracks (const Edit& edit)
    {
        return getTracksOfType<Track> (edit, false);
    }

    Track* findTrackForID (const Edit& edit, EditItemID id)
    {
        return findFirstTrack (edit, [id] (Track& t)
                               { return t.itemID == id; });
    }

    Track* findTrackForState (const Edit& edit, const juce::ValueTree& v)
    {
        return findFirstTrack (edit, [&v] (Track& t)
                               { return t.state == v; });
    }

    bool containsTrack (const Edit& edit, const Track& track)
    {
        return findFirstTrack (edit, [&track] (Track& t)
                               { return &t == &track; }) != nullptr;
    }

    //==============================================================================
    SelectableList getClipsFromSelection (const SelectableList& items)
    {
        std::vector<Clip*> candidates;

        for (auto* s : items)
        {
            if (auto* clip = dynamic_cast<Clip*> (s))
            {
                candidates.push_back (clip);
            }
            else if (auto* group = dynamic_cast<CollectionClip*> (s))
            {
                for (auto* member : group->getClips())
                    candidates.push_back (member);
            }
        }

        SelectableList result;

        if (items.size() <= 1000)
        {
            juce::Array<Clip*> added;

            for (auto* c : candidates)
            {
                if (! added.contains (c))
                {
                    added.add (c);
                    result.add (c);
                }
            }
        }
        else
        {
            // Large selections keep the same order without a search of the result per item.
            std::set<Clip*> seen;

            for (auto* c : candidates)
                if (seen.insert (c).second)
                    result.add (c);
        }

        return result;
    }

    core::TimeRange getTimeRangeOfClips (const SelectableList& items)
    {
        bool any = false;
        core::TimePosition start, end;

        for (auto* s : items)
        {
            if (auto* item = dynamic_cast<TrackItem*> (s))
            {
                const auto range = item->getPosition().time;

                if (! any)
                {
                    start = range.getStart();
                    end = range.getEnd();
                    any = true;
                }
                else
                {
                    start = std::min (start, range.getStart());
                    end = std::max (end, range.getEnd());
                }
            }
        }

        return core::TimeRange::between (start, end);
    }

    Clip* findClipForID (const Edit& edit, EditItemID id)
    {
        Clip* found = nullptr;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        found = t.findClipForID (id);

                                        // A loaded track makes its slot list when first asked for it.
                                        if (found == nullptr)
                                            if (auto* audioTrack = dynamic_cast<AudioTrack*> (&t))
                                                for (auto* c : getSlotClips (*audioTrack))
                                                    if (c->itemID == id)
                                                        found = c;

                                        return found == nullptr; });

        return found;
    }

    ClipSlot* findClipSlotForID (const Edit& edit, EditItemID id)
    {
        ClipSlot* found = nullptr;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (auto* audioTrack = dynamic_cast<AudioTrack*> (&t))
                                            if (auto* slots = getSlotListIfPresent (*audioTrack))
                                                for (auto* slot : slots->getClipSlots())
                                                    if (slot->itemID == id)
                                                        found = slot;

                                        return found == nullptr; });

        return found;
    }

    int getClipSlotIndex (const ClipSlot& slot)
    {
        if (auto* slots = getSlotListIfPresent (slot.track))
            return slots->getClipSlots().indexOf (const_cast<ClipSlot*> (&slot));

        return -1;
    }

    ClipOwner* findClipOwnerForID (const Edit& edit, EditItemID id)
    {
        if (auto* clipTrack = dynamic_cast<ClipTrack*> (findTrackForID (edit, id)))
            return clipTrack;

        if (auto* slot = findClipSlotForID (edit, id))
            return slot;

        return nullptr;
    }

    bool containsClip (const Edit& edit, const Clip* clip)
    {
        if (clip == nullptr)
            return false;

        bool found = false;
        auto* item = const_cast<TrackItem*> (static_cast<const TrackItem*> (clip));

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        found = t.indexOfTrackItem (item) >= 0;

                                        if (! found)
                                            if (auto* audioTrack = dynamic_cast<AudioTrack*> (&t))
                                                found = getSlotClips (*audioTrack).contains (const_cast<Clip*> (clip));

                                        return ! found; });

        return found;
    }

    void visitAllTrackItems (const Edit& edit, const std::function<bool (TrackItem&)>& visit)
    {
        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        for (int i = 0; i < t.getNumTrackItems(); ++i)
                                            if (auto* item = t.getTrackItem (i))
                                                if (! visit (*item))
                                                    return false;

                                        if (auto* audioTrack = dynamic_cast<AudioTrack*> (&t))
                                            for (auto* clip : getSlotClips (*audioTrack))
                                                if (! visit (*clip))
                                                    return false;

                                        return true; });
    }

    //==============================================================================
    Plugin::Array getAllPlugins (const Edit& edit, bool includeMasterVolume)
    {
        CRASH_TRACER;
        Plugin::Array plugins;

        // A clip track's plugin query already holds its clips' plugins after its own.
        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        plugins.addArray (t.getAllPlugins());
                                        return true; });

        for (auto* p : edit.getMasterPluginList().getPlugins())
            plugins.addIfNotAlreadyThere (p);

        if (includeMasterVolume)
            if (auto* masterVolume = edit.getMasterVolumePlugin())
                plugins.add (masterVolume);

        return plugins;
    }

    Plugin::Ptr findPluginForID (const Edit& edit, EditItemID id)
    {
        for (auto* p : getAllPlugins (edit, true))
            if (p->itemID == id)
                return p;

        return {};
    }

    Track* getTrackContainingPlugin (const Edit& edit, const Plugin* plugin)
    {
        if (plugin == nullptr)
            return nullptr;

        return findFirstTrack (edit, [plugin] (Track& t)
                               { return t.containsPlugin (plugin); });
    }

    juce::Array<AutomatableEditItem*> getAllAutomatableEditItems (const Edit& edit)
    {
        CRASH_TRACER;
        juce::Array<AutomatableEditItem*> items;

        // The master track shows the master plugins: they come after the tracks, with the
        // master list.
        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (t.isMasterTrack())
                                        {
                                            if (auto* modifiers = t.getModifierList())
                                                for (auto* m : modifiers->getModifiers())
                                                    items.add (m);
                                        }
                                        else
                                        {
                                            items.addArray (t.getAllAutomatableEditItems());
                                        }

                                        return true; });

        for (auto* p : edit.getMasterPluginList().getPlugins())
            items.add (p);

        if (auto* masterVolume = edit.getMasterVolumePlugin())
            items.add (masterVolume);

        return items;
    }

    juce::ReferenceCountedArray<Modifier> getAllModifiers (const Edit& edit)
    {
        juce::ReferenceCountedArray<Modifier> modifiers;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (auto* list = t.getModifierList())
                                            modifiers.addArray (list->getModifiers());

                                        return true; });

        return modifiers;
    }

    Track* getTrackContainingModifier (const Edit& edit, const Modifier::Ptr& modifier)
    {
        if (modifier == nullptr)
            return nullptr;

        return findFirstTrack (edit, [&modifier] (Track& t)
                               {
                                   auto* list = t.getModifierList();
                                   return list != nullptr && list->getModifiers().contains (modifier.get()); });
    }

    juce::Array<AutomatableParameter::ModifierSource*> getAllModifierSources (const Edit& edit)
    {
        juce::Array<AutomatableParameter::ModifierSource*> sources;

        for (auto* m : getAllModifiers (edit))
            sources.add (m);

        return sources;
    }
} // namespace ostrel::engine
