#include "ostrel_StepClip.h"

#include <ostrel_engine/model/clips/ostrel_ClipLevel.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    StepClip::StepClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : Clip (v, owner, id, Type::step)
        , level (std::make_shared<ClipLevel> (state, &edit.getUndoManager(), "volDb", juce::Identifier(), "mute"))
    {
        auto* um = &edit.getUndoManager();
        loopStartBeats.referTo (state, "loopStartBeats", um);
        loopLengthBeats.referTo (state, "loopLengthBeats", um);
    }

    StepClip::~StepClip() = default;

    bool StepClip::canBeAddedTo (ClipOwner& owner)
    {
        return isAudioTrackOwner (owner);
    }

    bool StepClip::isMuted() const
    {
        return level->mute.get();
    }

    void StepClip::setMuted (bool shouldBeMuted)
    {
        level->mute = shouldBeMuted;
    }

    bool StepClip::canLoop() const
    {
        return dynamic_cast<ClipSlot*> (getParent()) != nullptr;
    }

    bool StepClip::isLooping() const
    {
        return canLoop() && loopLengthBeats.get() > core::BeatDuration();
    }

    core::BeatPosition StepClip::getLoopStartBeats() const
    {
        return canLoop() ? loopStartBeats.get() : core::BeatPosition();
    }

    core::BeatDuration StepClip::getLoopLengthBeats() const
    {
        return canLoop() ? loopLengthBeats.get() : core::BeatDuration();
    }

    void StepClip::setUsesGlobalLaunchQuantisation (bool useGlobal)
    {
        state.setProperty ("useClipLaunchQuantisation", ! useGlobal, &edit.getUndoManager());
    }

    bool StepClip::usesGlobalLaunchQuantisation() const
    {
        return ! (bool) state.getProperty ("useClipLaunchQuantisation");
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
