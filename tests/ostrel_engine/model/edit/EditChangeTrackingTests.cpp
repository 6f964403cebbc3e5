#include "../tracks/TrackTestSupport.h"
#include "EditTestPlugins.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;
using zephlan::test::runMessageLoopUntil;

namespace
{
    /** Holds the left mouse button down, as far as the GUI framework knows, while it exists. */
    struct HeldMouseButton
    {
        HeldMouseButton() { juce::ModifierKeys::currentModifiers = saved.withFlags (juce::ModifierKeys::leftButtonModifier); }
        ~HeldMouseButton() { juce::ModifierKeys::currentModifiers = saved; }

        const juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
    };

    /** Writes each property change of a tree into a log, as "name=value". */
    struct PropertyLogger : public juce::ValueTree::Listener
    {
        explicit PropertyLogger (juce::ValueTree v)
            : tree (v)
        {
            tree.addListener (this);
        }

        ~PropertyLogger() override { tree.removeListener (this); }

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& p) override
        {
            log.push_back (p.toString().toStdString() + "=" + v.getProperty (p).toString().toStdString());
        }

        juce::ValueTree tree;
        std::vector<std::string> log;
    };

    /** An undoable action that only writes "undo" into a log when it is undone, "redo" when redone. */
    struct LoggingAction : public juce::UndoableAction
    {
        explicit LoggingAction (std::vector<std::string>& l)
            : log (l)
        {
        }

        bool perform() override
        {
            if (performed)
                log.push_back ("redo");

            performed = true;
            return true;
        }

        bool undo() override
        {
            log.push_back ("undo");
            return true;
        }

        std::vector<std::string>& log;
        bool performed = false;
    };

    class EditChangeTrackingTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<RecordingPlugin>>());
        }

        /** A loaded edit whose undo timer is listening and whose load has been forgotten. */
        std::unique_ptr<Edit> loadSettledEdit (const juce::String& xml = "<EDIT/>")
        {
            auto edit = loadEdit (xml);
            runMessageLoopFor (300);
            return edit;
        }

        static void set (Edit& edit, const char* property)
        {
            edit.state.setProperty (property, 1, &edit.getUndoManager());
        }

        /** The names of the given properties that the root has, joined. */
        static juce::String present (const Edit& edit, std::initializer_list<const char*> names)
        {
            juce::String result;

            for (auto* n : names)
                if (edit.state.hasProperty (n))
                    result << n;

            return result;
        }
    };
} // namespace

TEST_F (EditChangeTrackingTests, ChangesCloseTogetherFormOneUndoTransaction)
{
    auto edit = loadSettledEdit();
    auto& um = edit->getUndoManager();

    set (*edit, "a");
    runMessageLoopFor (100);
    set (*edit, "b");
    runMessageLoopFor (500);
    set (*edit, "c");

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (present (*edit, { "a", "b", "c" }), "ab") << "the change after a quiet spell is a transaction of its own";
    EXPECT_TRUE (um.undo());
    EXPECT_EQ (present (*edit, { "a", "b", "c" }), "") << "the two changes 100 ms apart go together";
    EXPECT_FALSE (um.canUndo());
}

TEST_F (EditChangeTrackingTests, AHeldMouseButtonOrALiveInhibitorKeepsTheTransactionOpen)
{
    for (const bool useMouse : { true, false })
    {
        auto edit = loadSettledEdit();
        auto& um = edit->getUndoManager();

        {
            std::optional<HeldMouseButton> mouse;
            std::optional<Edit::UndoTransactionInhibitor> inhibitor;

            if (useMouse)
                mouse.emplace();
            else
                inhibitor.emplace (*edit);

            for (auto* property : { "a", "b", "c" })
            {
                set (*edit, property);
                runMessageLoopFor (450);
            }
        }

        // The next tick after the release begins a new transaction.
        runMessageLoopFor (450);
        set (*edit, "d");

        EXPECT_TRUE (um.undo());
        EXPECT_EQ (present (*edit, { "a", "b", "c", "d" }), "abc") << useMouse;
        EXPECT_TRUE (um.undo());
        EXPECT_EQ (present (*edit, { "a", "b", "c", "d" }), "") << "one transaction while held: " << useMouse;
        EXPECT_FALSE (um.canUndo()) << useMouse;
    }

    // An inhibitor that outlives its edit does nothing when it goes.
    auto edit = loadSettledEdit();
    auto inhibitor = std::make_unique<Edit::UndoTransactionInhibitor> (*edit);
    edit.reset();
    inhibitor.reset();

    // Nor does the undo timer's pending registration once the edit is gone.
    loadEdit ("<EDIT/>").reset();
    runMessageLoopFor (20);
}

TEST_F (EditChangeTrackingTests, TheChangedFlagIgnoresTheLoadAndFollowsLaterChanges)
{
    // Loading adds the missing branches and global tracks, partly through the undo manager, and
    // this plugin marks the edit changed while it is made.
    auto edit = loadEdit ("<EDIT><TRACK><PLUGIN type='recordingPlugin' markOnLoad='1'/></TRACK></EDIT>");
    EXPECT_TRUE (edit->hasChangedSinceSaved());
    runMessageLoopFor (300);
    EXPECT_FALSE (edit->hasChangedSinceSaved()) << "200 ms after loading the load's changes are forgotten";

    const auto before = juce::Time::currentTimeMillis();
    set (*edit, "a");
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return edit->hasChangedSinceSaved(); },
                                      1000));

    const auto stamp = edit->lastSignificantChange.get();
    EXPECT_TRUE (stamp.containsOnly ("0123456789abcdef") && ! stamp.startsWith ("0")) << stamp;
    EXPECT_GE (stamp.getHexValue64(), before);
    EXPECT_LE (stamp.getHexValue64(), juce::Time::currentTimeMillis());
    EXPECT_EQ (edit->state.getProperty ("lastSignificantChange").toString(), stamp);

    edit->resetChangedStatus();
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // A change message still pending is delivered by the reset, not after it.
    set (*edit, "b");
    edit->resetChangedStatus();
    runMessageLoopFor (50);
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // Undoing is a change too.
    edit->getUndoManager().undo();
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return edit->hasChangedSinceSaved(); },
                                      1000));
}

TEST_F (EditChangeTrackingTests, UndoOrRedoStopsARecordingTransportKeepingItsTakesThenTellsTheSelection)
{
    auto edit = loadSettledEdit();
    auto& transport = edit->getTransport();
    auto& um = edit->getUndoManager();

    SelectionManager ofThisEdit (*engine), ofNoEdit (*engine);
    ofThisEdit.setEdit (edit.get());

    std::vector<std::string> actions;
    um.beginNewTransaction();
    um.perform (new LoggingAction (actions));

    transport.transportState->playing = true;
    transport.transportState->recording = true;

    {
        PropertyLogger requests (transport.transportState->state);
        const auto changesBefore = ofThisEdit.getChangeCount();
        const auto otherChangesBefore = ofNoEdit.getChangeCount();

        edit->undoOrRedo (true);

        EXPECT_EQ (requests.log, (std::vector<std::string> { "discardRecordings=0", "clearDevices=0", "canSendMMCStop=1", "playing=0" }));
        EXPECT_EQ (actions, std::vector<std::string> { "undo" }) << "the undo comes after the stop";
        EXPECT_EQ (ofThisEdit.getChangeCount(), changesBefore + 1);
        EXPECT_EQ (ofNoEdit.getChangeCount(), otherChangesBefore);
    }

    // A transport that is not recording is left alone.
    transport.transportState->recording = false;
    transport.transportState->playing = true;

    PropertyLogger requests (transport.transportState->state);
    edit->undoOrRedo (false);

    EXPECT_TRUE (requests.log.empty());
    EXPECT_EQ (actions, (std::vector<std::string> { "undo", "redo" }));
    EXPECT_TRUE (transport.isPlaying());
}

TEST_F (EditChangeTrackingTests, PluginStateChangesMarkTheEditOnceAfterTheBurstAndNeverWhileLoading)
{
    // The plugin reports a change while it is made, during the load: that notice is dropped.
    auto edit = loadSettledEdit ("<EDIT><TRACK><PLUGIN type='recordingPlugin' noteOnLoad='1'/></TRACK></EDIT>");
    RecordingPlugin* plugin = nullptr;

    for (auto* p : edit->getPluginCache().getPlugins())
        if (auto* r = dynamic_cast<RecordingPlugin*> (p))
            plugin = r;

    ASSERT_NE (plugin, nullptr);
    auto flushes = plugin->flushes;
    edit->flushPluginStateIfNeeded (*plugin);
    EXPECT_EQ (plugin->flushes, flushes) << "the plugin was not listed as changed";

    runMessageLoopFor (400);
    EXPECT_FALSE (edit->hasChangedSinceSaved());

    // Three notices 100 ms apart mark the edit once, 500 ms after the last.
    PropertyLogger marks (edit->state);

    for (int i = 0; i < 3; ++i)
    {
        edit->notePluginStateChange (*plugin);
        runMessageLoopFor (100);
    }

    runMessageLoopFor (250);
    EXPECT_FALSE (edit->hasChangedSinceSaved()) << "350 ms after the last notice";
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return edit->hasChangedSinceSaved(); },
                                      1000));
    runMessageLoopFor (600);
    EXPECT_EQ (std::count_if (marks.log.begin(), marks.log.end(), [] (const std::string& s)
                              { return s.rfind ("lastSignificantChange=", 0) == 0; }),
               1);

    // A listed plugin is flushed once, then forgotten; saving forgets every listed plugin.
    edit->notePluginStateChange (*plugin);
    flushes = plugin->flushes;
    edit->flushPluginStateIfNeeded (*plugin);
    EXPECT_EQ (plugin->flushes, flushes + 1);
    edit->flushPluginStateIfNeeded (*plugin);
    EXPECT_EQ (plugin->flushes, flushes + 1);

    edit->notePluginStateChange (*plugin);
    edit->flushState();
    flushes = plugin->flushes;
    edit->flushPluginStateIfNeeded (*plugin);
    EXPECT_EQ (plugin->flushes, flushes);
}
