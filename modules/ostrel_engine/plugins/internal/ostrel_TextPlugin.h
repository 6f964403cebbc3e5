#pragma once

#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    /** An inert note among the plugins of a list: a title and a body text. It does no processing
        and never makes a folder track a submix. */
    class TextPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "text";

        explicit TextPlugin (PluginCreationInfo);
        ~TextPlugin() override;

        /** The title, or "Text Plugin" (translated) while the title is empty. */
        juce::String getName() const override;
        juce::String getPluginType() override { return xmlTypeName; }

        /** "Text Plugin", translated. */
        juce::String getSelectableDescription() override;
        bool allowedOnFolderTrack() override { return true; }

        juce::CachedValue<juce::String> title, body;

    private:
        JUCE_DECLARE_NON_COPYABLE (TextPlugin)
    };
} // namespace ostrel::engine
