#pragma once

#include <juce_events/juce_events.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    class Edit;

    /** The live plugin objects of an edit: the one place where they are made and found again,
        so that a state tree never has two plugin objects. Once a second it frees the plugins
        that nothing but the cache holds any more.
    */
    class PluginCache : private juce::Timer
    {
    public:
        explicit PluginCache (Edit&);
        ~PluginCache() override;

        /** The first cached plugin whose "id" is the identifier; null for the invalid identifier. */
        Plugin::Ptr getPluginFor (EditItemID) const;

        /** The cached plugin whose state is this very tree, or null. */
        Plugin::Ptr getPluginFor (const juce::ValueTree&) const;

        /** The cached plugin of the state; when there is none, one made from it by the plugin
            manager and cached. Null when no plugin can be made. */
        Plugin::Ptr getOrCreatePluginFor (const juce::ValueTree&);

        /** A counted copy of the cached plugins, in cache order, taken under the cache's lock. */
        Plugin::Array getPlugins() const;

        /** Returns the cached plugin of the same state when there is one, else caches this one. */
        Plugin::Ptr addPluginToCache (Plugin::Ptr);

        Edit& edit;

    private:
        Plugin::Array cachedPlugins;
        juce::CriticalSection lock;

        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (PluginCache)
    };
} // namespace ostrel::engine
