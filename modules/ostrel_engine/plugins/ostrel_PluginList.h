#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine
{
    class Clip;
    class Edit;
    class Track;

    /** The ordered plugins of a track, a clip or the edit's master list: one live plugin object
        for every "PLUGIN" child of one branch of the edit's tree, in the order of the children.
        The plugin objects come from the edit's plugin cache.
    */
    class PluginList
    {
    public:
        explicit PluginList (Edit&);
        ~PluginList();

        /** Binds the list to the branch and makes the plugin objects of its "PLUGIN" children. */
        void initialise (const juce::ValueTree& branch);

        /** The live plugins in list order; empty before initialise(). */
        Plugin::Array getPlugins() const;

        /** The position of the plugin in the list, or -1. */
        int indexOf (const Plugin*) const;

        /** True for the edit's master list: the list has no track, or its track is the master track. */
        bool isForMaster() const;

        /** Whether one more plugin fits under the edit's limits for this list. */
        bool hasRoomForPlugin() const;

        /** Puts the plugin of the state into the list at the index (after the last plugin for
            an index outside the list), undoably. The owner may refuse the plugin, with a warning;
            a full list refuses it silently. Returns the plugin, or null when nothing was inserted. */
        Plugin::Ptr insertPlugin (const juce::ValueTree& pluginState, int index);

        /** Appends the plugins of a new track: a VCA plugin when useVCA is set, else a volume and
            pan plugin and then a level meter. */
        void addStandardTrackPlugins (bool useVCA);

        void setTrackAndClip (Track* track, Clip* clip)
        {
            owningTrack = track;
            owningClip = clip;
        }

        Track* getOwnerTrack() const noexcept { return owningTrack; }
        Clip* getOwnerClip() const noexcept { return owningClip; }

        juce::ValueTree state;
        Edit& edit;

    private:
        struct ObjectList;

        Track* owningTrack = nullptr;
        Clip* owningClip = nullptr;
        std::unique_ptr<ObjectList> objectList;

        JUCE_DECLARE_NON_COPYABLE (PluginList)
    };
} // namespace ostrel::engine
