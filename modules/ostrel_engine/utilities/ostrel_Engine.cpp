#include "ostrel_Engine.h"

#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>
#include <ostrel_engine/audio_files/ostrel_BufferedAudioFileManager.h>
#include <ostrel_engine/control_surfaces/ostrel_ExternalControllerManager.h>
#include <ostrel_engine/midi/ostrel_MidiProgramManager.h>
#include <ostrel_engine/model/automation/ostrel_MidiLearnState.h>
#include <ostrel_engine/model/clips/ostrel_CompManagerRegistry.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManagerRegistry.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_GrooveTemplateManager.h>
#include <ostrel_engine/model/export/ostrel_RenderManager.h>
#include <ostrel_engine/playback/devices/ostrel_WaveInputRecordingThread.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/plugins/ARA/ostrel_ARAClipPlayer.h>
#include <ostrel_engine/plugins/ostrel_PluginManager.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/utilities/ostrel_AudioScratchBuffer.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>
#include <ostrel_utilities/ostrel_RecordingThumbnailManager.h>
#include <ostrel_utilities/ostrel_SharedTimer.h>

namespace ostrel::engine
{
    namespace
    {
        juce::Array<Engine*>& engineList()
        {
            static juce::Array<Engine*> engines;
            return engines;
        }

        void step (const char* name)
        {
            if (Engine::stepObserver != nullptr)
                Engine::stepObserver (name);
        }

        template <typename Type>
        void destroy (std::unique_ptr<Type>& member, const char* name)
        {
            step (name);
            member.reset();
        }
    } // namespace

    Engine::Engine (std::unique_ptr<PropertyStorage> storage,
                    std::unique_ptr<UIBehaviour> ui,
                    std::unique_ptr<EngineBehaviour> behaviour)
    {
        currentEngine = this;
        engineList().add (this);

        jassert (storage != nullptr); // a host must always hand over its property storage
        propertyStorage = std::move (storage);

        uiBehaviour = ui != nullptr ? std::move (ui) : std::make_unique<UIBehaviour>();
        engineBehaviour = behaviour != nullptr ? std::move (behaviour) : std::make_unique<EngineBehaviour>();

        initialise();
    }

    void Engine::initialise()
    {
        step ("Selectable::initialise");
        Selectable::initialise();

        step ("AudioScratchBuffer::BufferList");
        AudioScratchBuffer::BufferList::getInstance();

        step ("ProjectManager");
        projectManager = std::make_unique<ProjectManager> (*this);
        step ("OpenEditRegistry");
        openEditRegistry = std::make_unique<OpenEditRegistry>();
        step ("TemporaryFileManager");
        temporaryFileManager = std::make_unique<TemporaryFileManager> (*this);
        step ("RecordingThumbnailManager");
        recordingThumbnailManager = std::make_unique<RecordingThumbnailManager> (*this);
        step ("WaveInputRecordingThread");
        waveInputRecordingThread = std::make_unique<WaveInputRecordingThread> (*this);
        step ("EditDeleter");
        editDeleter = std::make_unique<EditDeleter>();
        step ("AudioFileFormatManager");
        audioFileFormatManager = std::make_unique<AudioFileFormatManager>();
        step ("MidiLearnState");
        midiLearnState = std::make_unique<MidiLearnState> (*this);
        step ("RenderManager");
        renderManager = std::make_unique<RenderManager> (*this);
        step ("AudioFileManager");
        audioFileManager = std::make_unique<AudioFileManager> (*this);
        step ("DeviceManager");
        deviceManager = std::make_unique<DeviceManager> (*this);
        step ("MidiProgramManager");
        midiProgramManager = std::make_unique<MidiProgramManager> (*this);
        step ("ExternalControllerManager");
        externalControllerManager = std::make_unique<ExternalControllerManager> (*this);
        step ("BackgroundJobManager");
        backgroundJobManager = std::make_unique<BackgroundJobManager>();
        step ("PluginManager");
        pluginManager = std::make_unique<PluginManager> (*this);

        if (engineBehaviour->initialiseDevicesOnStartup())
        {
            step ("DeviceManager::initialise");
            deviceManager->initialise (engineBehaviour->openAudioInputsByDefault() ? 512 : 0, 512);
        }

        step ("PluginManager::initialise");
        pluginManager->initialise();
        step ("ProjectManager::initialise");
        projectManager->initialise();
        step ("ExternalControllerManager::initialise");
        externalControllerManager->initialise();
    }

    Engine::~Engine()
    {
        // Deleting a pending edit may hand the deleter another one, so the deleter stays
        // reachable until its destructor has finished.
        step ("~EditDeleter");
        delete editDeleter.get();
        editDeleter.release();

        step ("ProjectManager::saveList");
        projectManager->saveList();

        step ("ExternalControllerManager::shutdown");
        externalControllerManager->shutdown();

        step ("DeviceManager::closeDevices");
        deviceManager->closeDevices();

        step ("BackgroundJobManager::removeAllJobs 30000");
        backgroundJobManager->getThreadPool().removeAllJobs (true, 30000);
        step ("BackgroundJobManager::removeAllJobs 5000");
        backgroundJobManager->getThreadPool().removeAllJobs (true, 5000);

        step ("TemporaryFileManager::cleanUp");
        temporaryFileManager->cleanUp();

        step ("RenderManager::cleanUp");
        renderManager->cleanUp();

        destroy (backgroundJobManager, "~BackgroundJobManager");
        destroy (deviceManager, "~DeviceManager");
        destroy (midiProgramManager, "~MidiProgramManager");

        step ("MelodyneInstanceFactory::shutdown");
        ARAClipPlayer::MelodyneInstanceFactory::shutdown();

        destroy (pluginManager, "~PluginManager");
        destroy (temporaryFileManager, "~TemporaryFileManager");
        destroy (projectManager, "~ProjectManager");
        destroy (renderManager, "~RenderManager");
        destroy (externalControllerManager, "~ExternalControllerManager");
        destroy (propertyStorage, "~PropertyStorage");
        destroy (uiBehaviour, "~UIBehaviour");
        destroy (engineBehaviour, "~EngineBehaviour");
        destroy (audioFileManager, "~AudioFileManager");
        destroy (midiLearnState, "~MidiLearnState");
        destroy (audioFileFormatManager, "~AudioFileFormatManager");
        destroy (sharedTimer, "~SharedTimer");
        destroy (bufferedAudioFileManager, "~BufferedAudioFileManager");

        step ("Engine::currentEngine cleared");
        currentEngine = nullptr;
        engineList().removeFirstMatchingValue (this);

        step ("~WeakReferenceMaster");
        masterReference.clear();

        destroy (warpTimeManagerRegistry, "~WarpTimeManagerRegistry");
        destroy (compManagerRegistry, "~CompManagerRegistry");
        destroy (grooveTemplateManager, "~GrooveTemplateManager");
        destroy (openEditRegistry, "~OpenEditRegistry");
        destroy (waveInputRecordingThread, "~WaveInputRecordingThread");
        destroy (recordingThumbnailManager, "~RecordingThumbnailManager");
    }

    juce::Array<Engine*> Engine::getEngines()
    {
        return engineList();
    }

    GrooveTemplateManager& Engine::getGrooveTemplateManager()
    {
        if (grooveTemplateManager == nullptr)
            grooveTemplateManager = std::make_unique<GrooveTemplateManager> (*this);

        return *grooveTemplateManager;
    }

    CompManagerRegistry& Engine::getCompManagerRegistry()
    {
        if (compManagerRegistry == nullptr)
            compManagerRegistry = std::make_unique<CompManagerRegistry>();

        return *compManagerRegistry;
    }

    WarpTimeManagerRegistry& Engine::getWarpTimeManagerRegistry()
    {
        if (warpTimeManagerRegistry == nullptr)
            warpTimeManagerRegistry = std::make_unique<WarpTimeManagerRegistry>();

        return *warpTimeManagerRegistry;
    }
} // namespace ostrel::engine
