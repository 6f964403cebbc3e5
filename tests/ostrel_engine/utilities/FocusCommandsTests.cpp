#include "../model/edit/ClipEditingTestSupport.h"
#include "../model/tracks/AudioTrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomationRecordManager.h>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/devices/ostrel_VirtualMidiInputDevice.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>
#include <ostrel_engine/selection/ostrel_SelectableClass.h>
#include <ostrel_engine/utilities/ostrel_FocusCommands.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;
namespace fc = ostrel::engine::focusCommands;

namespace
{
    /** A host that reports the focus a test chooses and remembers what it was asked to show or do. */
    class FocusUIBehaviour : public ClipEditingUIBehaviour
    {
    public:
        void showInfoMessage (const juce::String& m) override { log.add ("info: " + m); }
        void showWarningMessage (const juce::String& m) override { log.add ("warning: " + m); }
        void showWarningAlert (const juce::String& title, const juce::String& m) override { log.add ("alert: " + title + " / " + m); }

        bool paste (const Clipboard&) override
        {
            log.add ("paste");
            return pasteSucceeds;
        }

        core::TimePosition getEditingPosition (Edit& e) override
        {
            return editingPosition ? *editingPosition : UIBehaviour::getEditingPosition (e);
        }

        void stopPreviewPlayback() override { log.add ("stopPreviewPlayback"); }
        void zoomHorizontal (float f) override { log.add ("zoomHorizontal " + juce::String (f, 3)); }
        void zoomTracksVertically (float f) override { log.add ("zoomTracksVertically " + juce::String (f, 3)); }
        void zoomToFitHorizontally() override { log.add ("zoomToFitHorizontally"); }
        void zoomToFitVertically() override { log.add ("zoomToFitVertically"); }
        void scrollTracksUp() override { log.add ("scrollTracksUp"); }
        void scrollTracksDown() override { log.add ("scrollTracksDown"); }
        void scrollViewLeft() override { log.add ("scrollViewLeft"); }
        void scrollViewRight() override { log.add ("scrollViewRight"); }
        void nudgeSelected (const juce::String& d) override { log.add ("nudgeSelected " + d); }
        void toggleScrollWhenPlaying() override { log.add ("toggleScrollWhenPlaying"); }
        void showSearchPanel() override { log.add ("showSearchPanel"); }
        void showActionsPanel() override { log.add ("showActionsPanel"); }
        void showHideVideo() override { log.add ("showHideVideo"); }
        bool areBigTrackMetersShown() override { return bigMeters; }
        void setBigTrackMetersShown (bool b) override { log.add ("setBigTrackMetersShown " + juce::String (b ? "true" : "false")); }

        juce::StringArray log;
        bool pasteSucceeds = false, bigMeters = false;
        std::optional<core::TimePosition> editingPosition;
    };

    /** Something selectable whose class a test registers. */
    struct Thing : public Selectable
    {
        ~Thing() override { notifyListenersOfDeletion(); }
        juce::String getSelectableDescription() override { return "Thing"; }
        bool deleted = false;
    };

    struct ThingContent : public Clipboard::ContentType
    {
    };

    class ThingClass : public SelectableClass
    {
    public:
        void addClipboardEntriesFor (AddClipboardEntryParams& p) override
        {
            if (copies)
                p.clipboard.setContent (std::make_unique<ThingContent>());
        }

        void deleteSelected (const DeleteSelectedParams& p) override
        {
            for (auto* s : p.items)
                static_cast<Thing*> (s)->deleted = true;
        }

        bool canCutSelected (const SelectableList&) override { return cuts; }

        static inline bool copies = true, cuts = true;
    };

    const SelectableClass::ClassInstance<ThingClass, Thing> thingClassRegistration;

    class FocusCommandsTests : public ClipEditingFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")),
                                               std::make_unique<FocusUIBehaviour>(),
                                               std::make_unique<TestEngineBehaviour>());
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());
            ThingClass::copies = ThingClass::cuts = true;
            Clipboard::getInstance()->clear();
        }

        void TearDown() override
        {
            juce::ModifierKeys::currentModifiers = {};
            sm.reset();
            edit.reset();
            devices.clear();
            ClipEditingFixture::TearDown();
        }

        FocusUIBehaviour& host() { return dynamic_cast<FocusUIBehaviour&> (engine->getUIBehaviour()); }

        /** Loads the edit and gives it the focus, with a focused selection manager of its own. */
        void focus (const juce::String& xml)
        {
            edit = loadEdit (xml);
            sm = std::make_unique<SelectionManager> (*engine);
            sm->setEdit (edit.get());
            host().focusedEdit = edit.get();
            host().focusedSelection = sm.get();
        }

        TransportControl& transport() { return edit->getTransport(); }
        double position() { return transport().getPosition().inSeconds(); }

        /** A MIDI input instance of the edit's playback context, feeding the targets. */
        TestInputInstance& addInput (std::initializer_list<std::pair<EditItemID, bool>> destinations)
        {
            // Each instance has a device of its own: the instances of one device share its destinations.
            const auto n = juce::String (devices.size());
            auto* device = devices.add (new VirtualMidiInputDevice (*engine, "Keys " + n, InputDevice::virtualMidiDevice, "midiin_keys" + n, false));

            if (transport().playbackContext == nullptr)
                transport().playbackContext = std::make_unique<EditPlaybackContext> (transport());

            auto* instance = new TestInputInstance (*device, *transport().playbackContext);
            transport().playbackContext->midiInputs.add (instance);

            for (auto [target, armed] : destinations)
                instance->addDestination (target, armed);

            return *instance;
        }

        static juce::String armedStates (const InputDeviceInstance& instance)
        {
            juce::String s;

            for (auto* d : instance.getDestinations())
                s << (d->recordEnabled.get() ? "1" : "0");

            return s;
        }

        std::unique_ptr<Edit> edit;
        std::unique_ptr<SelectionManager> sm;
        juce::OwnedArray<VirtualMidiInputDevice> devices;
    };

    /** Two tracks: "a" with clips 2-6 and 8-10, "b" with 1-3. */
    const char* twoTracks = "<EDIT><TRANSPORT/><TRACK name='a'><MIDICLIP id='5001' start='2' length='4'/>"
                            "<MIDICLIP id='5002' start='8' length='2'/></TRACK>"
                            "<TRACK name='b'><MIDICLIP id='5003' start='1' length='2'/></TRACK></EDIT>";

    using Command = void (*)();

    const std::vector<Command> allCommands {
        fc::cutSelection, fc::copySelection, fc::pasteClipboard, [] { fc::pasteInsertingAtCursor(); }, fc::deleteSelection,
        fc::deleteRegion, fc::deleteRegionAndCloseGap, fc::deleteRegionAndMoveAllSubsequent, fc::splitClipsAtEditingPosition,
        fc::transportPlay, fc::transportStopOrReturnToZero, fc::transportTogglePlay, fc::transportToggleRecord,
        fc::stopAndDiscardRecording, fc::restartRecording, fc::goToStart, fc::goToEnd, fc::goToLoopStart, fc::goToLoopEnd,
        fc::goToNextMarker, fc::goToPreviousMarker, fc::jumpToNextTimeOfInterest, fc::jumpToPreviousTimeOfInterest,
        fc::toggleLoop, fc::toggleSnap, fc::togglePunch, fc::toggleClick, fc::toggleEndToEnd, fc::toggleMidiTimecodeChase,
        fc::cycleTimecodeFormat, fc::toggleAutomationReadMode, fc::toggleRecordEnableAllInputs, fc::toggleFreezeSelectedTracks,
        fc::undo, fc::redo, [] { fc::saveFocusedEdit(); }, fc::insertTempoChange, fc::insertTimeSigChange, fc::insertPitchChange
    };
} // namespace

TEST_F (FocusCommandsTests, WithoutAFocusedTargetNoCommandChangesAnything)
{
    edit = loadEdit (twoTracks);
    const auto before = edit->state.toXmlString();
    const auto transportBefore = transport().transportState->state.toXmlString();

    for (auto command : allCommands)
        command();

    EXPECT_EQ (edit->state.toXmlString(), before);
    EXPECT_EQ (transport().transportState->state.toXmlString(), transportBefore);
    EXPECT_EQ (host().log, juce::StringArray ("paste", "warning: No suitable target for pasting the items on the clipboard!"))
        << "pasting is the host's, and says so when nothing took the clipboard";

    // A focused selection manager without an edit is no target either.
    SelectionManager loose (*engine);
    host().focusedSelection = &loose;
    host().log.clear();

    for (auto command : { fc::deleteRegion, fc::splitClipsAtEditingPosition, fc::insertTempoChange, fc::insertTimeSigChange, fc::insertPitchChange })
        command();

    EXPECT_EQ (edit->state.toXmlString(), before);
    EXPECT_TRUE (host().log.isEmpty());
}

TEST_F (FocusCommandsTests, CopyAndCutGoThroughTheSelectionsClassAndAnnounceTheCopy)
{
    focus (twoTracks);
    Thing a, b;

    fc::copySelection();
    EXPECT_TRUE (host().log.isEmpty()) << "nothing selected";

    sm->select (&a);
    sm->select (&b, true);
    fc::copySelection();
    EXPECT_EQ (host().log, juce::StringArray ("info: Copied to clipboard"));
    EXPECT_NE (Clipboard::getInstance()->getContentOfType<ThingContent>(), nullptr);
    EXPECT_FALSE (a.deleted);

    ThingClass::cuts = false;
    Clipboard::getInstance()->clear();
    host().log.clear();
    fc::cutSelection();
    EXPECT_TRUE (host().log.isEmpty());
    EXPECT_TRUE (Clipboard::getInstance()->isEmpty()) << "a refused cut leaves the clipboard alone";
    EXPECT_FALSE (a.deleted);

    ThingClass::cuts = true;
    fc::cutSelection();
    EXPECT_EQ (host().log, juce::StringArray ("info: Copied to clipboard"));
    EXPECT_TRUE (a.deleted && b.deleted);

    // A class that puts nothing on the clipboard copies nothing, and nothing is announced.
    ThingClass::copies = false;
    host().log.clear();
    a.deleted = b.deleted = false;
    fc::copySelection();
    fc::cutSelection();
    EXPECT_TRUE (host().log.isEmpty());
    EXPECT_FALSE (a.deleted);
}

TEST_F (FocusCommandsTests, DeletingTheSelectionWaitsForTheMouseButtonsToBeReleased)
{
    focus (twoTracks);
    Thing a;
    sm->select (&a);

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    fc::deleteSelection();
    EXPECT_FALSE (a.deleted);

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    fc::deleteSelection();
    EXPECT_TRUE (a.deleted);
}

TEST_F (FocusCommandsTests, PastingAsksTheHostFirstAndWarnsWhenNothingTookTheClipboard)
{
    focus (twoTracks);

    host().pasteSucceeds = true;
    fc::pasteClipboard();
    EXPECT_EQ (host().log, juce::StringArray ("paste"));

    host().pasteSucceeds = false;
    host().log.clear();
    fc::pasteClipboard();
    EXPECT_EQ (host().log, juce::StringArray ("paste", "warning: No suitable target for pasting the items on the clipboard!"));

    // Copied clips can't be pasted at the cursor without a selection to paste against.
    EXPECT_FALSE (fc::pasteInsertingAtCursor());
}

TEST_F (FocusCommandsTests, PlayStopAndReturnToZero)
{
    focus (twoTracks);
    transport().setPosition (core::TimePosition::fromSeconds (5.0));
    transport().setStartPosition (core::TimePosition::fromSeconds (3.0));

    fc::transportPlay();
    EXPECT_TRUE (transport().isPlaying());
    EXPECT_TRUE (transport().transportState->justSendMMCIfEnabled.get());

    fc::transportStopOrReturnToZero();
    EXPECT_FALSE (transport().isPlaying());
    EXPECT_FALSE (transport().transportState->discardRecordings.get());
    EXPECT_TRUE (transport().transportState->canSendMMCStop.get());
    EXPECT_EQ (position(), 5.0) << "the first press only stops";

    fc::transportStopOrReturnToZero();
    EXPECT_EQ (position(), 0.0);
    EXPECT_EQ (transport().getStartPosition().inSeconds(), 0.0);
}

TEST_F (FocusCommandsTests, TogglingPlayReturnsToThePlayStartOnlyWhenTheSettingAsks)
{
    for (bool reset : { false, true })
    {
        focus (twoTracks);
        engine->getPropertyStorage().setProperty (SettingID::resetCursorOnPlay, reset);
        transport().setPosition (core::TimePosition::fromSeconds (5.0));
        transport().setStartPosition (core::TimePosition::fromSeconds (3.0));

        fc::transportTogglePlay();
        EXPECT_TRUE (transport().isPlaying()) << reset;
        EXPECT_TRUE (transport().transportState->justSendMMCIfEnabled.get());
        EXPECT_EQ (position(), reset ? 3.0 : 5.0);

        fc::transportTogglePlay();
        EXPECT_FALSE (transport().isPlaying()) << reset;
    }
}

TEST_F (FocusCommandsTests, RecordingCommands)
{
    focus (twoTracks);
    engine->getPropertyStorage().setProperty (SettingID::resetCursorOnPlay, true);
    transport().setPosition (core::TimePosition::fromSeconds (5.0));
    transport().setStartPosition (core::TimePosition::fromSeconds (3.0));
    auto& flags = *transport().transportState;

    fc::restartRecording();
    EXPECT_FALSE (transport().isRecording()) << "only while recording";

    fc::transportToggleRecord();
    EXPECT_TRUE (transport().isRecording());
    EXPECT_TRUE (flags.allowRecordingIfNoInputsArmed.get() && flags.justSendMMCIfEnabled.get());
    EXPECT_EQ (position(), 3.0) << "a stopped transport starts recording from the play-start mark";
    EXPECT_EQ (host().log, juce::StringArray ("stopPreviewPlayback"));

    fc::restartRecording();
    EXPECT_TRUE (transport().isRecording());
    EXPECT_TRUE (flags.discardRecordings.get() && flags.clearDevices.get());

    fc::transportToggleRecord();
    EXPECT_FALSE (transport().transportState->playing.get());
    EXPECT_FALSE (flags.discardRecordings.get()) << "toggling off keeps the take";

    fc::stopAndDiscardRecording();
    EXPECT_TRUE (flags.discardRecordings.get());
    EXPECT_FALSE (flags.clearDevices.get());

    // While playing, recording starts where the transport is.
    flags.recording = false;
    transport().play (false);
    transport().setPosition (core::TimePosition::fromSeconds (7.0));
    fc::transportToggleRecord();
    EXPECT_EQ (position(), 7.0);
}

TEST_F (FocusCommandsTests, GoingToTheStartOrEndOfTheSelectedClips)
{
    focus (twoTracks);
    sm->select (&clip (*edit, 5001));
    sm->select (&clip (*edit, 5002), true); // 2..10

    // A second manager of the same edit adds its selection; one of another edit doesn't.
    SelectionManager other (*engine);
    other.setEdit (edit.get());
    other.select (&clip (*edit, 5003)); // 1..3

    struct Case
    {
        double position;
        void (*command)();
        double expected;
    };

    for (auto c : { Case { 5.0, fc::goToStart, 1.0 }, Case { 1.0009, fc::goToStart, 0.0 }, Case { 1.001, fc::goToStart, 1.0 },
                    Case { 0.0, fc::goToStart, 0.0 }, Case { 5.0, fc::goToEnd, 10.0 }, Case { 9.9991, fc::goToEnd, 10.0 },
                    Case { 9.999, fc::goToEnd, 10.0 }, Case { 10.0, fc::goToEnd, 10.0 } })
    {
        transport().setPosition (core::TimePosition::fromSeconds (c.position));
        c.command();
        EXPECT_NEAR (position(), c.expected, 1.0e-9) << c.position;
        EXPECT_NEAR (transport().getStartPosition().inSeconds(), c.expected, 1.0e-9) << "the play-start mark follows";
    }

    // Pressed twice at the start of the clips: to 0, and there it stays.
    transport().setPosition (core::TimePosition::fromSeconds (1.0));
    fc::goToStart();
    fc::goToStart();
    EXPECT_EQ (position(), 0.0);

    // Without selected clips: 0 and the end of the edit.
    sm->deselectAll();
    other.deselectAll();
    transport().setPosition (core::TimePosition::fromSeconds (4.0));
    fc::goToEnd();
    EXPECT_EQ (position(), 10.0);
    fc::goToStart();
    EXPECT_EQ (position(), 0.0);
}

TEST_F (FocusCommandsTests, JumpingToLoopPointsMarkersAndTimesOfInterest)
{
    focus ("<EDIT><TRANSPORT/><MARKERTRACK><MARKERCLIP id='6001' start='4' length='1'/><MARKERCLIP id='6002' start='12' length='1'/>"
           "</MARKERTRACK><TRACK name='a'><MIDICLIP id='5001' start='2' length='4'/></TRACK></EDIT>");

    transport().setLoopRange (core::TimeRange::between (core::TimePosition::fromSeconds (8.0), core::TimePosition::fromSeconds (3.0)));
    fc::goToLoopEnd();
    EXPECT_EQ (position(), 8.0);
    fc::goToLoopStart();
    EXPECT_EQ (position(), 3.0);

    fc::goToNextMarker();
    EXPECT_EQ (position(), 4.0);
    fc::goToNextMarker();
    EXPECT_EQ (position(), 12.0);
    fc::goToNextMarker();
    EXPECT_EQ (position(), 12.0) << "no marker after the last";
    fc::goToPreviousMarker();
    EXPECT_EQ (position(), 4.0);

    transport().setPosition (core::TimePosition::fromSeconds (2.0));
    fc::jumpToNextTimeOfInterest();
    EXPECT_EQ (position(), 4.0) << "the clip's start is skipped, searching from 1 ms after it; the marker is next";
    fc::jumpToNextTimeOfInterest();
    EXPECT_EQ (position(), 5.0);
    fc::jumpToPreviousTimeOfInterest();
    EXPECT_EQ (position(), 4.0);
}

TEST_F (FocusCommandsTests, TogglesOfTheFocusedEdit)
{
    focus (twoTracks);

    struct Case
    {
        void (*command)();
        std::function<bool()> read;
    };

    for (auto& c : { Case { fc::toggleLoop, [this] { return transport().looping.get(); } },
                     Case { fc::toggleSnap, [this] { return transport().snapToTimecode.get(); } },
                     Case { fc::togglePunch, [this] { return edit->recordingPunchInOut.get(); } },
                     Case { fc::toggleClick, [this] { return edit->clickTrackEnabled.get(); } },
                     Case { fc::toggleEndToEnd, [this] { return edit->playInStopEnabled.get(); } },
                     Case { fc::toggleAutomationReadMode, [this] { return edit->getAutomationRecordManager().isAutomationReadEnabled(); } } })
    {
        const auto before = c.read();
        c.command();
        EXPECT_NE (c.read(), before);
        c.command();
        EXPECT_EQ (c.read(), before);
    }

    EXPECT_TRUE (transport().state.hasProperty ("looping"));
    EXPECT_FALSE (edit->getUndoManager().canUndo()) << "switches are not undoable";

    // Switching punch in or out ends a recording first, keeping the take.
    transport().record (false, true);
    fc::togglePunch();
    EXPECT_FALSE (transport().transportState->playing.get());
    EXPECT_FALSE (transport().transportState->discardRecordings.get());
}

TEST_F (FocusCommandsTests, TheAutomationReadSwitchTellsTheListeners)
{
    focus (twoTracks);

    struct Counter : public AutomationRecordManager::Listener
    {
        void recordingModesChanged() override { ++changes; }
        int changes = 0;
    } counter;

    auto& manager = edit->getAutomationRecordManager();
    manager.listeners.add (&counter);
    EXPECT_TRUE (manager.isAutomationReadEnabled()) << "reading by default";

    fc::toggleAutomationReadMode();
    EXPECT_FALSE (manager.isAutomationReadEnabled());
    EXPECT_EQ (transport().state.getProperty ("automationRead"), juce::var (false));
    EXPECT_EQ (counter.changes, 1);

    manager.listeners.remove (&counter);
}

TEST_F (FocusCommandsTests, CyclingTheTimecodeFormat)
{
    focus (twoTracks);

    for (auto [from, to] : { std::pair { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 0 } })
    {
        edit->setTimecodeFormat (TimecodeDisplayFormat { from });
        fc::cycleTimecodeFormat();
        EXPECT_EQ (edit->timecodeFormat.get().type, to) << from;
    }
}

TEST_F (FocusCommandsTests, InsertingTempoChangesRoundsToTheNearestBeatAndStopsAt128)
{
    // At 120 bpm in 4/4 a beat lasts 0.5 s: 2.5 beats into the first bar is 1.25 s.
    for (auto [seconds, beat] : { std::pair { 1.25, 2.0 }, { 1.255, 3.0 }, { 1.2, 2.0 }, { 3.0, 6.0 } })
    {
        focus (twoTracks);
        host().editingPosition = core::TimePosition::fromSeconds (seconds);
        fc::insertTempoChange();

        auto& tempos = edit->tempoSequence;
        ASSERT_EQ (tempos.getNumTempos(), 2) << seconds;
        EXPECT_EQ (tempos.getTempo (1)->startBeat.get().inBeats(), beat) << seconds;
        EXPECT_TRUE (sm->isSelected (tempos.getTempo (1))) << "the new tempo replaces the selection";
        EXPECT_EQ (sm->getNumObjectsSelected(), 1);
        EXPECT_TRUE (edit->getUndoManager().canUndo());
    }

    juce::String temposXml;

    for (int i = 0; i < 127; ++i)
        temposXml << "<TEMPO startBeat='" << (i * 4) << "' bpm='120' curve='1'/>";

    // 127 tempos accept one more, at beat 1000.
    focus ("<EDIT><TEMPOSEQUENCE>" + temposXml + "<TIMESIG startBeat='0' numerator='4' denominator='4'/></TEMPOSEQUENCE></EDIT>");
    host().editingPosition = core::TimePosition::fromSeconds (500.0);
    fc::insertTempoChange();
    EXPECT_EQ (edit->tempoSequence.getNumTempos(), 128);
    EXPECT_TRUE (host().log.isEmpty());

    // The 129th is refused.
    host().editingPosition = core::TimePosition::fromSeconds (510.0);
    fc::insertTempoChange();
    EXPECT_EQ (edit->tempoSequence.getNumTempos(), 128);
    EXPECT_EQ (host().log, juce::StringArray ("alert: Can't insert tempo / There are already too many tempos in this edit!"));
}

TEST_F (FocusCommandsTests, InsertingTimeSignaturesAndPitches)
{
    focus (twoTracks);
    host().editingPosition = core::TimePosition::fromSeconds (2.2);
    fc::insertTimeSigChange();

    ASSERT_EQ (edit->tempoSequence.getNumTimeSigs(), 2);
    EXPECT_EQ (edit->tempoSequence.getTimeSig (1)->startBeat.get().inBeats(), 4.0);
    EXPECT_TRUE (sm->isSelected (edit->tempoSequence.getTimeSig (1)));

    fc::insertPitchChange();
    const auto numPitches = edit->pitchSequence.getNumPitches();
    EXPECT_EQ (numPitches, 2);
    EXPECT_TRUE (sm->isSelected (edit->pitchSequence.getPitch (numPitches - 1)));
    EXPECT_EQ (sm->getNumObjectsSelected(), 1);

    juce::String sigsXml;

    for (int i = 0; i < 128; ++i)
        sigsXml << "<TIMESIG startBeat='" << (i * 4) << "' numerator='4' denominator='4'/>";

    focus ("<EDIT><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/>" + sigsXml + "</TEMPOSEQUENCE></EDIT>");
    fc::insertTimeSigChange();
    EXPECT_EQ (edit->tempoSequence.getNumTimeSigs(), 128);
    EXPECT_EQ (host().log, juce::StringArray ("alert: Can't insert time signature / There are already too many time signatures in this edit!"));
}

TEST_F (FocusCommandsTests, DeletingTheEditingRangeFromSelectedTracksOrClips)
{
    focus (twoTracks);
    transport().setLoopRange (core::TimeRange::between (core::TimePosition::fromSeconds (4.0), core::TimePosition::fromSeconds (5.0)));

    // A selected track: only that track loses the range.
    sm->select (track (*edit, "a"));
    fc::deleteRegion();
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-4 5-6+3 8-10");
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "1-3");

    focus (twoTracks);
    transport().setLoopRange (core::TimeRange::between (core::TimePosition::fromSeconds (4.0), core::TimePosition::fromSeconds (5.0)));
    sm->select (track (*edit, "a"));
    fc::deleteRegionAndCloseGap();
    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-4 4-5+3 7-9");

    // Selected clips: the later clips of their tracks move only with the third command.
    for (auto [command, expected] : { std::pair<Command, const char*> { fc::deleteRegionAndCloseGap, "2-4 4-5+3 8-10" },
                                      std::pair<Command, const char*> { fc::deleteRegionAndMoveAllSubsequent, "2-4 4-5+3 7-9" } })
    {
        focus (twoTracks);
        transport().setLoopRange (core::TimeRange::between (core::TimePosition::fromSeconds (4.0), core::TimePosition::fromSeconds (5.0)));
        sm->select (&clip (*edit, 5001));
        command();
        EXPECT_EQ (describeClips (clipTrack (*edit, "a")), expected);
    }
}

TEST_F (FocusCommandsTests, SplittingSelectsTheSelectionAndTheNewPieces)
{
    focus (twoTracks);
    Thing other;
    sm->select (&clip (*edit, 5001));
    host().editingPosition = core::TimePosition::fromSeconds (2.5);

    // The host adds clip 5003 to what an edit of the selection acts on.
    host().expand = [this] (const SelectableList& items)
    {
        auto expanded = items;
        expanded.add (&clip (*edit, 5003));
        return expanded;
    };

    fc::splitClipsAtEditingPosition();

    EXPECT_EQ (describeClips (clipTrack (*edit, "a")), "2-2.5 2.5-6+0.5 8-10");
    EXPECT_EQ (describeClips (clipTrack (*edit, "b")), "1-2.5 2.5-3+1.5");
    ASSERT_EQ (sm->getNumObjectsSelected(), 3);
    EXPECT_EQ (sm->getSelectedObject (0), &clip (*edit, 5001));
}

TEST_F (FocusCommandsTests, ArmingAllInputsFollowsTheMajority)
{
    focus (twoTracks);
    const auto a = track (*edit, "a")->itemID, b = track (*edit, "b")->itemID;

    // Equal numbers armed and disarmed: all armed.
    auto& first = addInput ({ { a, true }, { b, false } });
    auto& unused = addInput ({});
    fc::toggleRecordEnableAllInputs();
    EXPECT_EQ (armedStates (first), "11");
    EXPECT_EQ (armedStates (unused), "");

    // More armed than not: all disarmed.
    auto& second = addInput ({ { a, true }, { b, false } });
    fc::toggleRecordEnableAllInputs();
    EXPECT_EQ (armedStates (first), "00");
    EXPECT_EQ (armedStates (second), "00");

    fc::toggleRecordEnableAllInputs();
    EXPECT_EQ (armedStates (first) + armedStates (second), "1111");
}

TEST_F (FocusCommandsTests, FreezingSelectedTracksUnfreezesWhenAnyIsFrozen)
{
    focus ("<EDIT><TRACK name='a' frozen='1'/><TRACK name='b' frozenIndividually='1'/><TRACK name='c'/></EDIT>");
    auto* a = dynamic_cast<AudioTrack*> (track (*edit, "a"));
    auto* b = dynamic_cast<AudioTrack*> (track (*edit, "b"));
    auto* c = dynamic_cast<AudioTrack*> (track (*edit, "c"));

    for (auto* t : { a, b, c })
        sm->select (t, true);

    fc::toggleFreezeSelectedTracks();
    for (auto* t : { a, b, c })
        EXPECT_FALSE (t->isFrozen (Track::FreezeKind::either)) << t->getName();

    // None frozen: each selected track is asked for the individual freeze (whose render, with
    // nothing to render here, may undo it again).
    struct FreezeRequests : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& p) override
        {
            // The freeze may be undone before this listener hears of it: every change counts.
            if (p.toString() == "frozenIndividually")
                requests.addIfNotAlreadyThere (v.getProperty ("name").toString());
        }

        juce::StringArray requests;
    } listener;

    edit->state.addListener (&listener);
    sm->deselect (a);
    fc::toggleFreezeSelectedTracks();
    edit->state.removeListener (&listener);
    EXPECT_EQ (listener.requests, juce::StringArray ("b", "c"));
}

TEST_F (FocusCommandsTests, UndoRedoAndSaving)
{
    const auto file = temp.file ("Song.ostreledit");
    edit = createEmptyEdit (*engine, file);
    ASSERT_NE (edit, nullptr);
    sm = std::make_unique<SelectionManager> (*engine);
    sm->setEdit (edit.get());
    host().focusedEdit = edit.get();
    host().focusedSelection = sm.get();

    EXPECT_FALSE (edit->hasChangedSinceSaved());
    EXPECT_TRUE (fc::saveFocusedEdit()) << "saved even though unchanged";
    EXPECT_TRUE (file.existsAsFile());

    edit->getUndoManager().beginNewTransaction();
    edit->state.setProperty ("test", 1, &edit->getUndoManager());
    fc::undo();
    EXPECT_FALSE (edit->state.hasProperty ("test"));
    fc::redo();
    EXPECT_TRUE (edit->state.hasProperty ("test"));
}

TEST_F (FocusCommandsTests, ViewCommandsOnlyForwardToTheHost)
{
    const std::vector<std::pair<Command, const char*>> cases {
        { fc::zoomHorizontallyIn, "zoomHorizontal 0.200" },
        { fc::zoomHorizontallyOut, "zoomHorizontal -0.200" },
        { fc::zoomVerticallyIn, "zoomTracksVertically 1.100" },
        { fc::zoomVerticallyOut, "zoomTracksVertically 0.909" },
        { fc::zoomToFitHorizontally, "zoomToFitHorizontally" },
        { fc::zoomToFitVertically, "zoomToFitVertically" },
        { fc::scrollTracksUp, "scrollTracksUp" },
        { fc::scrollTracksDown, "scrollTracksDown" },
        { fc::scrollTracksLeft, "scrollViewLeft" },
        { fc::scrollTracksRight, "scrollViewRight" },
        { fc::nudgeSelectedLeft, "nudgeSelected left" },
        { fc::nudgeSelectedRight, "nudgeSelected right" },
        { fc::toggleScrollWhenPlaying, "toggleScrollWhenPlaying" },
        { fc::showSearchPanel, "showSearchPanel" },
        { fc::showActionsPanel, "showActionsPanel" },
        { fc::toggleVideo, "showHideVideo" },
        { fc::toggleBigMeters, "setBigTrackMetersShown true" },
    };

    for (auto [command, expected] : cases)
    {
        host().log.clear();
        command();
        EXPECT_EQ (host().log, juce::StringArray (expected));
    }

    host().bigMeters = true;
    host().log.clear();
    fc::toggleBigMeters();
    EXPECT_EQ (host().log, juce::StringArray ("setBigTrackMetersShown false"));
}
