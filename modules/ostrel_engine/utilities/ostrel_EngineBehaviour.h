#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/model/clips/ostrel_Exportable.h>

namespace juce
{
    class AudioIODevice;
    class AudioPluginInstance;
    class PluginDescription;
    class UndoManager;
    class ValueTree;
    class XmlElement;
} // namespace juce

namespace ostrel::engine
{
    class AuxSendPlugin;
    class Clip;
    class ControlSurface;
    class Edit;
    class ExternalControllerManager;
    class ExternalPlugin;
    class MidiClip;
    class Plugin;
    class RackType;
    class Track;
    struct PluginCreationInfo;

    /** Limits of one edit. */
    struct EditLimits
    {
        int maxNumTracks = 400;
        int maxClipsInTrack = 1500;
        int pluginsPerClip = 5;
        int pluginsPerTrack = 16;
        int pluginsInMasterList = 4;
    };

    /** The ballistics of level meters. */
    struct LevelMeterSettings
    {
        int maxPeakAgeMs = 2000;  ///< negative: hold for ever
        float decaySpeed = 48.0f; ///< dB per second
    };

    /** Defaults of new audio clips. */
    struct ClipDefaults
    {
        bool useProxyFile = true;
        int resamplingQuality = 0; ///< 0 "lagrange", 1 "sincFast", 2 "sincMedium", 3 "sincBest"
    };

    /** Which families of built-in control surfaces may be created. */
    struct ControlSurfaceSet
    {
        bool mackieMCU = true;
        bool mackieC4 = true;
        bool iconProG2 = true;
        bool tranzport = true;
        bool alphaTrack = true;
        bool remoteSL = true;
        bool unused = true;
        bool automap = true;
    };

    //==============================================================================
    /** The host's policies. Every operation has a working default, so an engine built
        without a host behaviour runs on these defaults; a host derives to change them.
    */
    class EngineBehaviour
    {
    public:
        EngineBehaviour() = default;
        virtual ~EngineBehaviour();

        /** A host can hand back an object of its own from createHostObject. */
        struct HostObject
        {
            virtual ~HostObject() = default;
        };

        // Plugins
        virtual juce::ReferenceCountedObjectPtr<Plugin> createCustomPlugin (PluginCreationInfo);
        virtual void initialisePlugin (Plugin&);
        virtual std::unique_ptr<juce::PluginDescription> findDescriptionForFileOrID (const juce::String&);
        virtual bool isPluginDisabled (const juce::String& pluginID);
        virtual void setPluginDisabled (const juce::String& pluginID, bool disabled);
        virtual bool shouldLoadPlugin (ExternalPlugin&);
        virtual void storeExtraPluginState (juce::ValueTree& pluginState, juce::AudioPluginInstance&, juce::UndoManager*);
        virtual bool allowsOutOfProcessPluginScanning();

        // Devices
        virtual bool initialiseDevicesOnStartup();
        virtual bool includeSystemAudioDeviceTypes();
        virtual bool openAudioInputsByDefault();
        virtual bool providesChannelNames();
        virtual void fillChannelNames (juce::StringArray& names, juce::AudioIODevice*, bool isInput);

        // Playback graph
        virtual bool leaveDisabledPluginsOutOfGraph();
        virtual bool auxSendMuteOption (AuxSendPlugin&);
        virtual bool useReadAheadTimeStretching();
        virtual bool usesAlternateTiming();
        virtual void setUsesAlternateTiming (bool);
        virtual bool shouldPlayMidiGuideNotes();
        virtual int getNumberOfCPUsToUseForAudio();
        virtual bool trackQueryOverride();
        virtual bool recordingContextOption();
        virtual void setProcessPriority (int level);

        // Recording
        virtual juce::String getRecordingFileName (Track& target, const juce::String& fileExtension);
        virtual juce::String getRecordingFolderText (Edit&);
        virtual juce::String getRecordingFileNamePattern();

        virtual int getMiddleCOctave();
        virtual void setMiddleCOctave (int);

        virtual void editFileWritten (Edit&, juce::File);
        virtual EditLimits getEditLimits();
        virtual std::unique_ptr<HostObject> createHostObject (int kind, Edit&);

        // Referenced media for export
        virtual juce::Array<Exportable::ReferencedItem> getReferencedItems (Clip&);
        virtual juce::Array<Exportable::ReferencedItem> getReferencedItems (ExternalPlugin&);
        virtual void reassignReferencedItem (ExternalPlugin&, const Exportable::ReferencedItem&, ProjectItemID newItemID, double newStartTime);
        virtual void reassignReferencedItem (Clip&, const Exportable::ReferencedItem&, ProjectItemID newItemID, double newStartTime);

        virtual bool includeClipSlotsInGraph();
        virtual int getGeneratedNoteColour();
        virtual bool ignoreBWavTimestamps();

        // Tempo changes
        virtual bool shouldRemapAudioOnTempoChange();
        virtual void setRemapAudioOnTempoChange (bool);
        virtual bool shouldRemapAutoTempoOnTempoChange();
        virtual void setRemapAutoTempoOnTempoChange (bool);
        virtual bool shouldRemapMidiOnTempoChange();
        virtual void setRemapMidiOnTempoChange (bool);
        virtual bool shouldRemapPluginAutomationOnTempoChange();
        virtual void setRemapPluginAutomationOnTempoChange (bool);
        virtual bool beatLengthDependsOnTimeSignature();

        virtual bool playbackNodeOption();
        virtual juce::MidiMessageSequence createMidiClipSequence (MidiList&, MidiClip&, MidiList::TimeBase, bool generateMPE);
        virtual int getDefaultLoopedSequenceType();
        virtual bool hostOption();

        virtual LevelMeterSettings getLevelMeterSettings();
        virtual void setLevelMeterSettings (LevelMeterSettings);

        // New clips
        virtual ClipDefaults getClipDefaults();
        virtual void newClipAdded (Clip&, bool fromRecording);
        virtual bool addsMinimumFadesToNewClips();

        // Control surfaces and racks
        virtual ControlSurfaceSet getControlSurfacesToCreate();
        virtual std::unique_ptr<ControlSurface> createCustomControlSurface (ExternalControllerManager&, const juce::XmlElement&);
        virtual juce::ReferenceCountedObjectPtr<RackType> createPresetRackType (int presetIndex, Edit&);

        virtual bool useMultichannelFileReading();

    private:
        JUCE_DECLARE_NON_COPYABLE (EngineBehaviour)
    };
} // namespace ostrel::engine
