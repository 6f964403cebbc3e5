#include "EngineTestSupport.h"

#include <zephlan_test_support/MessageLoop.h>

#include <ostrel_engine/audio_files/ostrel_BackgroundJobManager.h>
#include <ostrel_engine/model/clips/ostrel_CompManagerRegistry.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManagerRegistry.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_GrooveTemplateManager.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using EngineTests = EngineFixture;

    /** Logs when the selectable it watches is about to go. */
    struct DeletionWatcher : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override {}
        void selectableObjectAboutToBeDeleted (Selectable*) override { logEvent ("edit deleted"); }
    };

    /** A job that runs until it is told to stop. */
    struct BusyJob : public juce::ThreadPoolJob
    {
        BusyJob()
            : juce::ThreadPoolJob ("busy")
        {
        }

        JobStatus runJob() override
        {
            started = true;

            while (! shouldExit())
                juce::Thread::sleep (1);

            stoppedByRequest = true;
            return jobHasFinished;
        }

        std::atomic<bool> started { false }, stoppedByRequest { false };
    };
} // namespace

TEST_F (EngineTests, ConstructionBuildsEveryServiceBeforeStartingAny)
{
    recordSteps();
    auto behaviour = std::make_unique<TestEngineBehaviour>();
    behaviour->openDevices = true;
    auto engine = makeEngine (std::move (behaviour));

    const std::vector<std::string> expected {
        "Selectable::initialise", "AudioScratchBuffer::BufferList", "ProjectManager", "OpenEditRegistry", "TemporaryFileManager", "RecordingThumbnailManager", "WaveInputRecordingThread", "EditDeleter", "AudioFileFormatManager", "MidiLearnState", "RenderManager", "AudioFileManager", "DeviceManager", "MidiProgramManager", "ExternalControllerManager", "BackgroundJobManager", "PluginManager", "DeviceManager::initialise", "PluginManager::initialise", "ProjectManager::initialise", "ExternalControllerManager::initialise"
    };

    std::vector<std::string> steps;

    for (auto& e : eventLog())
        if (e.rfind ("get ", 0) != 0 && e != "getControlSurfacesToCreate")
            steps.push_back (e);

    EXPECT_EQ (steps, expected);

    // The services really do their work inside their steps.
    EXPECT_LT (indexOfEvent ("TemporaryFileManager"), indexOfEvent ("get tempDirectory"));
    EXPECT_LT (indexOfEvent ("get tempDirectory"), indexOfEvent ("RecordingThumbnailManager"));
    EXPECT_LT (indexOfEvent ("MidiProgramManager"), indexOfEvent ("get MidiProgramManager"));
    EXPECT_LT (indexOfEvent ("get MidiProgramManager"), indexOfEvent ("ExternalControllerManager"));
    EXPECT_LT (indexOfEvent ("DeviceManager::initialise"), indexOfEvent ("get audio_device_setup"));
    EXPECT_LT (indexOfEvent ("get audio_device_setup"), indexOfEvent ("PluginManager::initialise"));
    EXPECT_LT (indexOfEvent ("ProjectManager::initialise"), indexOfEvent ("get projectList"));
    EXPECT_LT (indexOfEvent ("ExternalControllerManager::initialise"), indexOfEvent ("getControlSurfacesToCreate"));
}

TEST_F (EngineTests, DestructionTearsDownInTheFixedOrder)
{
    BusyJob job;
    auto engine = makeEngine();

    // A running background job is interrupted before the temporary files are cleaned.
    engine->getBackgroundJobManager().getThreadPool().addJob (&job, false);
    ASSERT_TRUE (zephlan::test::runMessageLoopUntil ([&]
                                                     { return job.started.load(); }));

    // An edit still waiting for deferred deletion goes first, while every service exists.
    // (Handed over after the message loop last ran, so no deletion pass can take it early.)
    DeletionWatcher watcher;
    auto edit = std::make_unique<Edit> (Edit::Options { *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing });
    edit->addListener (&watcher);
    engine->getEditDeleter().deleteEdit (std::move (edit));

    ASSERT_TRUE (engine->getTemporaryFileManager().ensureTempDirectoryExists());
    auto tempFile = engine->getTemporaryFileManager().getTempDirectory().getChildFile ("temp_leftover.wav");
    ASSERT_TRUE (tempFile.replaceWithText ("x"));

    juce::WeakReference<Engine> weakEngine (engine.get());

    eventLog().clear();
    recordSteps();
    engine.reset();

    const std::vector<std::string> expected {
        "~EditDeleter", "edit deleted", "ProjectManager::saveList", "set projectList", "ExternalControllerManager::shutdown", "DeviceManager::closeDevices", "BackgroundJobManager::removeAllJobs 30000", "BackgroundJobManager::removeAllJobs 5000", "TemporaryFileManager::cleanUp", "RenderManager::cleanUp", "~BackgroundJobManager", "~DeviceManager", "~MidiProgramManager", "MelodyneInstanceFactory::shutdown", "~PluginManager", "~TemporaryFileManager", "~ProjectManager", "~RenderManager", "~ExternalControllerManager", "~PropertyStorage", "storage destroyed", "~UIBehaviour", "ui behaviour destroyed", "~EngineBehaviour", "engine behaviour destroyed", "~AudioFileManager", "~MidiLearnState", "~AudioFileFormatManager", "~SharedTimer", "~BufferedAudioFileManager", "Engine::currentEngine cleared", "~WeakReferenceMaster", "~WarpTimeManagerRegistry", "~CompManagerRegistry", "~GrooveTemplateManager", "~OpenEditRegistry", "~WaveInputRecordingThread", "~RecordingThumbnailManager"
    };

    EXPECT_EQ (eventLog(), expected);
    EXPECT_EQ (std::count (eventLog().begin(), eventLog().end(), "TemporaryFileManager::cleanUp"), 1);

    EXPECT_TRUE (job.stoppedByRequest);
    EXPECT_FALSE (tempFile.exists());
    EXPECT_EQ (weakEngine.get(), nullptr);
}

TEST_F (EngineTests, EngineListAndCurrentEngine)
{
    auto first = makeEngine (std::make_unique<TestEngineBehaviour>(), "first");
    auto* timer = SelectableUpdateTimer::getInstance();
    ASSERT_NE (timer, nullptr);

    auto second = makeEngine (std::make_unique<TestEngineBehaviour>(), "second");

    EXPECT_EQ (SelectableUpdateTimer::getInstance(), timer) << "a second engine makes no second timer";
    EXPECT_EQ (Engine::currentEngine, second.get());

    auto snapshot = Engine::getEngines();
    ASSERT_EQ (snapshot.size(), 2);
    EXPECT_EQ (snapshot[0], first.get());
    EXPECT_EQ (snapshot[1], second.get());

    // Destroying either engine clears the current engine; the other stays listed.
    auto* secondPtr = second.get();
    first.reset();
    EXPECT_EQ (Engine::currentEngine, nullptr);
    EXPECT_EQ (Engine::getEngines(), juce::Array<Engine*> { secondPtr });

    // The snapshot taken earlier is a copy.
    EXPECT_EQ (snapshot.size(), 2);

    second.reset();
    EXPECT_TRUE (Engine::getEngines().isEmpty());
}

TEST_F (EngineTests, OnFirstUseServicesAreMadeOnce)
{
    auto engine = makeEngine();

    auto& grooves = engine->getGrooveTemplateManager();
    auto& comps = engine->getCompManagerRegistry();
    auto& warps = engine->getWarpTimeManagerRegistry();

    EXPECT_EQ (&engine->getGrooveTemplateManager(), &grooves);
    EXPECT_EQ (&engine->getCompManagerRegistry(), &comps);
    EXPECT_EQ (&engine->getWarpTimeManagerRegistry(), &warps);
    EXPECT_EQ (&grooves.engine, engine.get());
}

TEST_F (EngineTests, DefaultBehavioursAreMadeWhenNoneAreGiven)
{
    // Only the UI behaviour is left out, so that the engine behaviour still keeps the devices closed.
    auto engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")),
                                            nullptr,
                                            std::make_unique<TestEngineBehaviour>());

    EXPECT_EQ (engine->getUIBehaviour().getCurrentlyFocusedEdit(), nullptr);
    EXPECT_EQ (typeid (engine->getUIBehaviour()), typeid (UIBehaviour));
}

TEST_F (EngineTests, DevicesOpenWithTheDefaultChannelCounts)
{
    struct Case
    {
        bool openDevices, openInputs;
        bool initialised;
        int ins, outs;
    };

    for (auto c : { Case { true, true, true, 512, 512 },
                    Case { true, false, true, 0, 512 },
                    Case { false, true, false, 512, 512 } })
    {
        auto behaviour = std::make_unique<TestEngineBehaviour>();
        behaviour->openDevices = c.openDevices;
        behaviour->openInputs = c.openInputs;
        eventLog().clear();

        auto engine = makeEngine (std::move (behaviour));
        auto& dm = engine->getDeviceManager();

        EXPECT_EQ (dm.finishedInitialising, c.initialised);
        EXPECT_EQ (dm.defaultNumInputChannelsToOpen, c.ins);
        EXPECT_EQ (dm.defaultNumOutputChannelsToOpen, c.outs);
        EXPECT_EQ (indexOfEvent ("get audio_device_setup") >= 0, c.openDevices) << "device settings are read only when opening";
        EXPECT_EQ (dm.deviceManager.getCurrentAudioDevice(), nullptr);
    }
}
