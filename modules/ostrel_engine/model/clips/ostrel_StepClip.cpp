#include "ostrel_StepClip.h"

#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    StepClip::StepClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : Clip (v, owner, id, Type::step)
    {
        mute.referTo (state, "mute", &edit.getUndoManager(), false);
    }

    StepClip::~StepClip() = default;

    bool StepClip::canBeAddedTo (ClipOwner& owner)
    {
        return isAudioTrackOwner (owner);
    }

    void StepClip::setMuted (bool shouldBeMuted)
    {
        mute = shouldBeMuted;
    }

    juce::Colour StepClip::getDefaultColour() const
    {
        return juce::Colours::red.withHue (1.0f / 3.0f);
    }

    juce::String StepClip::getSelectableDescription()
    {
        return TRANS ("Step Clip") + " - \"" + getName() + "\"";
    }
} // namespace ostrel::engine
