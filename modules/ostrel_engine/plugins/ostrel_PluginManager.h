#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's factory and registry of plugins: the hosting formats, the known-plugin list
        kept in the setting "knownPluginList64", and the built-in plugin types.
    */
    class PluginManager
    {
    public:
        explicit PluginManager (Engine&);
        ~PluginManager();

        /** Prepares the plugin formats and the known-plugin list and registers the built-in types. */
        void initialise();

        juce::AudioPluginFormatManager pluginFormatManager;
        juce::KnownPluginList knownPluginList;

        Engine& engine;

    private:
        JUCE_DECLARE_NON_COPYABLE (PluginManager)
    };
} // namespace ostrel::engine
