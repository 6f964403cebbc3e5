#include "ostrel_WaveAudioClip.h"

namespace ostrel::engine
{
    WaveAudioClip::WaveAudioClip (const juce::ValueTree& v, EditItemID id, ClipOwner& owner)
        : AudioClipBase (v, id, Type::wave, owner)
    {
    }

    WaveAudioClip::~WaveAudioClip()
    {
        notifyListenersOfDeletion();
    }

    juce::Colour WaveAudioClip::getDefaultColour() const
    {
        return juce::Colours::red.withHue (2.0f / 3.0f);
    }

    juce::String WaveAudioClip::getSelectableDescription()
    {
        return TRANS ("Audio Clip") + " - \"" + getName() + "\"";
    }

    bool WaveAudioClip::hasAnyTakes() const
    {
        return state.getChildWithName ("TAKES").getNumChildren() > 0;
    }
} // namespace ostrel::engine
