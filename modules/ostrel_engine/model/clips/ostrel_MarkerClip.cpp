#include "ostrel_MarkerClip.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_MarkerManager.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier markerID ("markerID");
        } // namespace IDs
    }     // namespace

    MarkerClip::MarkerClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : Clip (v, owner, id, Type::marker)
    {
    }

    MarkerClip::~MarkerClip()
    {
        notifyListenersOfDeletion();
    }

    void MarkerClip::initialise()
    {
        Clip::initialise();

        auto* um = &edit.getUndoManager();
        markerID.referTo (state, IDs::markerID, um, 0);

        if (! state.hasProperty (IDs::markerID))
            markerID = edit.getMarkerManager().getNextUniqueID (1);

        if (getName() == TRANS ("New Marker"))
            setName (getDefaultName (markerID.get()));

        speedRatio = 1.0;
    }

    juce::String MarkerClip::getDefaultName (int number)
    {
        return TRANS ("Marker") + " " + juce::String (number);
    }

    void MarkerClip::setMarkerID (int newNumber)
    {
        if (getName() == getDefaultName (markerID.get()))
            setName (getDefaultName (newNumber));

        markerID = newNumber;
    }

    bool MarkerClip::canBeAddedTo (ClipOwner& owner)
    {
        return dynamic_cast<MarkerTrack*> (&owner) != nullptr;
    }

    juce::Colour MarkerClip::getDefaultColour() const
    {
        // A stored sync other than the two known ones is shown as following the beats.
        const auto hue = getSyncType() == syncAbsolute ? 0.0f : 1.0f / 9.0f;
        return juce::Colours::red.withHue (hue);
    }

    juce::String MarkerClip::getSelectableDescription()
    {
        return TRANS ("Marker Clip") + " - \"" + getName() + "\"";
    }

    void MarkerClip::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        if (tree == state && property == IDs::markerID)
        {
            markerID.forceUpdateOfCachedValue();
            changed();
        }

        Clip::valueTreePropertyChanged (tree, property);
    }
} // namespace ostrel::engine
