#pragma once

#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>

namespace ostrel::engine
{
    /** The base of the tracks that hold clips as children of their element: audio, marker,
        chord and arranger tracks. */
    class ClipTrack : public Track
        , public ClipOwner
    {
    public:
        ClipTrack (Edit&, const juce::ValueTree&, bool hasModifierList);
        ~ClipTrack() override;

        juce::ValueTree& getOwnerState() override { return state; }
        EditItemID getOwnerItemID() override { return itemID; }
        Selectable* getOwnerSelectable() override { return this; }
        Edit& getOwnerEdit() override { return edit; }

        void onClipCreated (Clip&) override {}
        void onClipListChanged() override { changed(); }
        void onClipOrderChanged() override { changed(); }
        void onClipMoved() override {}

    private:
        JUCE_DECLARE_NON_COPYABLE (ClipTrack)
    };
} // namespace ostrel::engine
