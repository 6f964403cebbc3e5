#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    class Edit;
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

        //==============================================================================
        /** A factory of one built-in plugin type, found by its type name. */
        class BuiltInType
        {
        public:
            explicit BuiltInType (const juce::String& name)
                : type (name)
            {
            }

            virtual ~BuiltInType() = default;

            /** Makes a plugin of the type; never returns null. */
            virtual Plugin::Ptr create (PluginCreationInfo) = 0;

            const juce::String type;

        private:
            JUCE_DECLARE_NON_COPYABLE (BuiltInType)
        };

        /** The factory of plugin class T, named by T::xmlTypeName. */
        template <typename T>
        class BuiltInTypeBase : public BuiltInType
        {
        public:
            BuiltInTypeBase()
                : BuiltInType (T::xmlTypeName)
            {
            }

            Plugin::Ptr create (PluginCreationInfo info) override { return new T (info); }
        };

        /** Registers a type; one whose name is already registered is deleted (the first stays). */
        void addBuiltInType (std::unique_ptr<BuiltInType>);

        /** A plugin for an existing "PLUGIN" state (given an item identifier when it has none),
            or null when no type can make one. */
        Plugin::Ptr createPlugin (Edit&, const juce::ValueTree& state, bool isNew);

        juce::AudioPluginFormatManager pluginFormatManager;
        juce::KnownPluginList knownPluginList;

        Engine& engine;

    private:
        juce::OwnedArray<BuiltInType> builtInTypes;

        JUCE_DECLARE_NON_COPYABLE (PluginManager)
    };
} // namespace ostrel::engine
