#pragma once

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>

namespace ostrel::engine::test
{
    /** A plugin type of the edit tests: counts the times it writes its state, records the plugins
        it is told changed, and, when its element says so, reports a state change ("noteOnLoad") or
        marks the edit changed ("markOnLoad") as soon as it is made. */
    class RecordingPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "recordingPlugin";

        explicit RecordingPlugin (PluginCreationInfo info)
            : Plugin (info)
        {
            if (state.getProperty ("noteOnLoad"))
                info.edit.notePluginStateChange (*this);

            if (state.getProperty ("markOnLoad"))
                info.edit.markAsChanged();
        }

        ~RecordingPlugin() override { notifyListenersOfDeletion(); }

        juce::String getName() const override { return state.getProperty ("name").toString(); }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return "Recording Plugin"; }

        void flushPluginStateToValueTree() override
        {
            ++flushes;
            Plugin::flushPluginStateToValueTree();
        }

        void followMirroredPlugin (Plugin& changed) override { mirrorUpdates.add (&changed); }

        int flushes = 0;
        juce::Array<Plugin*> mirrorUpdates;
    };
} // namespace ostrel::engine::test
