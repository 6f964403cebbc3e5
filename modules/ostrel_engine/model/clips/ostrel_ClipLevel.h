#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>

namespace ostrel::engine
{
    /** A clip's gain in decibels, pan and mute, bound to properties of the clip's element.
        The clip shares it with the playback graph, which reads the values on the audio thread. */
    class ClipLevel
    {
    public:
        /** Binds the three values; the property names differ between clip kinds (audio clips
            keep the gain in "gain", MIDI and step clips in "volDb"). A null pan property leaves
            the pan unbound, at 0. */
        ClipLevel (juce::ValueTree& clipState, juce::UndoManager*,
                   const juce::Identifier& gainProperty,
                   const juce::Identifier& panProperty,
                   const juce::Identifier& muteProperty);

        juce::CachedValue<AtomicWrapper<float>> dbGain, pan;
        juce::CachedValue<AtomicWrapper<bool>> mute;

    private:
        JUCE_DECLARE_NON_COPYABLE (ClipLevel)
    };
} // namespace ostrel::engine
