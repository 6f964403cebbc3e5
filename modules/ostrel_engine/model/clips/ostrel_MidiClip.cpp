#include "ostrel_MidiClip.h"

#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier mute ("mute"), loopStartBeats ("loopStartBeats"), loopLengthBeats ("loopLengthBeats");
        } // namespace IDs
    }     // namespace

    MidiClip::MidiClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : Clip (v, owner, id, Type::midi)
    {
        auto* um = &edit.getUndoManager();
        mute.referTo (state, IDs::mute, um, false);
        loopStartBeats.referTo (state, IDs::loopStartBeats, um);
        loopLengthBeats.referTo (state, IDs::loopLengthBeats, um);
    }

    MidiClip::~MidiClip() = default;

    bool MidiClip::canBeAddedTo (ClipOwner& owner)
    {
        return isAudioTrackOwner (owner);
    }

    void MidiClip::setMuted (bool shouldBeMuted)
    {
        mute = shouldBeMuted;
    }

    juce::Colour MidiClip::getDefaultColour() const
    {
        return juce::Colours::red.withHue (1.0f / 3.0f);
    }

    juce::String MidiClip::getSelectableDescription()
    {
        return TRANS ("MIDI Clip") + " - \"" + getName() + "\"";
    }
} // namespace ostrel::engine
