#pragma once

#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/model/automation/ostrel_AutomatableEditItem.h>
#include <ostrel_engine/model/clips/ostrel_Exportable.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class Edit;
    class Engine;
    class PluginWindowState;

    /** What every plugin is constructed from. */
    struct PluginCreationInfo
    {
        Edit& edit;
        juce::ValueTree state;
        bool isNewPlugin = false;
    };

    /** The base of every plugin of an edit: the live view of one "PLUGIN" element. */
    class Plugin : public Selectable
        , public juce::ReferenceCountedObject
        , public Exportable
        , public AutomatableEditItem
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Plugin>;
        using Array = juce::ReferenceCountedArray<Plugin>;

        explicit Plugin (PluginCreationInfo);
        ~Plugin() override;

        //==============================================================================
        /** The kind text stored as "type". */
        virtual juce::String getPluginType() = 0;

        /** Switches the plugin on or off; a plugin that cannot be disabled stays on. */
        virtual void setEnabled (bool);

        /** Called by a plugin list that takes the plugin in, and when its owner track's name or
            colour changed. */
        virtual void sendTrackDetails() {}

        /** Whether the plugin may be switched off. */
        virtual bool canBeDisabled() { return true; }

        /** Whether the plugin may sit in the edit's master list (and so on the master track). */
        virtual bool allowedInMasterList() { return true; }

        /** Whether the plugin may sit on a folder track. */
        virtual bool allowedOnFolderTrack() { return false; }

        /** Told that a plugin of the edit changed, so that a plugin mirroring it can copy it. */
        virtual void followMirroredPlugin (Plugin& changedPlugin) {}

        /** Brings the plugin fully up before the edit is rendered. */
        virtual void initialiseFully() {}

        /** Told that the edit's source files may have moved: a plugin that reads files of its
            own looks them up again. */
        virtual void sourceMediaChanged() {}

        /** Whether the plugin makes sound of its own from MIDI. */
        virtual bool isSynth() { return false; }

        /** Whether audio given to the plugin reaches its output. */
        virtual bool takesAudioInput() { return ! isSynth(); }

        /** Whether the plugin reacts to MIDI. */
        virtual bool takesMidiInput() { return false; }

        /** The plugin's name for a note (channel 1 to 16): true, with the name, when it knows one. */
        virtual bool getMidiNoteName (int /*note*/, int /*midiChannel*/, juce::String& /*name*/) { return false; }

        /** The plugin's name for a program of a bank: true, with the name, when it knows one. */
        virtual bool getMidiProgramName (int /*program*/, int /*bank*/, juce::String& /*name*/) { return false; }

        /** The plugin's name for a bank: true, with the name, when it knows one. */
        virtual bool getMidiBankName (int /*bank*/, juce::String& /*name*/) { return false; }

        /** How long, in seconds, the plugin goes on sounding after its input stops. */
        virtual double getTailLength() { return 0.0; }

        //==============================================================================
        bool isEnabled() const noexcept { return enabled.get(); }
        bool isProcessingEnabled() const noexcept { return processing.get(); }
        bool isFrozen() const noexcept { return frozen.get(); }

        /** Sets the plugin's own "process" flag, through the edit's undo manager. */
        void setProcessingEnabled (bool);

        /** Takes the plugin's element out of the list it sits in, through the edit's undo manager;
            a plugin wrapped for a rack takes its wrapper out of the rack. */
        void removeFromParent();

        juce::UndoManager* getUndoManager() const noexcept;

        /** Makes a parameter owned by this plugin and registers it; the plugin holds the reference. */
        AutomatableParameter* addParam (const juce::String& paramID, const juce::String& name, juce::NormalisableRange<float> valueRange);

        //==============================================================================
        Engine& engine;
        juce::ValueTree state;

        /** The plugin's window. */
        std::unique_ptr<PluginWindowState> windowState;

        /** The audio track that feeds the plugin's side-chain input; invalid for none. */
        juce::CachedValue<EditItemID> sidechainSourceID;

    private:
        juce::CachedValue<AtomicWrapper<bool>> enabled;
        juce::CachedValue<bool> frozen, processing;

        JUCE_DECLARE_NON_COPYABLE (Plugin)
    };
} // namespace ostrel::engine
