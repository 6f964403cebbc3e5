#include "ostrel_EngineBehaviour.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <ostrel_engine/control_surfaces/ostrel_ControlSurface.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/plugins/external/ostrel_ExternalPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>

namespace ostrel::engine
{
    EngineBehaviour::~EngineBehaviour() = default;

    juce::ReferenceCountedObjectPtr<Plugin> EngineBehaviour::createCustomPlugin (PluginCreationInfo) { return {}; }
    void EngineBehaviour::initialisePlugin (Plugin&) {}
    std::unique_ptr<juce::PluginDescription> EngineBehaviour::findDescriptionForFileOrID (const juce::String&) { return {}; }
    bool EngineBehaviour::isPluginDisabled (const juce::String&) { return false; }
    void EngineBehaviour::setPluginDisabled (const juce::String&, bool) {}

    bool EngineBehaviour::shouldLoadPlugin (ExternalPlugin& plugin)
    {
        return (plugin.edit.role & Edit::noPluginLoading) == 0;
    }

    void EngineBehaviour::storeExtraPluginState (juce::ValueTree&, juce::AudioPluginInstance&, juce::UndoManager*) {}
    bool EngineBehaviour::allowsOutOfProcessPluginScanning() { return false; }

    bool EngineBehaviour::initialiseDevicesOnStartup() { return true; }
    bool EngineBehaviour::includeSystemAudioDeviceTypes() { return true; }
    bool EngineBehaviour::openAudioInputsByDefault() { return true; }
    bool EngineBehaviour::providesChannelNames() { return false; }
    void EngineBehaviour::fillChannelNames (juce::StringArray&, juce::AudioIODevice*, bool) {}

    bool EngineBehaviour::leaveDisabledPluginsOutOfGraph() { return false; }
    bool EngineBehaviour::auxSendMuteOption (AuxSendPlugin&) { return true; }
    bool EngineBehaviour::useReadAheadTimeStretching() { return false; }
    bool EngineBehaviour::usesAlternateTiming() { return true; }
    void EngineBehaviour::setUsesAlternateTiming (bool) {}
    bool EngineBehaviour::shouldPlayMidiGuideNotes() { return false; }

    int EngineBehaviour::getNumberOfCPUsToUseForAudio()
    {
        return std::max (1, juce::SystemStats::getNumCpus());
    }

    bool EngineBehaviour::trackQueryOverride() { return false; }
    bool EngineBehaviour::recordingContextOption() { return false; }
    void EngineBehaviour::setProcessPriority (int) {}

    juce::String EngineBehaviour::getRecordingFileName (Track&, const juce::String&) { return {}; }
    juce::String EngineBehaviour::getRecordingFolderText (Edit&) { return {}; }
    juce::String EngineBehaviour::getRecordingFileNamePattern() { return "%projectdir%/%edit%_%track%_Take_%take%"; }

    int EngineBehaviour::getMiddleCOctave() { return 4; }
    void EngineBehaviour::setMiddleCOctave (int) {}

    void EngineBehaviour::editFileWritten (Edit&, juce::File) {}
    EditLimits EngineBehaviour::getEditLimits() { return {}; }
    std::unique_ptr<EngineBehaviour::HostObject> EngineBehaviour::createHostObject (int, Edit&) { return {}; }

    juce::Array<Exportable::ReferencedItem> EngineBehaviour::getReferencedItems (Clip&) { return {}; }
    juce::Array<Exportable::ReferencedItem> EngineBehaviour::getReferencedItems (ExternalPlugin&) { return {}; }
    void EngineBehaviour::reassignReferencedItem (ExternalPlugin&, const Exportable::ReferencedItem&, ProjectItemID, double) {}
    void EngineBehaviour::reassignReferencedItem (Clip&, const Exportable::ReferencedItem&, ProjectItemID, double) {}

    bool EngineBehaviour::includeClipSlotsInGraph() { return true; }
    int EngineBehaviour::getGeneratedNoteColour() { return 0; }
    bool EngineBehaviour::ignoreBWavTimestamps() { return false; }

    bool EngineBehaviour::shouldRemapAudioOnTempoChange() { return true; }
    void EngineBehaviour::setRemapAudioOnTempoChange (bool) {}
    bool EngineBehaviour::shouldRemapAutoTempoOnTempoChange() { return true; }
    void EngineBehaviour::setRemapAutoTempoOnTempoChange (bool) {}
    bool EngineBehaviour::shouldRemapMidiOnTempoChange() { return true; }
    void EngineBehaviour::setRemapMidiOnTempoChange (bool) {}
    bool EngineBehaviour::shouldRemapPluginAutomationOnTempoChange() { return true; }
    void EngineBehaviour::setRemapPluginAutomationOnTempoChange (bool) {}
    bool EngineBehaviour::beatLengthDependsOnTimeSignature() { return true; }

    bool EngineBehaviour::playbackNodeOption() { return true; }

    juce::MidiMessageSequence EngineBehaviour::createMidiClipSequence (MidiList&, MidiClip&, MidiList::TimeBase, bool)
    {
        // The MIDI model builds the playback sequence of a clip here once its note lists exist.
        return {};
    }

    int EngineBehaviour::getDefaultLoopedSequenceType() { return 0; }
    bool EngineBehaviour::hostOption() { return false; }

    LevelMeterSettings EngineBehaviour::getLevelMeterSettings() { return {}; }
    void EngineBehaviour::setLevelMeterSettings (LevelMeterSettings) {}

    ClipDefaults EngineBehaviour::getClipDefaults() { return {}; }
    void EngineBehaviour::newClipAdded (Clip&, bool) {}
    bool EngineBehaviour::addsMinimumFadesToNewClips() { return false; }

    ControlSurfaceSet EngineBehaviour::getControlSurfacesToCreate() { return {}; }
    std::unique_ptr<ControlSurface> EngineBehaviour::createCustomControlSurface (ExternalControllerManager&, const juce::XmlElement&) { return {}; }
    juce::ReferenceCountedObjectPtr<RackType> EngineBehaviour::createPresetRackType (int, Edit&) { return {}; }

    bool EngineBehaviour::useMultichannelFileReading() { return false; }
} // namespace ostrel::engine
