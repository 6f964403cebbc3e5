#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>

namespace ostrel::engine
{
    class Edit;
    class PluginWindowState;

    /** What every plugin is constructed from. */
    struct PluginCreationInfo
    {
        Edit& edit;
        juce::ValueTree state;
        bool isNewPlugin = false;
    };

    /** The base of every plugin of an edit. */
    class Plugin : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Plugin>;

        explicit Plugin (PluginCreationInfo);
        ~Plugin() override;

        Edit& edit;
        juce::ValueTree state;

        /** The plugin's window. */
        std::unique_ptr<PluginWindowState> windowState;

    private:
        JUCE_DECLARE_NON_COPYABLE (Plugin)
    };
} // namespace ostrel::engine
