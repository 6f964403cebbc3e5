#pragma once

#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    /** A section of the arrangement on the edit's arranger track; its element is an "ARRANGERCLIP". */
    class ArrangerClip : public Clip
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ArrangerClip>;

        ArrangerClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~ArrangerClip() override;

        bool isMidi() const override { return false; }
        bool isMuted() const override { return false; }

        /** Only the arranger track takes these clips. */
        bool canBeAddedTo (ClipOwner&) override;

        /** Opaque, hue 7/9. */
        juce::Colour getDefaultColour() const override;

        juce::String getSelectableDescription() override;

    private:
        JUCE_DECLARE_NON_COPYABLE (ArrangerClip)
    };
} // namespace ostrel::engine
