#include "ostrel_Clip.h"
#include "ostrel_WaveAudioClip.h"

#include <cmath>
#include <map>
#include <ostrel_engine/model/clips/ostrel_ArrangerClip.h>
#include <ostrel_engine/model/clips/ostrel_ChordClip.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/clips/ostrel_EditClip.h>
#include <ostrel_engine/model/clips/ostrel_MarkerClip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/clips/ostrel_StepClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackList.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier AUDIOCLIP ("AUDIOCLIP"), MIDICLIP ("MIDICLIP"), EDITCLIP ("EDITCLIP"), STEPCLIP ("STEPCLIP"),
                MARKERCLIP ("MARKERCLIP"), CHORDCLIP ("CHORDCLIP"), ARRANGERCLIP ("ARRANGERCLIP"),
                CONTAINERCLIP ("CONTAINERCLIP"), CLIP ("CLIP"), CLIPSLOT ("CLIPSLOT");

            const juce::Identifier name ("name"), start ("start"), length ("length"), offset ("offset"), colour ("colour"),
                disabled ("disabled"), speed ("speed"), sync ("sync"), showingTakes ("showingTakes"), groupID ("groupID"),
                linkID ("linkID"), source ("source"), type ("type"), id ("id");
        } // namespace IDs

        /** The live clip objects of each edit by identifier. A clip enters itself when it is
            made and leaves when it is destroyed, so an element that returns (an undo, a move
            to another owner) gets its object back. Message thread only. */
        std::map<const Edit*, std::map<EditItemID, Clip*>>& liveClipRegistry()
        {
            static std::map<const Edit*, std::map<EditItemID, Clip*>> registry;
            return registry;
        }

        std::map<EditItemID, Clip*>& liveClipsOf (const Edit& edit)
        {
            return liveClipRegistry()[&edit];
        }

        void forgetLiveClip (const Edit& edit, EditItemID id, const Clip* clip)
        {
            auto& registry = liveClipRegistry();
            auto editEntry = registry.find (&edit);

            if (editEntry == registry.end())
                return;

            auto& clips = editEntry->second;
            auto found = clips.find (id);

            if (found != clips.end() && found->second == clip)
                clips.erase (found);

            if (clips.empty())
                registry.erase (editEntry);
        }

        core::TimePosition seconds (double s) { return core::TimePosition::fromSeconds (s); }
    } // namespace

    //==============================================================================
    Clip::Clip (const juce::ValueTree& v, ClipOwner& owner, EditItemID id, Type t)
        : TrackItem (owner.getOwnerEdit(), id, t)
        , state (v)
        , parent (&owner)
    {
        auto* um = &edit.getUndoManager();

        sourceText.referTo (state, IDs::source, um);
        clipName.referTo (state, IDs::name, um);
        clipStart.referTo (state, IDs::start, um);
        length.referTo (state, IDs::length, um);
        offset.referTo (state, IDs::offset, um);
        colour.referTo (state, IDs::colour, um);
        disabled.referTo (state, IDs::disabled, um, false);
        speedRatio.referTo (state, IDs::speed, um, 1.0);
        sync.referTo (state, IDs::sync, um, syncBarsBeats);
        showingTakes.referTo (state, IDs::showingTakes, nullptr, false);
        groupID.referTo (state, IDs::groupID, um);
        linkID.referTo (state, IDs::linkID, um);

        // Older files stored "disabled" as text.
        if (auto* stored = state.getPropertyPointer (IDs::disabled); stored != nullptr && stored->isString())
        {
            state.setPropertyExcludingListener (nullptr, IDs::disabled, static_cast<bool> (*stored), nullptr);
            disabled.forceUpdateOfCachedValue();
        }

        const auto storedLength = length.get().inSeconds();

        if (std::isnan (storedLength) || storedLength < 0.0 || storedLength >= 1.0e10)
            length = core::TimeDuration();

        state.addListener (this);

        if (itemID.isValid())
            liveClipsOf (edit)[itemID] = this;
    }

    Clip::~Clip()
    {
        if (itemID.isValid())
            forgetLiveClip (edit, itemID, this);

        state.removeListener (this);
    }

    bool Clip::isClipState (const juce::Identifier& type)
    {
        for (auto* t : { &IDs::AUDIOCLIP, &IDs::MIDICLIP, &IDs::EDITCLIP, &IDs::STEPCLIP, &IDs::MARKERCLIP, &IDs::CHORDCLIP, &IDs::ARRANGERCLIP, &IDs::CONTAINERCLIP })
            if (type == *t)
                return true;

        return false;
    }

    bool Clip::isClipState (const juce::ValueTree& v)
    {
        return v.isValid() && isClipState (v.getType());
    }

    //==============================================================================
    juce::String Clip::getName() const
    {
        return clipName.get();
    }

    Track* Clip::getTrack() const
    {
        return dynamic_cast<Track*> (parent);
    }

    bool Clip::isGrouped() const
    {
        return groupID.get().isValid();
    }

    CollectionClip* Clip::getGroupClip() const
    {
        return findGroupClip();
    }

    ClipPosition Clip::getPosition() const
    {
        const auto start = clipStart.get();
        return { core::TimeRange::between (start, start + length.get()), offset.get() };
    }

    void Clip::initialise()
    {
        initialised = false;

        Selectable::changed();

        if (auto* track = getTrack())
        {
            if (auto* folder = track->getParentFolderTrack())
                folder->markAncestorsForUpdate();

            track->setFrozen (false, Track::FreezeKind::individual);
        }

        cancelPendingChangeNotice();
        initialised = true;
    }

    void Clip::flushStateToValueTree()
    {
        for (auto* p : getAllPlugins())
            p->flushPluginStateToValueTree();
    }

    juce::Array<core::TimePosition> Clip::getBoundaryAndMarkTimes()
    {
        const auto pos = getPosition();
        juce::Array<core::TimePosition> times { pos.getStart() };

        for (auto t : getMarkTimesInClip())
            times.add (pos.getStart() + (t - core::TimePosition()));

        times.add (pos.getEnd());
        return times;
    }

    void Clip::setSyncType (SyncType newType)
    {
        sync = static_cast<int> (newType);
    }

    void Clip::setSpeedRatio (double ratio)
    {
        const auto r = ratio < 0.01 ? 0.01 : std::min (20.0, ratio);

        if (r != speedRatio.get())
            speedRatio = r;
    }

    juce::Colour Clip::getColour() const
    {
        if (state.hasProperty (IDs::colour))
            return colour.get();

        return getDefaultColour();
    }

    void Clip::setParent (ClipOwner* newParent)
    {
        if (newParent == parent)
            return;

        if (auto* track = getTrack())
            if (auto* folder = track->getParentFolderTrack())
                folder->markAncestorsForUpdate();

        parent = newParent;

        if (auto* track = getTrack())
            if (auto* folder = track->getParentFolderTrack())
                folder->markAncestorsForUpdate();
    }

    //==============================================================================
    void Clip::changed()
    {
        Selectable::changed();

        if (auto* track = getTrack())
            track->setFrozen (false, Track::FreezeKind::individual);
    }

    void Clip::setName (const juce::String& newName)
    {
        if (newName != clipName.get())
            clipName = newName;
    }

    void Clip::setColour (juce::Colour newColour)
    {
        if (newColour.getARGB() < 0x01000000)
        {
            state.removeProperty (IDs::colour, &edit.getUndoManager());
            colour.forceUpdateOfCachedValue();
        }
        else
        {
            colour = newColour;
        }
    }

    void Clip::setGroup (EditItemID newGroupID)
    {
        groupID = newGroupID;

        if (groupID.get().isInvalid())
            state.removeProperty (IDs::groupID, &edit.getUndoManager());
    }

    CollectionClip* Clip::findGroupClip() const
    {
        auto* clipTrack = getClipTrack();

        if (clipTrack == nullptr || ! isGrouped())
            return nullptr;

        return clipTrack->findCollectionClipHolding (*this);
    }

    ClipTrack* Clip::getClipTrack() const
    {
        return dynamic_cast<ClipTrack*> (parent);
    }

    bool Clip::moveTo (ClipOwner& newOwner)
    {
        if (&newOwner == parent || ! canBeAddedTo (newOwner))
            return false;

        if (auto* clipTrack = dynamic_cast<ClipTrack*> (&newOwner))
        {
            if (clipTrack->isFrozen (Track::FreezeKind::either))
                return false;

            Ptr keepAlive (this);
            return clipTrack->addClip (this);
        }

        if (auto* slot = dynamic_cast<ClipSlot*> (&newOwner))
        {
            Ptr keepAlive (this);
            slot->setClip (this);
        }

        return false;
    }

    void Clip::removeFromParent()
    {
        auto parentState = state.getParent();

        if (parentState.isValid())
            parentState.removeChild (state, &edit.getUndoManager());
    }

    //==============================================================================
    void Clip::setPosition (ClipPosition newPosition)
    {
        const auto givenStart = newPosition.getStart().inSeconds();
        const auto givenEnd = newPosition.getEnd().inSeconds();

        const auto start = givenStart < 0.0 ? 0.0 : std::min (givenStart, maximumStartTime);
        const auto end = start > givenEnd ? start : std::min (givenEnd, maximumStartTime);
        const auto newOffset = newPosition.offset.inSeconds() > 0.0 ? newPosition.offset.inSeconds() : 0.0;

        if (! state.hasProperty (IDs::start) || clipStart.get().inSeconds() != start)
            clipStart = seconds (start);

        if (! state.hasProperty (IDs::length) || length.get().inSeconds() != end - start)
            length = core::TimeDuration::fromSeconds (end - start);

        if (! state.hasProperty (IDs::offset) || offset.get().inSeconds() != newOffset)
            offset = core::TimeDuration::fromSeconds (newOffset);
    }

    void Clip::setStart (core::TimePosition newStart, bool preserveSync, bool keepLength)
    {
        const auto p = getPosition();
        const auto clamped = juce::jlimit (0.0, maximumStartTime, newStart.inSeconds());
        const auto delta = clamped - p.getStart().inSeconds();

        const auto start = p.getStart().inSeconds() + delta;
        const auto end = keepLength ? p.getEnd().inSeconds() + delta : std::max (p.getEnd().inSeconds(), start);
        const auto newOffset = preserveSync ? std::max (p.offset.inSeconds() + delta, 0.0) : p.offset.inSeconds();

        setPosition ({ core::TimeRange::between (seconds (start), seconds (std::max (start, end))),
                       core::TimeDuration::fromSeconds (newOffset) });
    }

    void Clip::setEnd (core::TimePosition newEnd, bool preserveSync)
    {
        const auto p = getPosition();
        const auto start = p.getStart().inSeconds();
        const auto e = start > newEnd.inSeconds() ? start : std::min (newEnd.inSeconds(), maximumStartTime);
        const auto delta = e - p.getEnd().inSeconds();
        const auto newOffset = preserveSync ? p.offset.inSeconds() : p.offset.inSeconds() - delta;

        setPosition ({ core::TimeRange::between (seconds (std::min (start, e)), seconds (e)),
                       core::TimeDuration::fromSeconds (newOffset) });
    }

    void Clip::setLength (core::TimeDuration newLength)
    {
        setEnd (getPosition().getStart() + newLength, true);
    }

    void Clip::setOffset (core::TimeDuration newOffset)
    {
        auto p = getPosition();
        p.offset = core::TimeDuration::fromSeconds (std::max (newOffset.inSeconds(), 0.0));
        setPosition (p);
    }

    void Clip::trimAwayOverlap (core::TimeRange range)
    {
        const auto p = getPosition();

        if (! (p.getEnd() > range.getStart() && range.getEnd() > p.getStart()))
            return;

        if (p.getEnd() > range.getEnd())
            setStart (range.getEnd(), true, false);
        else if (range.getStart() > p.getStart())
            setEnd (range.getStart(), true);
    }

    //==============================================================================
    void Clip::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree != state)
            return;

        if (property == IDs::start || property == IDs::length || property == IDs::offset)
        {
            if (auto* track = getTrack())
            {
                if (auto* folder = track->getParentFolderTrack())
                    folder->markAncestorsForUpdate();

                changed();
            }
        }
        else if (property == IDs::colour || property == IDs::speed || property == IDs::sync || property == IDs::linkID)
        {
            changed();
        }
        else if (property == IDs::name)
        {
            clipName.forceUpdateOfCachedValue();
            changed();
        }
    }

    void Clip::valueTreeParentChanged (juce::ValueTree& tree)
    {
        if (tree == state)
            updateParent();
    }

    void Clip::updateParent()
    {
        ClipOwner* newParent = nullptr;
        const auto parentState = state.getParent();

        if (parentState.isValid() && TrackList::isTrack (parentState))
        {
            const auto found = edit.trackCache.find (EditItemID::fromID (parentState));

            if (found != edit.trackCache.end())
                newParent = dynamic_cast<ClipTrack*> (found->second);
        }
        else if (parentState.isValid() && parentState.hasType (IDs::CLIPSLOT))
        {
            const auto found = edit.clipSlotCache.find (EditItemID::fromID (parentState));

            if (found != edit.clipSlotCache.end())
                newParent = found->second;
        }

        // Container clips hold clips too: they are found here once they exist.
        setParent (newParent);
    }

    //==============================================================================
    Clip::Ptr findOrCreateClip (const juce::ValueTree& v, ClipOwner& owner)
    {
        auto& edit = owner.getOwnerEdit();
        const auto id = EditItemID::readOrMakeID (edit, v);

        {
            auto& clips = liveClipsOf (edit);
            auto found = clips.find (id);

            if (found != clips.end() && found->second->state == v)
                return found->second;
        }

        auto clip = createClipObject (v, id, owner);

        if (clip != nullptr)
        {
            clip->initialise();
            clip->Selectable::changed();
            clip->cancelPendingChangeNotice();
        }

        return clip;
    }

    Clip::Ptr createClipObject (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
    {
        CRASH_TRACER;

        auto type = v.getType();

        if (type == IDs::CLIP)
            type = TrackItem::typeToIdentifier (TrackItem::stringToType (v.getProperty (IDs::type).toString()));

        if (type == IDs::MIDICLIP)
            return new MidiClip (v, id, owner);

        if (type == IDs::MARKERCLIP)
            return new MarkerClip (v, id, owner);

        if (type == IDs::AUDIOCLIP)
            return new WaveAudioClip (v, id, owner);

        if (type == IDs::STEPCLIP)
            return new StepClip (v, id, owner);

        if (type == IDs::EDITCLIP)
            return new EditClip (v, id, owner);

        if (type == IDs::ARRANGERCLIP)
            return new ArrangerClip (v, id, owner);

        if (type == IDs::CHORDCLIP)
            return new ChordClip (v, id, owner);

        // The other kinds of clip are made here as their classes join the engine.
        return {};
    }
} // namespace ostrel::engine
