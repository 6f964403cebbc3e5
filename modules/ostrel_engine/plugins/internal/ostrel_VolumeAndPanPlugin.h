#pragma once

#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    /** The level and pan of an audio track, and the edit's master fader.

        The level is stored as a fader position ("volume", 0 to 1, 0 dB at exp (-0.3)) and the pan
        from -1 (left) to +1 (right); its two parameters move them.
    */
    class VolumeAndPanPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "volume";

        /** isMasterVolume is true only for the edit's master fader. */
        VolumeAndPanPlugin (PluginCreationInfo, bool isMasterVolume = false);
        ~VolumeAndPanPlugin() override;

        /** The state of a new plugin: a "PLUGIN" element with "type" = "volume" and nothing else. */
        static juce::ValueTree create();

        juce::String getName() const override;
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return getName(); }

        const bool isMasterVolume;

        juce::CachedValue<float> volume, pan;
        juce::CachedValue<bool> applyToMidi, ignoreVca, polarity;
        juce::CachedValue<int> panLaw;

        /** "volume" and "pan" ("master volume" and "master pan" on the master fader). */
        AutomatableParameter::Ptr volParam, panParam;

    private:
        JUCE_DECLARE_NON_COPYABLE (VolumeAndPanPlugin)
    };
} // namespace ostrel::engine
