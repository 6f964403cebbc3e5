#pragma once

#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    /** Marks the place in a plugin chain whose signal a track's level meter shows; it does no
        processing of its own. */
    class LevelMeterPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "level";

        explicit LevelMeterPlugin (PluginCreationInfo);
        ~LevelMeterPlugin() override;

        /** The state of a new plugin: a "PLUGIN" element with "type" = "level" and nothing else. */
        static juce::ValueTree create();

        /** "Level Meter", translated. */
        juce::String getName() const override;
        juce::String getPluginType() override { return xmlTypeName; }

        /** "Level Meter Plugin", translated. */
        juce::String getSelectableDescription() override;

    private:
        JUCE_DECLARE_NON_COPYABLE (LevelMeterPlugin)
    };
} // namespace ostrel::engine
