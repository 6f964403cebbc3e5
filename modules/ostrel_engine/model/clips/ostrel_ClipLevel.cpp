#include "ostrel_ClipLevel.h"

namespace ostrel::engine
{
    ClipLevel::ClipLevel (juce::ValueTree& clipState, juce::UndoManager* um,
                          const juce::Identifier& gainProperty,
                          const juce::Identifier& panProperty,
                          const juce::Identifier& muteProperty)
    {
        dbGain.referTo (clipState, gainProperty, um, 0.0f);

        if (panProperty.isValid())
            pan.referTo (clipState, panProperty, um, 0.0f);

        mute.referTo (clipState, muteProperty, um, false);
    }
} // namespace ostrel::engine
