#pragma once

#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    /** The fader of a folder track: scales the level of every track inside the folder. */
    class VCAPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "vca";

        explicit VCAPlugin (PluginCreationInfo);
        ~VCAPlugin() override;

        /** The state of a new plugin: a "PLUGIN" element with "type" = "vca" and nothing else. */
        static juce::ValueTree create();

        /** "VCA", translated. */
        juce::String getName() const override;
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return getName(); }
        bool allowedOnFolderTrack() override { return true; }

    private:
        JUCE_DECLARE_NON_COPYABLE (VCAPlugin)
    };
} // namespace ostrel::engine
