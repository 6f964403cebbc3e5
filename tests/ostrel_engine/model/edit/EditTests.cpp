#include "../tracks/TrackTestSupport.h"

#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>
#include <mutex>
#include <ostrel_engine/control_surfaces/ostrel_ExternalControllerManager.h>
#include <ostrel_engine/model/edit/ostrel_MarkerManager.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/plugins/ostrel_PluginWindowState.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <thread>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;
using zephlan::test::runMessageLoopUntil;

namespace
{
    /** A plugin whose construction fails. */
    class ThrowingPlugin : public Plugin
    {
    public:
        static constexpr const char* xmlTypeName = "throwingPlugin";

        explicit ThrowingPlugin (PluginCreationInfo info)
            : Plugin (info)
        {
            throw std::runtime_error ("the plugin failed to load");
        }

        juce::String getName() const override { return {}; }
        juce::String getPluginType() override { return xmlTypeName; }
        juce::String getSelectableDescription() override { return {}; }
    };

    /** Keeps what is logged while it exists. */
    struct CapturingLogger : public juce::Logger
    {
        CapturingLogger() { juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override
        {
            const std::lock_guard<std::mutex> sl (lock);
            lines.add (message);
        }

        bool contains (const juce::String& text)
        {
            const std::lock_guard<std::mutex> sl (lock);
            return lines.contains (text);
        }

        std::mutex lock;
        juce::StringArray lines;
    };

    struct DeletionLogger : public SelectableListener
    {
        void selectableObjectChanged (Selectable*) override {}
        void selectableObjectAboutToBeDeleted (Selectable*) override { logEvent ("edit deleted"); }
    };

    struct LoggingWindow : public juce::Component
    {
        ~LoggingWindow() override { logEvent ("window deleted"); }
    };

    class EditTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<ThrowingPlugin>>());
        }

        std::unique_ptr<Edit> makeEdit (const juce::String& xml, int undoLevels = 30, int minimumAudioTracks = 1, float masterGainDb = 0.0f, Edit::EditRole role = Edit::forEditing)
        {
            auto state = juce::ValueTree::fromXml (xml);
            EXPECT_TRUE (state.isValid()) << xml;
            return std::make_unique<Edit> (Edit::Options { *engine, state, {}, role, nullptr, undoLevels, {}, {}, minimumAudioTracks, masterGainDb });
        }

        /** How many of n single-change transactions can be undone. */
        static int countUndoableTransactions (Edit& edit, int n)
        {
            auto& um = edit.getUndoManager();

            for (int i = 0; i < n; ++i)
            {
                um.beginNewTransaction();
                edit.state.setProperty ("counter", i, &um);
            }

            int undone = 0;

            while (um.undo())
                ++undone;

            return undone;
        }

        static juce::ValueTree masterPluginState (const Edit& edit)
        {
            return edit.state.getChildWithName ("MASTERVOLUME").getChildWithName ("PLUGIN");
        }
    };
} // namespace

TEST_F (EditTests, AnEmptyTreeGainsEveryBranchAndItsTracksInOrderAndNothingToUndo)
{
    auto state = juce::ValueTree::fromXml ("<EDIT><MASTERPLUGINS><PLUGIN type='testPlugin'/></MASTERPLUGINS></EDIT>");
    Edit edit (Edit::Options { *engine, state, {}, Edit::forEditing, nullptr, 30, {}, {}, 2 });

    EXPECT_TRUE (edit.fullyConstructed);
    EXPECT_FALSE (edit.isLoading());
    EXPECT_TRUE (edit.state == state) << "the tree is shared, not copied";
    EXPECT_EQ (childTypes (state), "MASTERPLUGINS TRANSPORT PITCHSEQUENCE TEMPOSEQUENCE VIDEO CLICKTRACK MASTERVOLUME RACKS INPUTDEVICES TRACKCOMPS "
                                   "ARRANGERTRACK:Arranger CHORDTRACK:Chord MARKERTRACK:Marker TEMPOTRACK:Global MASTERTRACK:Master TRACK TRACK");
    EXPECT_EQ (getTracksOfType<AudioTrack> (edit, true).size(), 2);
    EXPECT_NE (edit.getArrangerTrack(), nullptr);
    EXPECT_NE (edit.getMasterTrack(), nullptr);
    EXPECT_FALSE (edit.getUndoManager().canUndo());
    EXPECT_EQ (engine->getOpenEditRegistry().getEdits(), juce::Array<Edit*> { &edit });

    EXPECT_EQ (state.getProperty ("appVersion").toString(), engine->getPropertyStorage().getApplicationVersion());
    EXPECT_GT ((juce::int64) state.getProperty ("creationTime"), 0);
    const auto lastChange = edit.lastSignificantChange.get();
    EXPECT_TRUE (lastChange.isNotEmpty() && lastChange.containsOnly ("0123456789abcdef") && ! lastChange.startsWith ("0")) << lastChange;

    EXPECT_EQ (state.getChildWithName ("MASTERVOLUME").getNumChildren(), 1);
    EXPECT_EQ (masterPluginState (edit).getProperty ("type").toString(), "volume");
    EXPECT_FALSE (masterPluginState (edit).hasProperty ("volume")) << "a gain of 0 dB leaves the plugin's default";
    ASSERT_NE (edit.getMasterVolumePlugin(), nullptr);
    EXPECT_TRUE (edit.getMasterVolumePlugin()->state == masterPluginState (edit));
    EXPECT_TRUE (edit.getMasterVolumePlugin()->isMasterVolume);
    EXPECT_EQ (edit.getMasterVolumePlugin()->volParam->paramID, "master volume");

    EXPECT_TRUE (edit.playInStopEnabled.get()) << "defaults of the bound settings";
    EXPECT_EQ (edit.timecodeFormat.get().type, 1);
    EXPECT_EQ (edit.masterFadeInType.get(), AudioFadeCurve::concave);

    // The master plugins were made inside the traced construction.
    auto* masterPlugin = dynamic_cast<TestPlugin*> (edit.getMasterPluginList().getPlugins()[0].get());
    ASSERT_NE (masterPlugin, nullptr);

    for (auto* scope : { "ostrel::engine::Edit::Edit", "ostrel::engine::Edit::initialise" })
        EXPECT_TRUE (masterPlugin->tracedScopesAtCreation.contains (scope)) << scope;
}

TEST_F (EditTests, AnExistingEditKeepsItsCreationAndTracksAndHasStaleDestinationsRemoved)
{
    auto edit = makeEdit ("<EDIT appVersion='1.0' creationTime='12345'>"
                          "<TRACK id='50'/><TEMPOTRACK/>"
                          "<INPUTDEVICES>"
                          "<INPUTDEVICE><INPUTDEVICEDESTINATION targetID='50' name='kept'/><INPUTDEVICEDESTINATION targetID='9001'/>"
                          "<OTHER targetID='9001' name='other'/><INPUTDEVICEDESTINATION targetID='9002'/></INPUTDEVICE>"
                          "<NOTADEVICE><INPUTDEVICEDESTINATION targetID='9003' name='not in a device'/></NOTADEVICE>"
                          "</INPUTDEVICES></EDIT>",
                          30,
                          3);

    EXPECT_EQ (edit->state.getProperty ("appVersion").toString(), "1.0");
    EXPECT_EQ ((int) edit->state.getProperty ("creationTime"), 12345);
    EXPECT_EQ (getTracksOfType<AudioTrack> (*edit, true).size(), 1) << "an edit with a tempo track gets no audio tracks";

    auto device = edit->state.getChildWithName ("INPUTDEVICES").getChildWithName ("INPUTDEVICE");
    EXPECT_EQ (childTypes (device), "INPUTDEVICEDESTINATION:kept OTHER:other");
    EXPECT_TRUE (findNamed (edit->state, "not in a device").isValid());
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (EditTests, MasterVolume)
{
    const auto zeroDb = std::exp (-0.3);

    struct Case
    {
        const char* what;
        const char* xml;
        float gainDb;
        double expectedVolume; // < 0: no "volume" stored
        double expectedPan;
    };

    const Case cases[] = {
        { "new plugin at -3 dB", "<EDIT/>", -3.0f, std::exp (-0.45), 0.0 },
        { "new plugin at +6 dB", "<EDIT/>", 6.0f, 1.0, 0.0 },
        { "new plugin at -120 dB", "<EDIT/>", -120.0f, 0.0, 0.0 },
        { "existing plugin keeps its level", "<EDIT><MASTERVOLUME><PLUGIN type='volume' volume='0.25'/></MASTERVOLUME></EDIT>", -3.0f, 0.25, 0.0 },
        { "old sides at 0 dB", "<EDIT><MASTERVOLUME left='0.7408182' right='0.7408182'/></EDIT>", 0.0f, zeroDb, 0.0 },
        { "old sides: left silent", "<EDIT><MASTERVOLUME left='0' right='0.7408182'/></EDIT>", 0.0f, std::exp ((20.0 * std::log10 (0.5) - 6.0) * 0.05), 1.0 },
        { "old sides: right missing", "<EDIT><MASTERVOLUME left='1.0'/></EDIT>", 0.0f, std::exp ((20.0 * std::log10 ((std::pow (10.0, 0.3) + 1.0) / 2.0) - 6.0) * 0.05), (1.0 - (std::pow (10.0, 0.3) + 1.0) / 2.0) / ((std::pow (10.0, 0.3) + 1.0) / 2.0) },
        { "old sides both silent", "<EDIT><MASTERVOLUME left='0' right='0'/></EDIT>", 0.0f, 0.0, 0.0 },
    };

    for (auto& c : cases)
    {
        auto edit = makeEdit (c.xml, 30, 1, c.gainDb);
        auto* plugin = edit->getMasterVolumePlugin();
        ASSERT_NE (plugin, nullptr) << c.what;
        EXPECT_NEAR (plugin->volume.get(), c.expectedVolume, 1.0e-5) << c.what;
        EXPECT_NEAR (plugin->pan.get(), c.expectedPan, 1.0e-5) << c.what;
        EXPECT_EQ (edit->state.getChildWithName ("MASTERVOLUME").getNumChildren(), 1) << c.what;
        EXPECT_FALSE (edit->getUndoManager().canUndo()) << c.what;
    }

    // The stored value of a new plugin is a double; 0 dB writes nothing.
    auto quieter = makeEdit ("<EDIT/>", 30, 1, -3.0f);
    EXPECT_TRUE (masterPluginState (*quieter).getProperty ("volume").isDouble());
    EXPECT_FALSE (masterPluginState (*makeEdit ("<EDIT/>", 30, 1, 0.0f)).hasProperty ("volume"));

    // Old left and right positions stay where they were.
    auto old = makeEdit ("<EDIT><MASTERVOLUME left='0' right='0.7408182'/></EDIT>");
    EXPECT_TRUE (old->state.getChildWithName ("MASTERVOLUME").hasProperty ("left"));
}

TEST_F (EditTests, AnOldRootLevelPluginBecomesTheMasterVolumePlugin)
{
    for (auto* xml : { "<EDIT><PLUGIN type='volume' volume='0.5' name='old'><X/></PLUGIN><TRACK/></EDIT>",
                       "<EDIT><MASTERVOLUME fadeIn='2'><PLUGIN type='volume' volume='0.9' name='stale'><Y/></PLUGIN></MASTERVOLUME>"
                       "<PLUGIN type='volume' volume='0.5' name='old'><X/></PLUGIN><TRACK/></EDIT>" })
    {
        auto edit = makeEdit (xml);
        EXPECT_FALSE (edit->state.getChildWithName ("PLUGIN").isValid()) << xml;

        auto masterVolume = edit->state.getChildWithName ("MASTERVOLUME");
        ASSERT_EQ (masterVolume.getNumChildren(), 1) << xml;
        auto plugin = masterVolume.getChild (0);
        EXPECT_EQ (plugin.getProperty ("name").toString(), "old") << xml;
        EXPECT_TRUE (plugin.getChildWithName ("X").isValid() && ! plugin.getChildWithName ("Y").isValid()) << xml;
        EXPECT_NEAR (edit->getMasterVolumePlugin()->volume.get(), 0.5f, 1.0e-6) << xml;
        EXPECT_TRUE (edit->getMasterVolumePlugin()->state == plugin) << xml;
    }

    EXPECT_EQ (makeEdit ("<EDIT><MASTERVOLUME fadeIn='2' fadeInType='1'/></EDIT>")->masterFadeIn.get(), ostrel::core::TimeDuration::fromSeconds (2.0));
    EXPECT_EQ (makeEdit ("<EDIT><MASTERVOLUME fadeIn='2' fadeInType='1'/></EDIT>")->masterFadeInType.get(), AudioFadeCurve::linear);
}

TEST_F (EditTests, TheClickLevelOfANewEditComesFromTheLastOneUsed)
{
    EXPECT_FLOAT_EQ (makeEdit ("<EDIT/>")->clickTrackGain.get(), 0.6f) << "no setting";
    EXPECT_FLOAT_EQ (makeEdit ("<EDIT><CLICKTRACK level='0.1'/></EDIT>")->clickTrackGain.get(), 0.1f) << "a stored level stays";

    engine->getPropertyStorage().setProperty (SettingID::lastClickTrackLevel, 0.25);
    auto edit = makeEdit ("<EDIT><CLICKTRACK active='1'/></EDIT>");
    EXPECT_FLOAT_EQ (edit->clickTrackGain.get(), 0.25f);
    EXPECT_FLOAT_EQ ((float) edit->state.getChildWithName ("CLICKTRACK").getProperty ("level"), 0.25f) << "and is written";
    EXPECT_TRUE (edit->clickTrackEnabled.get());
    EXPECT_FALSE (edit->getUndoManager().canUndo());
}

TEST_F (EditTests, UndoLevelsLimitTheUndoHistory)
{
    // The limits are undoLevels x 1000 units and undoLevels transactions, each at least 1. A
    // property change is worth far less than 1000 units, so 30 levels keep 40 small transactions.
    struct Case
    {
        int undoLevels, transactions, fewestKept, mostKept;
    };

    for (auto c : { Case { 30, 40, 40, 40 }, Case { 1, 40, 1, 39 }, Case { 0, 5, 1, 1 }, Case { -4, 5, 1, 1 } })
    {
        auto edit = makeEdit ("<EDIT/>", c.undoLevels);
        const auto kept = countUndoableTransactions (*edit, c.transactions);
        EXPECT_GE (kept, c.fewestKept) << c.undoLevels << " levels";
        EXPECT_LE (kept, c.mostKept) << c.undoLevels << " levels";
    }
}

TEST_F (EditTests, AnExceptionWhileBuildingIsLoggedAndLeavesAPartlyBuiltEdit)
{
    for (auto* xml : { "<EDIT><MASTERPLUGINS><PLUGIN type='throwingPlugin'/></MASTERPLUGINS></EDIT>",
                       "<EDIT><TRACK><PLUGIN type='testPlugin'/><PLUGIN type='throwingPlugin'/></TRACK></EDIT>" })
    {
        CapturingLogger logger;
        auto edit = makeEdit (xml);

        EXPECT_FALSE (edit->fullyConstructed) << xml;
        EXPECT_TRUE (engine->getOpenEditRegistry().getEdits().isEmpty()) << xml;
        EXPECT_TRUE (logger.contains ("*** ERROR: the plugin failed to load")) << logger.lines.joinIntoString ("\n");

        // It never asks for a playback rebuild, and it can be deleted.
        edit->restartPlayback();
        runMessageLoopFor (20);
        EXPECT_TRUE (edit->restartPlaybackPending.load()) << xml;
        edit.reset();
    }
}

TEST_F (EditTests, ThePlaybackRebuildTimerActsOnlyForPlayingEdits)
{
    for (auto role : { Edit::forEditing, Edit::noPlayback, Edit::noPlayback | Edit::noProxies, Edit::noProxies })
    {
        auto edit = makeEdit ("<EDIT/>", 1, 1, 0.0f, role);
        const bool plays = (role & Edit::noPlayback) == 0;

        // The load's own request is taken by the timer of a playing edit and stays pending otherwise.
        if (plays)
            EXPECT_TRUE (runMessageLoopUntil ([&]
                                              { return ! edit->restartPlaybackPending.load(); },
                                              1000))
                << "the load's own request, role " << role;
        else
            runMessageLoopFor (20);

        EXPECT_EQ (edit->restartPlaybackPending.load(), ! plays) << "the load's own request, role " << role;

        edit->restartPlaybackPending = false;
        edit->restartPlayback();
        EXPECT_TRUE (edit->restartPlaybackPending.load());

        if (plays)
            EXPECT_TRUE (runMessageLoopUntil ([&]
                                              { return ! edit->restartPlaybackPending.load(); },
                                              1000))
                << role;
        else
            runMessageLoopFor (30);

        EXPECT_EQ (edit->restartPlaybackPending.load(), ! plays) << role;
    }
}

TEST_F (EditTests, AnEditCanBeBuiltOnAnotherThreadWhileTheMessageThreadFinishesItsLoad)
{
    std::unique_ptr<Edit> edit;
    std::atomic<bool> done { false };
    Edit::LoadStatus status;

    std::thread loader ([&]
                        {
                            auto state = juce::ValueTree::fromXml ("<EDIT><TRACK/><TRACK/><TEMPOTRACK/></EDIT>");
                            edit = Edit::createEditFromState (*engine, state, Edit::forEditing, &status);
                            done = true; });

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return done.load(); }));
    loader.join();

    ASSERT_NE (edit, nullptr);
    EXPECT_FALSE (edit->isLoading());
    EXPECT_TRUE (status.completed.load());
    EXPECT_EQ (status.totalTracks.load(), 3);
    EXPECT_EQ (status.progress.load(), 1.0f);
    EXPECT_EQ (getTracksOfType<AudioTrack> (*edit, true).size(), 2);
}

TEST_F (EditTests, ALoaderThreadToldToStopLeavesAPartlyBuiltEditThatIsNeverHandedOut)
{
    struct Loader : public juce::Thread
    {
        explicit Loader (Engine& e)
            : juce::Thread ("edit loader")
            , engine (e)
        {
        }

        void run() override
        {
            signalThreadShouldExit();
            edit = Edit::createEditFromState (engine, juce::ValueTree ("EDIT"), Edit::forEditing, nullptr);
            done = true;
        }

        Engine& engine;
        std::unique_ptr<Edit> edit;
        std::atomic<bool> done { false };
    };

    CapturingLogger logger;
    Loader loader (*engine);
    loader.startThread();

    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return loader.done.load(); }));
    loader.stopThread (1000);

    EXPECT_EQ (loader.edit, nullptr);
    EXPECT_TRUE (logger.contains ("*** ERROR: Blocking function unable to complete")) << logger.lines.joinIntoString ("\n");
    runMessageLoopFor (50);
    EXPECT_TRUE (engine->getOpenEditRegistry().getEdits().isEmpty());
}

TEST_F (EditTests, DestructionClosesWindowsThenLeavesTheRegistryAndTheControllersAndTellsItsListeners)
{
    auto edit = makeEdit ("<EDIT><TRACK><PLUGIN type='testPlugin'/></TRACK></EDIT>");
    auto* plugin = getTracksOfType<AudioTrack> (*edit, true)[0]->getAllPlugins()[0].get();
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (edit->getPluginCache().getPlugins().size(), 1);

    plugin->windowState->pluginWindow = std::make_unique<LoggingWindow>();
    plugin->windowState->startTimer (10000);

    DeletionLogger listener;
    edit->addListener (&listener);

    auto& controllers = engine->getExternalControllerManager();
    controllers.setCurrentEdit (edit.get(), nullptr);
    eventLog().clear();

    edit.reset();

    EXPECT_EQ (eventLog(), (std::vector<std::string> { "window deleted", "edit deleted" }));
    EXPECT_TRUE (engine->getOpenEditRegistry().getEdits().isEmpty());
    EXPECT_EQ (controllers.getCurrentEdit(), nullptr);
}

TEST_F (EditTests, FilesAndPathsAreFoundThroughTheOptionsOrTheEditFile)
{
    const auto absolute = temp.file ("elsewhere/take.wav");

    auto plain = makeEdit ("<EDIT/>");
    EXPECT_EQ (plain->editFileLocator(), juce::File()) << "no project item, no file";
    EXPECT_EQ (plain->relativePathResolver (absolute.getFullPathName()), absolute);
    EXPECT_EQ (plain->relativePathResolver ("audio/take.wav"), juce::File()) << "nothing to resolve against";

    const auto editFile = temp.file ("songs/song.edit");
    Edit located (Edit::Options { *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing, nullptr, 1, [editFile]
                                  { return editFile; } });
    EXPECT_EQ (located.editFileLocator(), editFile);
    EXPECT_EQ (located.relativePathResolver ("audio/take.wav"), temp.file ("songs/audio/take.wav"));

    Edit resolved (Edit::Options { *engine, juce::ValueTree ("EDIT"), {}, Edit::forEditing, nullptr, 1, {}, [] (const juce::String& p)
                                   { return juce::File ("/resolved").getChildFile (p); } });
    EXPECT_EQ (resolved.relativePathResolver ("x.wav"), juce::File ("/resolved/x.wav"));
}

TEST_F (EditTests, TheMarkerManagerTellsOfChangesToTheMarkerTrackAndItsClips)
{
    struct Counter : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    };

    auto edit = makeEdit ("<EDIT><MARKERTRACK><MARKERCLIP name='m'><INNER><DEEP/></INNER></MARKERCLIP></MARKERTRACK></EDIT>");
    auto& markers = edit->getMarkerManager();
    EXPECT_TRUE (markers.state == edit->state.getChildWithName ("MARKERTRACK"));

    Counter counter;
    markers.addChangeListener (&counter);
    auto clip = findNamed (edit->state, "m");
    auto deep = clip.getChildWithName ("INNER").getChildWithName ("DEEP");

    struct Case
    {
        const char* what;
        std::function<void()> change;
        int changes;
    };

    const Case cases[] = {
        { "a property of the marker track", [&]
          { markers.state.setProperty ("colour", "ff00ff00", nullptr); },
          1 },
        { "a property of a marker clip", [&]
          { clip.setProperty ("start", 2.0, nullptr); },
          1 },
        { "a clip added", [&]
          { markers.state.appendChild (juce::ValueTree ("MARKERCLIP"), nullptr); },
          1 },
        { "a child added to a marker clip", [&]
          { clip.appendChild (juce::ValueTree ("X"), nullptr); },
          1 },
        { "a change deeper down", [&]
          { deep.setProperty ("x", 1, nullptr); },
          0 },
    };

    for (auto& c : cases)
    {
        runMessageLoopFor (10);
        counter.changes = 0;
        c.change();
        runMessageLoopFor (30);
        EXPECT_EQ (counter.changes, c.changes) << c.what;
    }

    markers.removeChangeListener (&counter);
}
