#pragma once

#include <juce_core/juce_core.h>
#include <memory>

namespace ostrel::engine
{
    class AudioFileFormatManager;
    class AudioFileManager;
    class BackgroundJobManager;
    class BufferedAudioFileManager;
    class CompManagerRegistry;
    class DeviceManager;
    class EditDeleter;
    class EngineBehaviour;
    class ExternalControllerManager;
    class GrooveTemplateManager;
    class MidiLearnState;
    class MidiProgramManager;
    class OpenEditRegistry;
    class PluginManager;
    class ProjectManager;
    class PropertyStorage;
    class RecordingThumbnailManager;
    class RenderManager;
    class SharedTimer;
    class TemporaryFileManager;
    class UIBehaviour;
    class WarpTimeManagerRegistry;
    class WaveInputRecordingThread;

    /** The root of the audio engine.

        A host creates it from its property storage and two behaviours (either may be null, and
        is then replaced by the default). The engine builds and starts every engine-wide service
        in its constructor and tears them down in a fixed order in its destructor.
        Engines are created and destroyed on the message thread.
    */
    class Engine
    {
    public:
        Engine (std::unique_ptr<PropertyStorage>, std::unique_ptr<UIBehaviour>, std::unique_ptr<EngineBehaviour>);
        ~Engine();

        /** The live engines, in order of construction. */
        static juce::Array<Engine*> getEngines();

        /** The engine constructed last; null once any engine has been destroyed. For the host only. */
        static inline Engine* currentEngine = nullptr;

        /** When set, told the name of every step the engines take while they build, start and
            tear down their services. For diagnostics. */
        static inline void (*stepObserver) (const char* step) = nullptr;

        ProjectManager& getProjectManager() const { return *projectManager; }
        TemporaryFileManager& getTemporaryFileManager() const { return *temporaryFileManager; }
        AudioFileFormatManager& getAudioFileFormatManager() const { return *audioFileFormatManager; }
        DeviceManager& getDeviceManager() const { return *deviceManager; }
        MidiProgramManager& getMidiProgramManager() const { return *midiProgramManager; }
        PropertyStorage& getPropertyStorage() const { return *propertyStorage; }
        EngineBehaviour& getEngineBehaviour() const { return *engineBehaviour; }
        UIBehaviour& getUIBehaviour() const { return *uiBehaviour; }
        ExternalControllerManager& getExternalControllerManager() const { return *externalControllerManager; }
        BackgroundJobManager& getBackgroundJobManager() const { return *backgroundJobManager; }
        RenderManager& getRenderManager() const { return *renderManager; }
        AudioFileManager& getAudioFileManager() const { return *audioFileManager; }
        MidiLearnState& getMidiLearnState() const { return *midiLearnState; }
        PluginManager& getPluginManager() const { return *pluginManager; }
        EditDeleter& getEditDeleter() const { return *editDeleter; }
        RecordingThumbnailManager& getRecordingThumbnailManager() const { return *recordingThumbnailManager; }
        WaveInputRecordingThread& getWaveInputRecordingThread() const { return *waveInputRecordingThread; }
        OpenEditRegistry& getOpenEditRegistry() const { return *openEditRegistry; }

        /** Made on first use. */
        GrooveTemplateManager& getGrooveTemplateManager();
        /** Made on first use. */
        CompManagerRegistry& getCompManagerRegistry();
        /** Made on first use. */
        WarpTimeManagerRegistry& getWarpTimeManagerRegistry();

    private:
        std::unique_ptr<ProjectManager> projectManager;
        std::unique_ptr<TemporaryFileManager> temporaryFileManager;
        std::unique_ptr<AudioFileFormatManager> audioFileFormatManager;
        std::unique_ptr<DeviceManager> deviceManager;
        std::unique_ptr<MidiProgramManager> midiProgramManager;
        std::unique_ptr<PropertyStorage> propertyStorage;
        std::unique_ptr<EngineBehaviour> engineBehaviour;
        std::unique_ptr<UIBehaviour> uiBehaviour;
        std::unique_ptr<ExternalControllerManager> externalControllerManager;
        std::unique_ptr<BackgroundJobManager> backgroundJobManager;
        std::unique_ptr<RenderManager> renderManager;
        std::unique_ptr<AudioFileManager> audioFileManager;
        std::unique_ptr<MidiLearnState> midiLearnState;
        std::unique_ptr<PluginManager> pluginManager;
        std::unique_ptr<EditDeleter> editDeleter;
        std::unique_ptr<RecordingThumbnailManager> recordingThumbnailManager;
        std::unique_ptr<WaveInputRecordingThread> waveInputRecordingThread;
        std::unique_ptr<OpenEditRegistry> openEditRegistry;
        std::unique_ptr<GrooveTemplateManager> grooveTemplateManager;
        std::unique_ptr<CompManagerRegistry> compManagerRegistry;
        std::unique_ptr<WarpTimeManagerRegistry> warpTimeManagerRegistry;

    public:
        /** Made by its first user, the playback graph, with the rate 10; the engine only destroys it. */
        std::unique_ptr<SharedTimer> sharedTimer;
        /** Made by its first user, the playback graph; the engine only destroys it. */
        std::unique_ptr<BufferedAudioFileManager> bufferedAudioFileManager;

    private:
        void initialise();

        JUCE_DECLARE_WEAK_REFERENCEABLE (Engine)
        JUCE_DECLARE_NON_COPYABLE (Engine)
    };
} // namespace ostrel::engine
