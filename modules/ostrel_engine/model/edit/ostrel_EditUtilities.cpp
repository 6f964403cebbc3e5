#include "ostrel_EditUtilities.h"

#include <ostrel_engine/plugins/internal/ostrel_RackInstance.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>
#include <ostrel_engine/plugins/internal/ostrel_RackTypeList.h>

#include <algorithm>
#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackAutomationSpan.h>
#include <ostrel_engine/playback/devices/ostrel_EditInputDevices.h>
#include <ostrel_engine/playback/devices/ostrel_WaveInputDevice.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <optional>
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

        for (auto* rack : edit.getRackList().getTypes())
            for (auto* p : rack->getPlugins())
                plugins.add (p);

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

    //==============================================================================
    namespace
    {
        bool overlaps (core::TimeRange range, const ClipPosition& pos)
        {
            return range.getStart() < pos.getEnd() && range.getEnd() > pos.getStart();
        }

        /** Every clip of the track that starts after the middle of the range moves earlier by
            the range's length. */
        void closeGapOnTrack (ClipTrack& track, core::TimeRange range)
        {
            const auto centre = core::TimePosition::fromSeconds ((range.getStart().inSeconds() + range.getEnd().inSeconds()) / 2.0);
            juce::ReferenceCountedArray<Clip> clips;

            for (auto* c : track.getClips())
                clips.add (c);

            for (auto* c : clips)
                if (c->getPosition().getStart() > centre)
                    moveClipBy (*c, core::TimeDuration::fromSeconds (-range.getLength().inSeconds()));
        }

        /** The automation curves of the plugins' parameters lose the range and close the gap.
            The plugins of the racks that rack instances among them play are gathered in
            rackPlugins (each once), when a list is given. */
        void closeAutomationGaps (const Plugin::Array& plugins, core::TimeRange range, juce::UndoManager& um,
                                  Plugin::Array* rackPlugins = nullptr)
        {
            for (auto* plugin : plugins)
            {
                for (auto* param : plugin->getAutomatableParameters())
                    param->getAutomationCurve().removeRegionAndCloseGap (*param, range, &um);

                if (auto* rack = dynamic_cast<RackInstance*> (plugin); rack != nullptr && rackPlugins != nullptr && rack->type != nullptr)
                    for (auto* p : rack->type->getPlugins())
                        rackPlugins->addIfNotAlreadyThere (p);
            }
        }

        /** Replaces the selection with the list, unless it already holds exactly that. */
        void restoreSelection (SelectionManager& sm, const SelectableList& items)
        {
            if (sm.getSelectedObjects() == items)
                return;

            sm.deselectAll();

            for (auto* s : items)
                sm.select (s, true);
        }
    } // namespace

    void deleteRegionOfClip (Clip& clip, core::TimeRange range)
    {
        CRASH_TRACER;

        auto* track = clip.getClipTrack();

        if (track == nullptr)
            return;

        Clip::Ptr keepAlive (&clip);

        track->setFrozen (false, Track::FreezeKind::group);
        track->setFrozen (false, Track::FreezeKind::individual);

        const auto pos = clip.getPosition();
        const auto s = pos.getStart(), e = pos.getEnd();
        const auto rs = range.getStart(), re = range.getEnd();

        if (s >= rs && e <= re)
        {
            clip.removeFromParent();
        }
        else if (s < rs && e > re)
        {
            if (auto* rightHand = split (clip, rs))
            {
                rightHand->setStart (re, true, false);
                clip.setEnd (rs, true);
            }
        }
        else if (rs < e && re > s)
        {
            if (re < e)
                clip.setStart (re, true, false);
            else if (rs > s)
                clip.setEnd (rs, true);
        }
    }

    void deleteRegionOfSelectedClips (SelectionManager& sm, core::TimeRange range, GapMode gapMode, bool moveLaterClipsOnTracks)
    {
        CRASH_TRACER;

        juce::ReferenceCountedArray<Clip> clips;

        for (auto* c : sm.getItemsOfType<Clip>())
            clips.add (c);

        for (auto* group : sm.getItemsOfType<CollectionClip>())
            for (auto* c : group->getClips())
                clips.add (c);

        if (clips.isEmpty())
            return;

        auto& engine = clips.getFirst()->edit.engine;

        {
            SelectableList asList;

            for (auto* c : clips)
                asList.add (c);

            for (auto* s : engine.getUIBehaviour().expandSelectionForEditing (asList))
                if (auto* c = dynamic_cast<Clip*> (s))
                    clips.addIfNotAlreadyThere (c);
        }

        juce::ReferenceCountedArray<Track> tracks;

        for (auto* c : clips)
            if (auto* track = c->getClipTrack(); track != nullptr && overlaps (range, c->getPosition()))
                tracks.addIfNotAlreadyThere (track);

        if (tracks.isEmpty())
        {
            engine.getUIBehaviour().showWarningMessage (TRANS ("None of the selected clips lay between the in/out marks"));
            return;
        }

        for (auto* c : clips)
            if (c->getClipTrack() != nullptr && overlaps (range, c->getPosition()))
                for (auto* piece : deleteRegion (*c, range))
                    sm.select (piece, true);

        if (gapMode != GapMode::closeGap)
            return;

        if (moveLaterClipsOnTracks)
        {
            for (auto* t : tracks)
                if (auto* clipTrack = dynamic_cast<ClipTrack*> (t))
                    closeGapOnTrack (*clipTrack, range);
        }
        else
        {
            const auto centre = core::TimePosition::fromSeconds ((range.getStart().inSeconds() + range.getEnd().inSeconds()) / 2.0);
            juce::ReferenceCountedArray<Clip> selected;

            for (auto* c : sm.getItemsOfType<Clip>())
                selected.add (c);

            for (auto* c : selected)
                if (c->getPosition().getStart() > centre)
                    moveClipBy (*c, core::TimeDuration::fromSeconds (-range.getLength().inSeconds()));
        }
    }

    void deleteRegionOfTracks (Edit& edit, core::TimeRange range, bool onlySelectedTracks, GapMode gapMode, SelectionManager* sm)
    {
        CRASH_TRACER;

        juce::ReferenceCountedArray<Track> tracks;

        if (! onlySelectedTracks)
        {
            for (auto* t : getAllTracks (edit))
                tracks.add (t);
        }
        else
        {
            if (sm == nullptr)
                return;

            for (auto* t : sm->getItemsOfType<Track>())
            {
                tracks.addIfNotAlreadyThere (t);

                for (auto* sub : t->getAllSubTracks (true))
                    tracks.addIfNotAlreadyThere (sub);
            }
        }

        if (tracks.isEmpty() || range.getLength().inSeconds() <= minimumRangeLength)
            return;

        SelectableList keptSelection;

        if (sm != nullptr)
        {
            keptSelection = sm->getSelectedObjects();
            sm->deselectAll();
        }

        auto& um = edit.getUndoManager();
        const bool closeGap = gapMode == GapMode::closeGap;
        Plugin::Array rackPlugins;

        for (int i = tracks.size(); --i >= 0;)
        {
            auto* track = tracks.getUnchecked (i).get();

            if (auto* clipTrack = dynamic_cast<ClipTrack*> (track))
            {
                for (auto* piece : deleteRegion (*clipTrack, range))
                    if (sm != nullptr)
                        sm->select (piece, true);

                juce::ReferenceCountedArray<Clip> tooShort;

                for (auto* c : clipTrack->getClips())
                    if (c->getPosition().getLength().inSeconds() < minimumRangeLength)
                        tooShort.add (c);

                for (auto* c : tooShort)
                    c->removeFromParent();

                if (closeGap)
                {
                    closeGapOnTrack (*clipTrack, range);
                    closeAutomationGaps (track->pluginList.getPlugins(), range, um, &rackPlugins);
                }
            }
            else if (dynamic_cast<FolderTrack*> (track) != nullptr)
            {
                // A folder's automation moves with the clips of its tracks: only when the gap closes.
                if (closeGap)
                    closeAutomationGaps (track->pluginList.getPlugins(), range, um, &rackPlugins);
            }
        }

        // A rack used on several tracks closes its gaps once.
        closeAutomationGaps (rackPlugins, range, um);

        // The tempo changes after the range move only when the time after it moves too.
        auto* tempoTrack = edit.getTempoTrack();

        if (closeGap && (! onlySelectedTracks || (tempoTrack != nullptr && tracks.contains (tempoTrack))))
            edit.tempoSequence.deleteRange (range);

        if (sm != nullptr)
            restoreSelection (*sm, keptSelection);
    }

    SelectableList splitClips (const SelectableList& items, core::TimePosition time)
    {
        CRASH_TRACER;

        juce::ReferenceCountedArray<Clip> clips;

        for (auto* s : getClipsFromSelection (items))
            if (auto* c = dynamic_cast<Clip*> (s))
                clips.add (c);

        SelectableList newClips;

        for (auto* c : clips)
        {
            const auto pos = c->getPosition();

            if (c->getClipTrack() != nullptr && pos.getStart() <= time && time < pos.getEnd())
                if (auto* rightHand = split (*c, time))
                    newClips.add (rightHand);
        }

        return newClips;
    }

    juce::ReferenceCountedObjectPtr<Clip> duplicateClip (const Clip& clip)
    {
        CRASH_TRACER;

        auto& edit = clip.edit;
        auto copy = clip.state.createCopy();
        EditItemID::remapIDs (copy, [&edit]
                              { return edit.createNewItemID(); });

        auto* track = clip.getClipTrack();

        if (track == nullptr)
            return {};

        track->state.appendChild (copy, &edit.getUndoManager());
        return track->findClipForID (EditItemID::fromID (copy));
    }

    void moveClipBy (Clip& clip, core::TimeDuration delta)
    {
        auto pos = clip.getPosition();
        const auto newStart = juce::jlimit (0.0, Clip::maximumStartTime, (pos.getStart() + delta).inSeconds());
        const auto shift = core::TimeDuration::fromSeconds (newStart - pos.getStart().inSeconds());
        pos.time = core::TimeRange::between (pos.getStart() + shift, pos.getEnd() + shift);
        clip.setPosition (pos);
    }

    void shiftClips (bool automationLocked, const juce::Array<Clip*>& clips, core::TimeDuration delta)
    {
        if (delta == core::TimeDuration())
            return;

        juce::Array<TrackAutomationSpan> spans;

        for (auto* c : clips)
        {
            if (c == nullptr)
                continue;

            if (automationLocked)
            {
                if (auto* group = c->findGroupClip())
                    spans.add ({ group->getPosition().time, &group->track, &group->track, {} });
                else if (auto* track = c->getTrack())
                    spans.add ({ c->getPosition().time, track, track, {} });
            }

            moveClipBy (*c, delta);
        }

        if (! spans.isEmpty())
            moveTrackAutomation (spans, delta, false);
    }

    void shiftGroupClipAutomation (bool automationLocked, const juce::Array<CollectionClip*>& groups, core::TimeDuration delta)
    {
        if (delta == core::TimeDuration() || ! automationLocked)
            return;

        juce::Array<TrackAutomationSpan> spans;

        for (auto* group : groups)
            if (group != nullptr)
                spans.add ({ group->getPosition().time, &group->track, &group->track, {} });

        if (! spans.isEmpty())
            moveTrackAutomation (spans, delta, false);
    }

    void alignSelectedClips (const SelectableList& items, Edit& edit, ClipAlignment alignment, bool automationLocked)
    {
        CRASH_TRACER;

        const auto associated = edit.engine.getUIBehaviour().expandSelectionForEditing (items);
        const auto clips = getClipsFromSelection (associated);

        auto* first = associated[0];

        if (dynamic_cast<Clip*> (first) == nullptr && dynamic_cast<CollectionClip*> (first) == nullptr)
            return;

        if (alignment == ClipAlignment::startToCursor || alignment == ClipAlignment::endToCursor)
        {
            const auto range = getTimeRangeOfClips (associated);
            const auto cursor = edit.getTransport().getPosition();
            const auto delta = cursor - (alignment == ClipAlignment::startToCursor ? range.getStart() : range.getEnd());

            juce::Array<Clip*> toMove;

            for (auto* s : clips)
                if (auto* c = dynamic_cast<Clip*> (s))
                    toMove.add (c);

            juce::Array<CollectionClip*> groups;

            for (auto* s : associated)
                if (auto* g = dynamic_cast<CollectionClip*> (s))
                    groups.add (g);

            shiftClips (automationLocked, toMove, delta);
            shiftGroupClipAutomation (automationLocked, groups, delta);
            return;
        }

        auto& itemEdit = dynamic_cast<TrackItem&> (*first).edit;

        for (auto* track : getTracksOfType<ClipTrack> (itemEdit, true))
        {
            juce::Array<Clip*> mine;

            for (auto* s : clips)
                if (auto* c = dynamic_cast<Clip*> (s); c != nullptr && c->getClipTrack() == track)
                    mine.add (c);

            if (mine.isEmpty())
                continue;

            std::stable_sort (mine.begin(), mine.end(), [] (Clip* a, Clip* b)
                              { return a->getPosition().getStart() < b->getPosition().getStart(); });

            const auto trackClips = track->getClips();
            std::optional<core::TimeDuration> delta;

            if (alignment == ClipAlignment::toEndOfPreviousClip)
            {
                const auto index = trackClips.indexOf (mine.getFirst());

                if (index > 0)
                    delta = trackClips.getUnchecked (index - 1)->getPosition().getEnd() - mine.getFirst()->getPosition().getStart();
            }
            else
            {
                const auto index = trackClips.indexOf (mine.getLast());

                if (index >= 0 && index + 1 < trackClips.size())
                    delta = trackClips.getUnchecked (index + 1)->getPosition().getStart() - mine.getLast()->getPosition().getEnd();
            }

            if (delta.has_value())
                shiftClips (automationLocked, mine, *delta);
        }
    }

    juce::Result mergeClips (juce::Array<MidiClip*> clips, SelectionManager* sm)
    {
        CRASH_TRACER;

        clips.removeAllInstancesOf (nullptr);

        for (auto* c : clips)
        {
            auto* track = c->getClipTrack();

            if (track == nullptr || track->isFrozen (Track::FreezeKind::either))
                return juce::Result::fail (TRANS ("Unable to merge clips on frozen tracks"));
        }

        std::stable_sort (clips.begin(), clips.end(), [] (MidiClip* a, MidiClip* b)
                          { return a->getPosition().getStart() < b->getPosition().getStart(); });

        if (clips.isEmpty() || clips.getFirst()->getClipTrack() == nullptr)
            return juce::Result::fail (TRANS ("No clips to merge"));

        // Held: the clips are removed at the end, after their content has been read.
        juce::ReferenceCountedArray<MidiClip> sources;

        for (auto* c : clips)
            sources.add (c);

        auto& first = *clips.getFirst();
        auto& edit = first.edit;
        auto& um = edit.getUndoManager();

        auto newClip = insertMidiClip (*first.getClipTrack(), first.getName(), first.getPosition().time);

        if (newClip == nullptr)
            return juce::Result::ok();

        if (sm != nullptr)
        {
            sm->select (newClip.get());
            sm->keepSelectedObjectsOnScreen();
        }

        newClip->setQuantisation (first.getQuantisation());
        newClip->grooveTemplate = first.grooveTemplate.get();
        newClip->getSequence().setMidiChannel (first.getSequence().getMidiChannel());

        double minStartBeat = 1.0e10, minStart = 1.0e10, maxEnd = 0.0;

        for (auto* c : clips)
        {
            const auto pos = c->getPosition();
            minStartBeat = std::min (minStartBeat, c->getStartBeat().inBeats());
            minStart = std::min (minStart, pos.getStart().inSeconds());
            maxEnd = std::max (maxEnd, pos.getEnd().inSeconds());
        }

        MidiList merged;
        merged.setMidiChannel (newClip->getSequence().getMidiChannel());

        edit.tempoSequence.flushPendingUpdates();
        const auto& tempoSections = edit.tempoSequence.getTempoSections();

        for (auto* c : clips)
        {
            MidiList part;
            part.copyFrom (c->getSequenceLooped());

            // The beats per second of the tempo section that holds the clip's start.
            const auto start = c->getPosition().getStart().inSeconds();
            const auto beatsPerSecond = tempoSections.sections.empty() ? 2.0
                                                                       : tempoSections.sections[tempoSections.indexOfSectionAtTime (start)].beatsPerSecond;
            const auto offsetBeats = c->getPosition().getOffset().inSeconds() * beatsPerSecond;

            part.trimOutside (offsetBeats, offsetBeats + c->getLengthInBeats().inBeats(), nullptr);
            part.moveAllBeatPositions (c->getStartBeat().inBeats() - minStartBeat - offsetBeats, nullptr);
            merged.addFrom (part, nullptr);
        }

        newClip->setPosition ({ core::TimeRange::between (core::TimePosition::fromSeconds (minStart), core::TimePosition::fromSeconds (maxEnd)), {} });
        newClip->getSequence().addFrom (merged, &um);

        for (int i = sources.size(); --i >= 0;)
            sources.getUnchecked (i)->removeFromParent();

        return juce::Result::ok();
    }

    void clearAutomationUnderClips (const SelectableList& items)
    {
        CRASH_TRACER;

        bool anyClip = false;
        juce::Array<TrackItem*> trackItems;

        for (auto* s : items)
        {
            anyClip = anyClip || dynamic_cast<Clip*> (s) != nullptr;

            if (auto* item = dynamic_cast<TrackItem*> (s))
                trackItems.add (item);
        }

        if (! anyClip)
            return;

        for (const auto& section : findTrackTimeSections (trackItems))
        {
            const auto s = section.range.getStart(), e = section.range.getEnd();
            const auto lowest = core::TimePosition::fromSeconds (s.inSeconds() - minimumRangeLength);
            const auto highest = core::TimePosition::fromSeconds (e.inSeconds() + minimumRangeLength);
            auto& um = section.track->edit.getUndoManager();

            for (auto* plugin : section.track->pluginList.getPlugins())
            {
                for (auto* param : plugin->getAutomatableParameters())
                {
                    auto& curve = param->getAutomationCurve();

                    if (curve.getNumPoints() == 0)
                        continue;

                    auto isInside = [&] (int index)
                    {
                        const auto t = curve.getPointTime (index);
                        return t >= lowest && t < highest;
                    };

                    int numInside = 0;

                    for (int i = curve.getNumPoints(); --i >= 0;)
                    {
                        if (curve.getPointTime (i) < lowest)
                            break;

                        if (isInside (i))
                            ++numInside;
                    }

                    if (numInside == 0)
                        continue;

                    const auto defaultValue = param->getParameterValue();
                    const auto valueAtStart = curve.getValueAt (s, defaultValue);
                    const auto valueAtEnd = curve.getValueAt (e, defaultValue);

                    for (int i = curve.getNumPoints(); --i >= 0;)
                    {
                        if (curve.getPointTime (i) < lowest)
                            break;

                        if (isInside (i))
                            curve.removePoint (i, &um);
                    }

                    curve.addPoint (s, valueAtStart, 1.0f, &um);
                    curve.addPoint (e, valueAtEnd, 0.0f, &um);
                }
            }
        }
    }
} // namespace ostrel::engine

namespace ostrel::engine
{
    //==============================================================================
    RecordingParameters createPrepareToRecordParams (EditPlaybackContext& context, core::TimePosition currentPosition,
                                                     core::TimePosition recordStart)
    {
        const auto latestTime = core::TimePosition::fromSeconds (172800.0);
        const auto preRoll = core::TimeDuration::fromSeconds (0.5);
        auto& edit = context.edit;

        auto start = recordStart;
        auto end = std::max (recordStart, latestTime);

        if (edit.recordingPunchInOut.get())
        {
            const auto loopPoints = context.transport.getLoopRange();
            const auto punchIn = loopPoints.getStart(), punchOut = loopPoints.getEnd();

            start = std::max (punchIn - preRoll, start);
            end = std::max (start, end);

            // With a count-in the play head's loop may already start later than the punch-in.
            if (edit.getNumCountInBeats() > 0)
            {
                if (const auto loop = context.getLoopTimes(); loop.has_value() && loop->getStart() > punchIn)
                {
                    start = loop->getStart();
                    end = std::max (start, end);
                }
            }

            // Only a punch-out point still ahead ends the recording.
            if (punchOut - preRoll > currentPosition)
            {
                start = std::min (start, punchOut);
                end = punchOut;
            }
        }
        else if (auto* playHead = context.getPlayHead(); playHead != nullptr && playHead->isLooping())
        {
            if (const auto loop = context.getLoopTimes())
            {
                start = loop->getStart();
                end = std::max (start, end);
            }
        }

        RecordingParameters params;
        params.punchRange = core::TimeRange::between (start, end);
        return params;
    }

    juce::Result prepareAndPunchRecord (InputDeviceInstance& instance, EditItemID targetID)
    {
        CRASH_TRACER;

        InputDeviceInstance::Destination* destination = nullptr;

        for (auto* d : instance.getDestinations())
        {
            if (d->targetID == targetID)
            {
                destination = d;
                break;
            }
        }

        if (destination == nullptr)
            return juce::Result::fail (TRANS ("Input not assigned to this destination"));

        auto& context = instance.context;

        if (! context.transport.isRecording())
            return juce::Result::fail (TRANS ("Transport must be recording to punch record"));

        if (! destination->recordEnabled.get())
            return juce::Result::fail (TRANS ("Input must be armed to punch record"));

        // A context that can't play has no play head: its transport's position stands in.
        const auto start = context.getAudibleTimelineTime().value_or (context.transport.getPosition());

        RecordingParameters params;
        params.punchRange = core::TimeRange::between (start, std::max (start, core::TimePosition::fromSeconds (172800.0)));

        std::vector<std::unique_ptr<InputDeviceInstance::RecordingContext>> recordingContexts;

        for (auto& prepared : instance.prepareToRecord (params))
        {
            if (auto* error = std::get_if<juce::String> (&prepared))
                return juce::Result::fail (*error);

            recordingContexts.push_back (std::move (std::get<std::unique_ptr<InputDeviceInstance::RecordingContext>> (prepared)));
        }

        instance.startRecording (std::move (recordingContexts));
        return juce::Result::ok();
    }

    bool isAnyInputRecording (const EditPlaybackContext& context)
    {
        for (auto* input : context.getAllInputs())
            if (input->isRecording())
                return true;

        return false;
    }

    InputDeviceInstance::Destination* recordFromTrackOutput (AudioTrack& destination, AudioTrack& source)
    {
        auto& edit = destination.edit;
        auto& transport = edit.getTransport();
        transport.ensureContextAllocated (false);

        auto& sourceDevice = source.getWaveInputDevice();
        edit.getEditInputDevices().getInstanceStateForInputDevice (sourceDevice);

        auto* context = transport.getCurrentPlaybackContext();

        if (context == nullptr)
            return nullptr;

        auto* instance = context->getInputFor (&sourceDevice);

        if (instance == nullptr)
            return nullptr;

        const auto result = instance->setTarget (destination.itemID, false, nullptr);

        if (auto* newDestination = std::get_if<InputDeviceInstance::Destination*> (&result))
            return *newDestination;

        return nullptr;
    }
} // namespace ostrel::engine
