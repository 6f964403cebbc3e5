#pragma once

#include <memory>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/edit/ostrel_EditItem.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class AudioTrack;

    /** One clip-launcher slot of an audio track: a "CLIPSLOT" element that holds at most one
        clip. It enters the edit's clip-slot map under its identifier while it exists.
        Message thread only.
    */
    class ClipSlot : public EditItem
        , public Selectable
        , public ClipOwner
    {
    public:
        ClipSlot (const juce::ValueTree&, AudioTrack&);
        ~ClipSlot() override;

        /** "Clip Slot", translated. */
        juce::String getName() const override;
        juce::String getSelectableDescription() override;

        /** Makes the clip the slot's only clip: a clip already there leaves, the new clip's element
            leaves its parent and becomes the slot element's last child (all undoable). Null does
            nothing. */
        void setClip (Clip*);

        /** The record destination of the edit's playback context whose target is this slot, or
            null (always null without a playback context). */
        InputDeviceInstance::Destination* getInputDestination();

        //==============================================================================
        juce::ValueTree& getOwnerState() override { return state; }
        EditItemID getOwnerItemID() override { return itemID; }
        Selectable* getOwnerSelectable() override { return this; }
        Edit& getOwnerEdit() override;

        void onClipCreated (Clip&) override {}
        void onClipListChanged() override {}
        void onClipOrderChanged() override {}
        void onClipMoved() override {}

        juce::ValueTree state;
        AudioTrack& track;

    private:
        JUCE_DECLARE_NON_COPYABLE (ClipSlot)
    };

    //==============================================================================
    /** The clip slots of one audio track, in step with the children of its "CLIPSLOTS" element. */
    class ClipSlotList : public ValueTreeObjectList<ClipSlot>
    {
    public:
        /** Gives every "CLIPSLOT" child an identifier, then builds the slots. */
        ClipSlotList (const juce::ValueTree& clipSlotsState, AudioTrack&);
        ~ClipSlotList() override;

        /** Appends empty slots (undoably) until the list holds at least that many. */
        void ensureNumberOfSlots (int numSlots);

        /** Inserts an empty slot at the index (undoably; an index outside the list appends) and
            returns the slot now at that index, or null when the index lies outside the list. */
        ClipSlot* insertSlot (int index);

        /** The slots, in slot order. */
        juce::Array<ClipSlot*> getClipSlots() const { return objects; }

        juce::ValueTree state;
        AudioTrack& track;

    private:
        bool isSuitableType (const juce::ValueTree&) const override;
        ClipSlot* createNewObject (const juce::ValueTree&) override;
        void deleteObject (ClipSlot*) override;
        void newObjectAdded (ClipSlot*) override {}
        void objectRemoved (ClipSlot*) override {}
        void objectOrderChanged() override {}

        juce::ValueTree makeNewSlotState();

        JUCE_DECLARE_NON_COPYABLE (ClipSlotList)
    };
} // namespace ostrel::engine
