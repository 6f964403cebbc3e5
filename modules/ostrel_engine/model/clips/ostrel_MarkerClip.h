#pragma once

#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    /** A numbered marker on the edit's marker track; its element is a "MARKERCLIP". */
    class MarkerClip : public Clip
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MarkerClip>;

        MarkerClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~MarkerClip() override;

        /** Binds the number; a marker without one gets the first number from 1 that no marker
            uses, and one still named "New Marker" is named after its number. */
        void initialise() override;

        int getMarkerID() const { return markerID.get(); }

        /** Renumbers the marker (undoable); a marker still named after its old number is named
            after the new one. */
        void setMarkerID (int);

        bool isMidi() const override { return false; }
        bool isMuted() const override { return false; }

        /** Only the marker track takes marker clips. */
        bool canBeAddedTo (ClipOwner&) override;

        /** Opaque red for a marker that keeps its time, orange for one that follows the beats. */
        juce::Colour getDefaultColour() const override;

        juce::String getSelectableDescription() override;

    protected:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    private:
        juce::CachedValue<int> markerID;

        static juce::String getDefaultName (int number);

        JUCE_DECLARE_NON_COPYABLE (MarkerClip)
    };
} // namespace ostrel::engine
