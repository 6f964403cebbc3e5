#include "ostrel_ArrangerClip.h"

#include <ostrel_engine/model/tracks/ostrel_ArrangerTrack.h>

namespace ostrel::engine
{
    ArrangerClip::ArrangerClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : Clip (v, owner, id, Type::arranger)
    {
    }

    ArrangerClip::~ArrangerClip()
    {
        notifyListenersOfDeletion();
    }

    bool ArrangerClip::canBeAddedTo (ClipOwner& owner)
    {
        return dynamic_cast<ArrangerTrack*> (&owner) != nullptr;
    }

    juce::Colour ArrangerClip::getDefaultColour() const
    {
        return juce::Colours::red.withHue (7.0f / 9.0f);
    }

    juce::String ArrangerClip::getSelectableDescription()
    {
        return TRANS ("Arranger Clip") + " - \"" + getName() + "\"";
    }
} // namespace ostrel::engine
