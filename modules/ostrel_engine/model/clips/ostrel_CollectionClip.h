#pragma once

#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/tracks/ostrel_TrackItem.h>

namespace ostrel::engine
{
    /** A group of clips shown and moved as one item: on a clip track, the clips that share a
        group identifier; on a folder track, a run of overlapping clips of its tracks. It has no
        element of its own: its track makes and keeps it. */
    class CollectionClip : public TrackItem
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<CollectionClip>;

        /** An empty group at 0 on the track, with no group identifier. */
        explicit CollectionClip (Track&);
        ~CollectionClip() override;

        juce::String getName() const override;
        Track* getTrack() const override { return &track; }
        ClipPosition getPosition() const override { return { range, {} }; }
        juce::String getSelectableDescription() override;

        /** Adds the clip unless it is already in the group. */
        void addClip (Clip*);

        /** Removes every occurrence of the clip, except while the group is dragged. */
        void removeClip (Clip*);

        /** The range becomes the union of the clips' ranges; unchanged without clips. */
        void updatePosition();

        bool containsClip (const Clip* c) const { return clips.contains (const_cast<Clip*> (c)); }
        int getNumClips() const noexcept { return clips.size(); }
        const juce::ReferenceCountedArray<Clip>& getClips() const noexcept { return clips; }

        Track& track;
        core::TimeRange range;

        /** Set while the group is being dragged: its clips are then left as they are. */
        bool dragging = false;

        /** The group identifier the group stands for; invalid for a folder's collection. */
        EditItemID groupID;

    private:
        juce::ReferenceCountedArray<Clip> clips;

        JUCE_DECLARE_NON_COPYABLE (CollectionClip)
    };
} // namespace ostrel::engine
