#pragma once

// Master header of the ostrel_engine module: includes every public header of the module.

#include <juce_core/juce_core.h>

#include <ostrel_engine/utilities/ostrel_AudioFadeCurve.h>
#include <ostrel_engine/utilities/ostrel_AudioUtilities.h>
#include <ostrel_engine/utilities/ostrel_BandlimitedWaveLookupTables.h>
#include <ostrel_engine/utilities/ostrel_FileDragList.h>
#include <ostrel_engine/utilities/ostrel_FileUtilities.h>
#include <ostrel_engine/utilities/ostrel_Oscillators.h>
#include <ostrel_engine/utilities/ostrel_PanLaw.h>
#include <ostrel_engine/utilities/ostrel_ValueTexts.h>

#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_AudioScratchBuffer.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>
#include <ostrel_engine/audio_files/ostrel_BufferedAudioFileManager.h>
#include <ostrel_engine/control_surfaces/ostrel_ControlSurface.h>
#include <ostrel_engine/control_surfaces/ostrel_ExternalControllerManager.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_MidiProgramManager.h>
#include <ostrel_engine/model/automation/ostrel_MidiLearnState.h>
#include <ostrel_engine/model/clips/ostrel_CompManagerRegistry.h>
#include <ostrel_engine/model/clips/ostrel_Exportable.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManagerRegistry.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditInsertPoint.h>
#include <ostrel_engine/model/edit/ostrel_GrooveTemplateManager.h>
#include <ostrel_engine/model/export/ostrel_RenderManager.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/playback/devices/ostrel_WaveInputRecordingThread.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <ostrel_engine/plugins/ostrel_PluginManager.h>
#include <ostrel_engine/plugins/ostrel_PluginWindowState.h>
#include <ostrel_engine/plugins/ARA/ostrel_ARAClipPlayer.h>
#include <ostrel_engine/plugins/external/ostrel_ExternalPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
