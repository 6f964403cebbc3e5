#include "EngineTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditInsertPoint.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/external/ostrel_ExternalPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>
#include <ostrel_engine/plugins/ostrel_PluginWindowState.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
using ostrel::core::TimePosition;

namespace
{
    using BehaviourTests = EngineFixture;

    std::unique_ptr<Edit> makeEdit (Engine& engine, Edit::EditRole role = Edit::forEditing)
    {
        return std::make_unique<Edit> (Edit::Options { engine, juce::ValueTree ("EDIT"), {}, role });
    }

    /** Content that records where it was pasted. */
    struct RecordingContent : public Clipboard::ContentType
    {
        RecordingContent (int& calls, Edit*& edit, SelectionManager*& sm)
            : numCalls (calls)
            , pastedEdit (edit)
            , pastedManager (sm)
        {
        }

        bool pasteIntoEdit (Edit& e, EditInsertPoint&, SelectionManager* s) const override
        {
            ++numCalls;
            pastedEdit = &e;
            pastedManager = s;
            return true;
        }

        int& numCalls;
        Edit*& pastedEdit;
        SelectionManager*& pastedManager;
    };

    struct FocusedSelectionBehaviour : public UIBehaviour
    {
        SelectionManager* getCurrentlyFocusedSelectionManager() override { return focused; }
        SelectionManager* focused = nullptr;
    };
} // namespace

TEST_F (BehaviourTests, EngineBehaviourDefaults)
{
    EngineBehaviour b;

    EXPECT_TRUE (b.initialiseDevicesOnStartup());
    EXPECT_TRUE (b.openAudioInputsByDefault());
    EXPECT_TRUE (b.includeSystemAudioDeviceTypes());
    EXPECT_FALSE (b.providesChannelNames());
    EXPECT_FALSE (b.allowsOutOfProcessPluginScanning());
    EXPECT_FALSE (b.isPluginDisabled ("anything"));
    EXPECT_EQ (b.findDescriptionForFileOrID ("x"), nullptr);
    EXPECT_FALSE (b.leaveDisabledPluginsOutOfGraph());
    EXPECT_FALSE (b.useReadAheadTimeStretching());
    EXPECT_TRUE (b.usesAlternateTiming());
    EXPECT_FALSE (b.shouldPlayMidiGuideNotes());
    EXPECT_EQ (b.getNumberOfCPUsToUseForAudio(), std::max (1, juce::SystemStats::getNumCpus()));
    EXPECT_FALSE (b.trackQueryOverride());
    EXPECT_FALSE (b.recordingContextOption());
    EXPECT_EQ (b.getRecordingFileNamePattern(), "%projectdir%/%edit%_%track%_Take_%take%");
    EXPECT_EQ (b.getMiddleCOctave(), 4);
    EXPECT_TRUE (b.includeClipSlotsInGraph());
    EXPECT_EQ (b.getGeneratedNoteColour(), 0);
    EXPECT_FALSE (b.ignoreBWavTimestamps());
    EXPECT_TRUE (b.shouldRemapAudioOnTempoChange());
    EXPECT_TRUE (b.shouldRemapAutoTempoOnTempoChange());
    EXPECT_TRUE (b.shouldRemapMidiOnTempoChange());
    EXPECT_TRUE (b.shouldRemapPluginAutomationOnTempoChange());
    EXPECT_TRUE (b.beatLengthDependsOnTimeSignature());
    EXPECT_TRUE (b.playbackNodeOption());
    EXPECT_EQ (b.getDefaultLoopedSequenceType(), 0);
    EXPECT_FALSE (b.hostOption());
    EXPECT_FALSE (b.addsMinimumFadesToNewClips());
    EXPECT_FALSE (b.useMultichannelFileReading());

    // The setters of the base keep nothing.
    b.setRemapMidiOnTempoChange (false);
    b.setMiddleCOctave (3);
    b.setUsesAlternateTiming (false);
    EXPECT_TRUE (b.shouldRemapMidiOnTempoChange());
    EXPECT_EQ (b.getMiddleCOctave(), 4);
    EXPECT_TRUE (b.usesAlternateTiming());

    const auto limits = b.getEditLimits();
    EXPECT_EQ (limits.maxNumTracks, 400);
    EXPECT_EQ (limits.maxClipsInTrack, 1500);
    EXPECT_EQ (limits.pluginsPerClip, 5);
    EXPECT_EQ (limits.pluginsPerTrack, 16);
    EXPECT_EQ (limits.pluginsInMasterList, 4);

    const auto meters = b.getLevelMeterSettings();
    EXPECT_EQ (meters.maxPeakAgeMs, 2000);
    EXPECT_FLOAT_EQ (meters.decaySpeed, 48.0f);

    const auto clips = b.getClipDefaults();
    EXPECT_TRUE (clips.useProxyFile);
    EXPECT_EQ (clips.resamplingQuality, 0);

    const auto s = b.getControlSurfacesToCreate();
    for (bool flag : { s.mackieMCU, s.mackieC4, s.iconProG2, s.tranzport, s.alphaTrack, s.remoteSL, s.unused, s.automap })
        EXPECT_TRUE (flag);
}

TEST_F (BehaviourTests, PluginsOfEditsWithoutPluginLoadingAreNotLoaded)
{
    auto engine = makeEngine();
    EngineBehaviour b;

    for (auto [role, expected] : { std::pair { Edit::forEditing, true }, { Edit::noPlayback | Edit::noProxies, true }, { Edit::noPluginLoading, false }, { 7, false } })
    {
        auto edit = makeEdit (*engine, role);
        ExternalPlugin plugin ({ *edit, juce::ValueTree ("PLUGIN"), true });
        EXPECT_EQ (b.shouldLoadPlugin (plugin), expected) << role;
        EXPECT_EQ (b.createCustomPlugin ({ *edit, juce::ValueTree ("PLUGIN"), true }), nullptr);
        EXPECT_EQ (b.createPresetRackType (0, *edit), nullptr);
    }
}

TEST_F (BehaviourTests, UIBehaviourDefaults)
{
    auto engine = makeEngine();
    auto& ui = engine->getUIBehaviour();
    auto edit = makeEdit (*engine);

    EXPECT_EQ (ui.getLastFocusedEdit(), nullptr);
    EXPECT_EQ (ui.getCurrentlyFocusedEdit(), nullptr);
    EXPECT_TRUE (ui.getAllOpenEdits().isEmpty());
    EXPECT_TRUE (ui.isEditVisibleOnScreen (*edit));
    EXPECT_FALSE (ui.closeEditWindows (*edit));
    EXPECT_EQ (ui.getCurrentlyFocusedSelectionManager(), nullptr);
    EXPECT_EQ (ui.getCurrentProject(), nullptr);
    EXPECT_EQ (ui.getApplicationCommandManager(), nullptr);
    EXPECT_EQ (ui.createPluginFromUserChoice (*edit, 2), nullptr);
    EXPECT_FALSE (ui.areBigTrackMetersShown());
    EXPECT_TRUE (ui.showLiveThumbnailsWhenRecording());
    EXPECT_FALSE (ui.showSettingsScreen());
    EXPECT_FALSE (ui.isScrollingWhenPlaying());
    EXPECT_TRUE (ui.getEditingTracks (*edit).isEmpty());

    juce::Array<juce::CommandID> commands;
    ui.getAllCommands (commands);
    EXPECT_TRUE (commands.isEmpty());

    // Showing a message without a focused window shows nothing and does not fail.
    ui.showInfoMessage ("hello");
    ui.showWarningMessage ("hello");

    struct Item : public Selectable
    {
        juce::String getSelectableDescription() override { return "item"; }
    } item;
    const SelectableList list { &item };
    EXPECT_EQ (ui.expandSelectionForEditing (list), list);

    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache (1);
    auto thumb = ui.createAudioThumbnail (512, formats, cache);
    ASSERT_NE (thumb, nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioThumbnail*> (thumb.get()), nullptr);
}

TEST_F (BehaviourTests, EditingPositionAndRangeComeFromTheTransport)
{
    auto engine = makeEngine();
    auto edit = makeEdit (*engine);
    auto& ui = engine->getUIBehaviour();

    auto transport = edit->state.getChildWithName ("TRANSPORT");
    transport.setProperty ("position", 3.5, nullptr);
    transport.setProperty ("loopPoint1", 8.0, nullptr);
    transport.setProperty ("loopPoint2", 2.0, nullptr);

    EXPECT_EQ (ui.getEditingPosition (*edit), TimePosition::fromSeconds (3.5));

    const auto range = ui.getEditingRange (*edit);
    EXPECT_EQ (range.getStart(), TimePosition::fromSeconds (2.0));
    EXPECT_EQ (range.getEnd(), TimePosition::fromSeconds (8.0));
}

TEST_F (BehaviourTests, PasteGoesThroughTheFocusedSelectionManager)
{
    auto behaviour = std::make_unique<FocusedSelectionBehaviour>();
    auto* ui = behaviour.get();
    auto engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")),
                                            std::move (behaviour),
                                            std::make_unique<TestEngineBehaviour>());
    auto edit = makeEdit (*engine);
    EditInsertPoint insertPoint (*edit);
    SelectionManager sm (*engine);

    auto* clipboard = Clipboard::getInstance();
    clipboard->clear();

    int calls = 0;
    Edit* pastedEdit = nullptr;
    SelectionManager* pastedManager = nullptr;

    // Empty clipboard, or no focused selection manager: nothing is pasted.
    ui->focused = &sm;
    EXPECT_FALSE (ui->paste (*clipboard));

    clipboard->setContent (std::make_unique<RecordingContent> (calls, pastedEdit, pastedManager));
    ui->focused = nullptr;
    EXPECT_FALSE (ui->paste (*clipboard));

    // A manager without an edit or without an insert point pastes nothing.
    ui->focused = &sm;
    EXPECT_FALSE (ui->paste (*clipboard));
    sm.setEdit (edit.get());
    EXPECT_FALSE (ui->paste (*clipboard));
    EXPECT_EQ (calls, 0);

    sm.insertPoint = &insertPoint;
    EXPECT_TRUE (ui->paste (*clipboard));
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (pastedEdit, edit.get());
    EXPECT_EQ (pastedManager, &sm);

    // The base content kind pastes nothing.
    clipboard->setContent (std::make_unique<Clipboard::ContentType>());
    EXPECT_FALSE (ui->paste (*clipboard));
    clipboard->clear();
}

TEST_F (BehaviourTests, RecreatingPluginWindowContentDropsTheWindowAndRestartsItsTimer)
{
    auto engine = makeEngine();
    auto edit = makeEdit (*engine);
    ExternalPlugin plugin ({ *edit, juce::ValueTree ("PLUGIN"), false });
    plugin.windowState->pluginWindow = std::make_unique<juce::Component>();

    engine->getUIBehaviour().recreatePluginWindowContentAsync (plugin);

    EXPECT_EQ (plugin.windowState->pluginWindow, nullptr);
    EXPECT_TRUE (plugin.windowState->isTimerRunning());
    EXPECT_EQ (plugin.windowState->getTimerInterval(), 100);
}
