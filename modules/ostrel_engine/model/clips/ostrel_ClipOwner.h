#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>

namespace ostrel::engine
{
    class Clip;
    class Edit;
    class Selectable;

    /** Mix-in of everything that holds clips as children of its own element: clip tracks,
        clip-launcher slots and container clips.
    */
    class ClipOwner
    {
    public:
        ClipOwner();
        virtual ~ClipOwner();

        /** The tree whose children include the clip states. */
        virtual juce::ValueTree& getOwnerState() = 0;
        virtual EditItemID getOwnerItemID() = 0;
        virtual Selectable* getOwnerSelectable() = 0;
        virtual Edit& getOwnerEdit() = 0;

        /** A clip object was obtained for a new child. */
        virtual void onClipCreated (Clip&) = 0;

        /** A clip joined or left the list. */
        virtual void onClipListChanged() = 0;

        /** The clip children were reordered. */
        virtual void onClipOrderChanged() = 0;

        /** A clip's "start" or "length" changed, or the edit finished loading. */
        virtual void onClipMoved() = 0;

        /** The clips, in the order of their states among the owner state's children; empty
            until the owner's clip list has been made. */
        juce::Array<Clip*> getClips() const;

    private:
        JUCE_DECLARE_NON_COPYABLE (ClipOwner)
    };
} // namespace ostrel::engine
