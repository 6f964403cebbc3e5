#include "../tracks/AudioTrackTestSupport.h"
#include "EditTestPlugins.h"

#include <ostrel_engine/model/automation/ostrel_LFOModifier.h>
#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/plugins/external/ostrel_ExternalPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_LevelMeterPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VCAPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginWindowState.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    /** Counts the new-track notices and remembers the notices it is asked to show. */
    class TrackNoticeUIBehaviour : public RecordingUIBehaviour
    {
    public:
        void newTrackCreated (Track& t) override { newTracks.add (&t); }

        juce::Array<Track*> newTracks;
    };

    /** The test policies with a settable track limit and tempo-remap answer. */
    class LimitedBehaviour : public SwitchableBehaviour
    {
    public:
        EditLimits getEditLimits() override
        {
            auto limits = SwitchableBehaviour::getEditLimits();
            limits.maxNumTracks = maxTracks;
            return limits;
        }

        bool shouldRemapPluginAutomationOnTempoChange() override { return remap; }

        int maxTracks = 400;
        bool remap = false;
    };

    /** Collects the lines written to the log while it exists. */
    struct CapturedLog : public juce::Logger
    {
        CapturedLog() { juce::Logger::setCurrentLogger (this); }
        ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

        void logMessage (const juce::String& message) override { lines.add (message); }

        juce::StringArray lines;
    };

    class EditTrackOperationsTests : public AudioTrackFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();

            auto b = std::make_unique<LimitedBehaviour>();
            limits = b.get();
            behaviour = b.get();
            auto ui = std::make_unique<TrackNoticeUIBehaviour>();
            notices = ui.get();
            uiBehaviour = ui.get();

            engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")), std::move (ui), std::move (b));
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<RecordingPlugin>>());
        }

        void TearDown() override
        {
            selection.reset();
            AudioTrackFixture::TearDown();
        }

        /** The names of the audio and folder track children of the element, in order. */
        static juce::String trackNames (const juce::ValueTree& parent)
        {
            juce::StringArray names;

            for (const auto& child : parent)
                if (child.hasType ("TRACK") || child.hasType ("FOLDERTRACK"))
                    names.add (child.getProperty ("name").toString());

            return names.joinIntoString (" ");
        }

        static juce::StringArray pluginTypes (Track& t)
        {
            juce::StringArray types;

            for (auto* p : t.getAllPlugins())
                types.add (p->getPluginType());

            return types;
        }

        TrackInsertPoint after (const juce::String& parentName, const juce::String& precedingName) const
        {
            auto* parent = parentName.isEmpty() ? nullptr : track (*edit, parentName);
            auto* preceding = precedingName.isEmpty() ? nullptr : track (*edit, precedingName);
            return { parent != nullptr ? parent->itemID : EditItemID(), preceding != nullptr ? preceding->itemID : EditItemID() };
        }

        static juce::ValueTree namedTrack (const juce::String& name, const char* type = "TRACK")
        {
            return juce::ValueTree (type, { { "name", name } });
        }

        SelectionManager& makeSelection()
        {
            selection = std::make_unique<SelectionManager> (*engine);
            selection->setEdit (edit.get());
            return *selection;
        }

        LimitedBehaviour* limits = nullptr;
        TrackNoticeUIBehaviour* notices = nullptr;
        std::unique_ptr<SelectionManager> selection;
    };
} // namespace

//==============================================================================
TEST_F (EditTrackOperationsTests, InsertGoesAfterThePrecedingTrackOrFirstInItsParent)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/>"
                     "<FOLDERTRACK name='f'><TRACK name='c'/><TRACK name='d'/></FOLDERTRACK></EDIT>");
    auto& sm = makeSelection();
    auto* folderState = &track (*edit, "f")->state;

    struct Case
    {
        const char *parent, *preceding, *name;
        bool intoFolder;
        const char* expected;
    };

    const Case cases[] = {
        { "", "a", "n1", false, "a n1 b f" },
        { "f", "c", "n2", true, "c n2 d" },
        { "f", "", "n3", true, "n3 c n2 d" },
        { "f", "b", "n4", true, "n4 n3 c n2 d" }, // b is not a child of the folder
        { "", "", "n5", false, "n5 a n1 b f" },
    };

    for (auto& c : cases)
    {
        auto t = edit->insertTrack (after (c.parent, c.preceding), namedTrack (c.name), &sm);
        ASSERT_NE (t, nullptr) << c.name;
        EXPECT_EQ (trackNames (c.intoFolder ? *folderState : edit->state), c.expected) << c.name;
        EXPECT_EQ (notices->newTracks.getLast(), t.get()) << c.name;
        EXPECT_TRUE (sm.isSelected (t.get())) << c.name;
    }

    EXPECT_EQ (sm.getNumObjectsSelected(), 5) << "each new track joins the selection";
    EXPECT_EQ (edit->state.indexOf (track (*edit, "n5")->state), 0) << "first among all the root's children";

    // A parent that names no track means the root.
    auto t = edit->insertTrack ({ EditItemID::fromRawID (987654), {} }, namedTrack ("n6"), nullptr);
    ASSERT_NE (t, nullptr);
    EXPECT_EQ (t->state.getParent(), edit->state);

    // An element that makes no track is inserted, but nothing is returned or announced.
    const auto numNotices = notices->newTracks.size();
    EXPECT_EQ (edit->insertTrack (after ("", "a"), juce::ValueTree ("NOTATRACK"), nullptr), nullptr);
    EXPECT_EQ (notices->newTracks.size(), numNotices);
}

TEST_F (EditTrackOperationsTests, InsertionIsRefusedAtTheTrackLimitAndEnsuringTracksStops)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><FOLDERTRACK name='f'><TRACK name='b'/></FOLDERTRACK></EDIT>");
    const auto numTracks = getAllTracks (*edit).size();
    EXPECT_EQ (numTracks, 8) << "the five global tracks, a, f and b inside it";

    limits->maxTracks = numTracks + 1;
    EXPECT_NE (edit->insertNewAudioTrack (TrackInsertPoint::atEndOfTopLevel (*edit), nullptr), nullptr);

    const auto before = edit->state.toXmlString();
    const auto numNotices = notices->newTracks.size();
    edit->getUndoManager().beginNewTransaction();

    EXPECT_EQ (edit->insertTrack (after ("", "a"), namedTrack ("x"), nullptr), nullptr);
    EXPECT_EQ (edit->insertNewFolderTrack (after ("", "a"), nullptr, false), nullptr);
    EXPECT_EQ (edit->state.toXmlString(), before);
    EXPECT_EQ (notices->newTracks.size(), numNotices);

    // Asking for more audio tracks than the limit allows adds none and comes back.
    CapturedLog log;
    edit->ensureNumberOfAudioTracks (50);
    EXPECT_EQ (edit->state.toXmlString(), before);
    EXPECT_EQ (log.lines.size(), 1);
}

TEST_F (EditTrackOperationsTests, NewTracksGetTheirStandardPluginsInTheCallersTransaction)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/></EDIT>");
    limits->remap = true;
    auto& um = edit->getUndoManager();
    um.beginNewTransaction();
    const auto before = edit->state.toXmlString();

    auto audio = edit->insertNewAudioTrack (after ("", "a"), nullptr);
    auto folder = edit->insertNewFolderTrack (TrackInsertPoint (*audio, false), nullptr, false);
    auto submix = edit->insertNewFolderTrack (TrackInsertPoint (*folder, false), nullptr, true);
    ASSERT_TRUE (audio != nullptr && folder != nullptr && submix != nullptr);

    EXPECT_EQ (pluginTypes (*audio), (juce::StringArray { "volume", "level" }));
    EXPECT_EQ (pluginTypes (*folder), juce::StringArray { "vca" });
    EXPECT_EQ (pluginTypes (*submix), (juce::StringArray { "volume", "level" }));
    EXPECT_FALSE (folder->isSubmixFolder());
    EXPECT_TRUE (submix->isSubmixFolder());
    EXPECT_EQ (audio->getLastVolumePlugin(), audio->getAllPlugins()[0].get());

    EXPECT_TRUE (audio->getAllPlugins()[0]->remapOnTempoChange.get());
    EXPECT_FALSE (audio->getAllPlugins()[1]->remapOnTempoChange.get()) << "only the volume and VCA plugins";
    EXPECT_TRUE (folder->getAllPlugins()[0]->remapOnTempoChange.get());

    EXPECT_EQ (edit->state.indexOf (audio->state), edit->state.indexOf (track (*edit, "a")->state) + 1);
    EXPECT_EQ (edit->state.indexOf (folder->state), edit->state.indexOf (audio->state) + 1);

    // None of it began a transaction: one undo takes all three tracks away.
    audio = nullptr;
    folder = nullptr;
    submix = nullptr;
    um.undo();
    EXPECT_EQ (edit->state.toXmlString(), before);
}

//==============================================================================
TEST_F (EditTrackOperationsTests, MovingPlacesTheTrackAsItsInsertPointSays)
{
    struct Case
    {
        const char *moved, *parent, *preceding, *expectedFolder, *expectedRoot;
    };

    // The folder's children are the five tracks, then its modifier list.
    const Case cases[] = {
        { "t2", "f", "t4", "t0 t1 t3 t4 t2", "a b f" }, // from position 2 to after position 4: position 4
        { "t3", "f", "t2", "t0 t1 t2 t3 t4", "a b f" }, // right after the track that precedes it: unchanged
        { "t3", "f", "", "t0 t3 t1 t2 t4", "a b f" },   // no preceding track: position 1
        { "t0", "f", "", "t0 t1 t2 t3 t4", "a b f" },   // already first: stays
        { "t1", "f", "a", "t1 t0 t2 t3 t4", "a b f" },  // a preceding track of another parent: first
        { "a", "f", "t1", "t0 t1 a t2 t3 t4", "b f" },  // into the folder after t1
        { "t4", "", "a", "t0 t1 t2 t3", "a t4 b f" },   // out to the root after a
        { "f", "f", "", "t0 t1 t2 t3 t4", "a b f" },    // into itself: refused
        { "f", "sub", "", "t0 t1 t2 t3 t4", "a b f" },  // into its own sub-folder: refused
        { "t2", "t2", "", "t0 t1 t2 t3 t4", "a b f" },  // a track as its own parent: refused
        { "t2", "f", "t2", "t0 t1 t2 t3 t4", "a b f" }, // after itself: unchanged
    };

    for (auto& c : cases)
    {
        edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/><FOLDERTRACK name='f'><TRACK name='t0'/><TRACK name='t1'/>"
                         "<FOLDERTRACK name='t2'><FOLDERTRACK name='sub'/></FOLDERTRACK><TRACK name='t3'/><TRACK name='t4'/></FOLDERTRACK></EDIT>");
        auto* folder = track (*edit, "f");
        ASSERT_EQ (folder->state.indexOf (track (*edit, "t4")->state), 4);

        edit->moveTrack (track (*edit, c.moved), after (c.parent, c.preceding));

        EXPECT_EQ (trackNames (folder->state), c.expectedFolder) << c.moved << " after " << c.preceding;
        EXPECT_EQ (trackNames (edit->state), c.expectedRoot) << c.moved;
        EXPECT_NE (track (*edit, c.moved), nullptr) << "the track object follows its element";
    }

    edit->moveTrack (nullptr, after ("", "a"));
}

//==============================================================================
TEST_F (EditTrackOperationsTests, CopiesGetNewIdentifiersAndKeepOnlyTheModifierAssignmentsTheyCanReach)
{
    // src's plugin is modulated by its own LFO, one on the master track, one on a sibling
    // track and one on the folder around it.
    const juce::String xml = "<EDIT><TEMPOTRACK/><MASTERTRACK><MODIFIERS><LFO id='3000'/></MODIFIERS></MASTERTRACK>"
                             "<TRACK name='sibling'><MODIFIERS><LFO id='3001'/></MODIFIERS></TRACK>"
                             "<FOLDERTRACK name='folder'><MODIFIERS><LFO id='3002'/></MODIFIERS>"
                             "<TRACK name='src' id='3100'><MODIFIERS><LFO id='3003'/></MODIFIERS>"
                             "<PLUGIN type='recordingPlugin' name='r'/><PLUGIN type='testPlugin' params='gain' id='3101'><MODIFIERASSIGNMENTS>"
                             "<LFO source='3003' paramID='gain' value='0.5'/><LFO source='3000' paramID='gain'/>"
                             "<LFO source='3001' paramID='gain'/><LFO source='3002' paramID='gain'/>"
                             "</MODIFIERASSIGNMENTS></PLUGIN></TRACK></FOLDERTRACK></EDIT>";

    struct Case
    {
        const char *parent, *preceding;
        juce::StringArray expectedSources; // "own" stands for the copy's LFO
    };

    const Case cases[] = {
        { "folder", "src", { "own", "3000", "3002" } },
        { "", "sibling", { "own", "3000" } },
    };

    for (auto& c : cases)
    {
        edit = loadEdit (xml);
        auto* src = track (*edit, "src");
        ASSERT_NE (src, nullptr);
        auto* recorder = dynamic_cast<RecordingPlugin*> (src->getAllPlugins()[0].get());
        auto* plugin = src->getAllPlugins()[1].get();
        ASSERT_TRUE (recorder != nullptr && plugin != nullptr);
        ASSERT_EQ (plugin->getAutomatableParameters()[0]->getAssignments().size(), 4);

        const auto flushesBefore = recorder->flushes;
        auto copy = edit->copyTrack (src, after (c.parent, c.preceding));
        ASSERT_NE (copy, nullptr) << c.parent;
        EXPECT_GT (recorder->flushes, flushesBefore) << "the source wrote its state first";

        auto* expectedParent = c.parent[0] == 0 ? &edit->state : &track (*edit, c.parent)->state;
        EXPECT_EQ (copy->state.getParent(), *expectedParent);
        EXPECT_EQ (expectedParent->indexOf (copy->state), expectedParent->indexOf (track (*edit, c.preceding)->state) + 1);

        EXPECT_NE (copy->itemID, src->itemID);
        auto* copiedPlugin = copy->getAllPlugins()[1].get();
        EXPECT_NE (copiedPlugin->itemID, plugin->itemID);
        auto copiedLFO = copy->getModifierList()->getModifiers()[0];
        ASSERT_NE (copiedLFO, nullptr);
        EXPECT_NE (copiedLFO->itemID, EditItemID::fromRawID (3003));

        juce::StringArray sources;

        for (const auto& a : copiedPlugin->state.getChildWithName ("MODIFIERASSIGNMENTS"))
        {
            const auto id = EditItemID::fromVar (a.getProperty ("source"));
            sources.add (id == copiedLFO->itemID ? "own" : id.toString());
        }

        EXPECT_EQ (sources, c.expectedSources) << c.parent;
        EXPECT_EQ (plugin->state.getChildWithName ("MODIFIERASSIGNMENTS").getNumChildren(), 4) << "the source keeps all of its own";

        // Undoing the copy takes it away whole.
        copy = nullptr;
        edit->getUndoManager().undo();
        EXPECT_EQ (getTracksOfType<AudioTrack> (*edit, true).size(), 2);
    }

    // A folder can't be copied into itself.
    edit = loadEdit (xml);
    EXPECT_EQ (edit->copyTrack (track (*edit, "folder"), after ("folder", "src")), nullptr);
    EXPECT_EQ (edit->copyTrack (nullptr, after ("", "sibling")), nullptr);
    EXPECT_EQ (getAllTracks (*edit).size(), 8);
}

//==============================================================================
TEST_F (EditTrackOperationsTests, DeletingATrackRemovesEverythingThatRefersToIt)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'><MODIFIERS><LFO id='4000'/></MODIFIERS>"
                     "<PLUGIN type='vst' name='synth'/></TRACK>"
                     "<TRACK name='b'><PLUGIN type='recordingPlugin' name='p'><MODIFIERASSIGNMENTS>"
                     "<LFO source='4000' paramID='gain'/></MODIFIERASSIGNMENTS></PLUGIN></TRACK><TRACK name='c'/></EDIT>");
    auto* a = dynamic_cast<AudioTrack*> (track (*edit, "a"));
    auto* b = dynamic_cast<AudioTrack*> (track (*edit, "b"));
    auto* c = dynamic_cast<AudioTrack*> (track (*edit, "c"));
    ASSERT_TRUE (a != nullptr && b != nullptr && c != nullptr);

    auto& param = *b->getAllPlugins()[0]->addParam ("gain", "Gain", { 0.0f, 1.0f });
    ASSERT_EQ (param.getAssignments().size(), 1);
    b->setGhostTrackShown (a, true);

    auto& sm = makeSelection();
    sm.select (a);
    sm.select (b, true);

    auto* synth = a->getAllPlugins()[0].get();
    ASSERT_NE (dynamic_cast<ExternalPlugin*> (synth), nullptr);
    synth->windowState->pluginWindow = std::make_unique<juce::Component>();
    synth->windowState->startTimer (1000);

    // a's own audio output records into b; c's and a MIDI keyboard record into a.
    auto& transport = edit->getTransport();
    transport.playbackContext = std::make_unique<EditPlaybackContext> (transport);
    addMidiInputInstance().addDestination (a->itemID, true);
    auto* fromA = new TestInputInstance (a->getWaveInputDevice(), *transport.playbackContext);
    auto* fromC = new TestInputInstance (c->getWaveInputDevice(), *transport.playbackContext);
    transport.playbackContext->waveInputs.add (fromA);
    transport.playbackContext->waveInputs.add (fromC);
    fromA->addDestination (b->itemID, true);
    fromC->addDestination (a->itemID, true);
    a->getWaveInputDevice().setEnabled (true);
    c->getWaveInputDevice().setEnabled (true);

    auto destinationsOf = [this] (InputDevice& device)
    {
        juce::StringArray targets;

        for (const auto& d : edit->getEditInputDevices().getInstanceStateForInputDevice (device))
            targets.add (d.getProperty ("targetID").toString());

        return targets;
    };

    const auto aID = a->itemID;
    auto aOutputState = edit->getEditInputDevices().getInstanceStateForInputDevice (a->getWaveInputDevice());
    edit->getUndoManager().beginNewTransaction();
    edit->deleteTrack (a);

    EXPECT_EQ (track (*edit, "a"), nullptr);
    EXPECT_EQ (sm.getNumObjectsSelected(), 0);
    EXPECT_TRUE (b->getGhostTrackList().isEmpty());
    EXPECT_TRUE (param.getAssignments().isEmpty()) << "the modifier went with its track";
    EXPECT_FALSE (c->getWaveInputDevice().isEnabled()) << "it recorded into the deleted track";
    EXPECT_EQ (transport.getCurrentPlaybackContext(), nullptr);
    EXPECT_TRUE (destinationsOf (*midiKeys).isEmpty());
    EXPECT_EQ (aOutputState.getNumChildren(), 0) << "b no longer records from a";

    // The undo brings the track back with the inputs its device fed.
    edit->getUndoManager().undo();
    auto* restored = dynamic_cast<AudioTrack*> (findTrackForID (*edit, aID));
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (param.getAssignments().size(), 1);
    EXPECT_EQ (destinationsOf (*midiKeys), juce::StringArray { aID.toString() });
    EXPECT_EQ (destinationsOf (restored->getWaveInputDevice()), juce::StringArray { b->itemID.toString() });

    // Tracks of other edits and null are ignored.
    auto other = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='x'/></EDIT>");
    const auto before = edit->state.toXmlString();
    edit->deleteTrack (track (*other, "x"));
    edit->deleteTrack (nullptr);
    EXPECT_EQ (edit->state.toXmlString(), before);
    EXPECT_NE (track (*other, "x"), nullptr);
}

TEST_F (EditTrackOperationsTests, DeletingAnOutputDeviceTrackRemovesItsInputsFromEveryTrack)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/><TRACK name='b'/></EDIT>");
    auto* a = dynamic_cast<AudioTrack*> (track (*edit, "a"));
    auto* b = dynamic_cast<AudioTrack*> (track (*edit, "b"));

    auto& transport = edit->getTransport();
    transport.playbackContext = std::make_unique<EditPlaybackContext> (transport);
    auto* fromA = new TestInputInstance (a->getMidiInputDevice(), *transport.playbackContext);
    transport.playbackContext->midiInputs.add (fromA);
    fromA->addDestination (b->itemID, true);
    a->getMidiInputDevice().setEnabled (true);

    auto storedCopy = edit->getEditInputDevices().getInstanceStateForInputDevice (a->getMidiInputDevice());
    ASSERT_EQ (storedCopy.getNumChildren(), 1);

    edit->getUndoManager().beginNewTransaction();
    edit->deleteTrack (a);
    EXPECT_EQ (storedCopy.getNumChildren(), 0) << "b no longer records from a's MIDI";

    edit->getUndoManager().undo();
    EXPECT_EQ (storedCopy.getNumChildren(), 1);
    EXPECT_EQ (EditItemID::fromVar (storedCopy.getChild (0).getProperty ("targetID")), b->itemID);
}

TEST_F (EditTrackOperationsTests, DeletingAFolderClosesThePluginWindowsOfEveryAudioTrackInside)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><FOLDERTRACK name='f'><TRACK name='a'><PLUGIN type='vst' name='one'/></TRACK>"
                     "<FOLDERTRACK name='g'><TRACK name='b'><PLUGIN type='vst' name='two'/><PLUGIN type='testPlugin'/></TRACK></FOLDERTRACK>"
                     "</FOLDERTRACK><TRACK name='outside'><PLUGIN type='vst' name='three'/></TRACK></EDIT>");

    juce::Array<Plugin*> windows;

    for (auto* name : { "a", "b", "outside" })
    {
        auto* p = track (*edit, name)->getAllPlugins()[0].get();
        p->windowState->pluginWindow = std::make_unique<juce::Component>();
        windows.add (p);
    }

    edit->deleteTrack (track (*edit, "f"));

    EXPECT_EQ (windows[0]->windowState->pluginWindow, nullptr);
    EXPECT_EQ (windows[1]->windowState->pluginWindow, nullptr);
    EXPECT_NE (windows[2]->windowState->pluginWindow, nullptr) << "a track outside the folder";
    EXPECT_EQ (track (*edit, "f"), nullptr);
    EXPECT_EQ (track (*edit, "b"), nullptr);
}

//==============================================================================
TEST_F (EditTrackOperationsTests, TrackStatusesAreRefreshedOncePerMessageCycle)
{
    edit = loadEdit ("<EDIT><TEMPOTRACK/><TRACK name='a'/></EDIT>");
    auto& sm = makeSelection();
    zephlan::test::runMessageLoopFor (50);

    const auto changesBefore = sm.getChangeCount();

    for (int i = 0; i < 4; ++i)
        edit->insertNewAudioTrack (TrackInsertPoint::atEndOfTopLevel (*edit), nullptr);

    zephlan::test::runMessageLoopFor (50);
    EXPECT_EQ (sm.getChangeCount(), changesBefore + 1);

    // A direct refresh brings the audible flags up to date too.
    auto* a = dynamic_cast<AudioTrack*> (track (*edit, "a"));
    a->state.setProperty ("mute", true, nullptr);
    a->audible = true;
    edit->updateTrackStatuses();
    EXPECT_FALSE (a->audible.load());
    EXPECT_EQ (sm.getChangeCount(), changesBefore + 2);
}
