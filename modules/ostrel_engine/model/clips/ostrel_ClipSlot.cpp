#include "ostrel_ClipSlot.h"

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier clipSlotType ("CLIPSLOT"), idProperty ("id");
    }

    ClipSlot::ClipSlot (const juce::ValueTree& v, AudioTrack& owner)
        : EditItem (owner.edit, EditItemID::readOrMakeID (owner.edit, v))
        , state (v)
        , track (owner)
    {
        initialiseClipList (edit, state);

        if (itemID.isValid())
            edit.clipSlotCache[itemID] = this;
    }

    ClipSlot::~ClipSlot()
    {
        notifyListenersOfDeletion();

        if (itemID.isValid())
        {
            // Only this slot's own entry: a newer slot under the same identifier keeps its place.
            auto found = edit.clipSlotCache.find (itemID);

            if (found != edit.clipSlotCache.end() && found->second == this)
                edit.clipSlotCache.erase (found);
        }

        deleteClipList();
    }

    juce::String ClipSlot::getName() const
    {
        return TRANS ("Clip Slot");
    }

    juce::String ClipSlot::getSelectableDescription()
    {
        return TRANS ("Clip Slot");
    }

    Edit& ClipSlot::getOwnerEdit()
    {
        return track.edit;
    }

    void ClipSlot::setClip (Clip* clip)
    {
        if (clip == nullptr)
            return;

        Clip::Ptr keepAlive (clip);
        auto* um = &edit.getUndoManager();

        for (auto* existing : getClips())
            if (existing != clip)
                existing->removeFromParent();

        auto clipState = clip->state;

        if (auto oldParent = clipState.getParent(); oldParent.isValid())
            oldParent.removeChild (clipState, um);

        state.appendChild (clipState, um);
    }

    InputDeviceInstance::Destination* ClipSlot::getInputDestination()
    {
        auto* context = edit.getTransport().getCurrentPlaybackContext();

        if (context == nullptr)
            return nullptr;

        const auto slotID = EditItemID::fromVar (state.getProperty (idProperty));

        for (auto* instance : context->getAllInputs())
            for (auto* destination : instance->getDestinations())
                if (destination->targetID == slotID)
                    return destination;

        return nullptr;
    }

    //==============================================================================
    ClipSlotList::ClipSlotList (const juce::ValueTree& v, AudioTrack& owner)
        : ValueTreeObjectList<ClipSlot> (v)
        , state (v)
        , track (owner)
    {
        for (const auto& child : state)
            if (child.hasType (clipSlotType))
                EditItemID::readOrMakeID (track.edit, child);

        rebuildObjects();
    }

    ClipSlotList::~ClipSlotList()
    {
        freeObjects();
    }

    bool ClipSlotList::isSuitableType (const juce::ValueTree& v) const
    {
        return v.hasType (clipSlotType);
    }

    ClipSlot* ClipSlotList::createNewObject (const juce::ValueTree& v)
    {
        return new ClipSlot (v, track);
    }

    void ClipSlotList::deleteObject (ClipSlot* slot)
    {
        delete slot;
    }

    juce::ValueTree ClipSlotList::makeNewSlotState()
    {
        juce::ValueTree v (clipSlotType);
        EditItemID::readOrMakeID (track.edit, v);
        return v;
    }

    void ClipSlotList::ensureNumberOfSlots (int numSlots)
    {
        auto* um = &track.edit.getUndoManager();

        for (int i = numSlots - objects.size(); --i >= 0;)
            state.appendChild (makeNewSlotState(), um);
    }

    ClipSlot* ClipSlotList::insertSlot (int index)
    {
        state.addChild (makeNewSlotState(), index, &track.edit.getUndoManager());
        return juce::isPositiveAndBelow (index, objects.size()) ? objects.getUnchecked (index) : nullptr;
    }
} // namespace ostrel::engine
