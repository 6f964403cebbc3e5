#include "ostrel_ChordClip.h"

#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>

namespace ostrel::engine
{
    ChordClip::ChordClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : Clip (v, owner, id, Type::chord)
    {
    }

    ChordClip::~ChordClip()
    {
        notifyListenersOfDeletion();
    }

    bool ChordClip::canBeAddedTo (ClipOwner& owner)
    {
        return dynamic_cast<ChordTrack*> (&owner) != nullptr;
    }

    juce::Colour ChordClip::getDefaultColour() const
    {
        return juce::Colours::red.withHue (1.0f / 9.0f);
    }

    juce::String ChordClip::getSelectableDescription()
    {
        return TRANS ("Chord Clip");
    }
} // namespace ostrel::engine
