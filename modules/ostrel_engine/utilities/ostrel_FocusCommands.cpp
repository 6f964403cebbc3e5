#include "ostrel_FocusCommands.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <ostrel_engine/model/automation/ostrel_AutomationRecordManager.h>
#include <ostrel_engine/model/clips/ostrel_MarkerClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_MarkerManager.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeSnapGrid.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>

namespace ostrel::engine::focusCommands
{
    namespace
    {
        /** More tempo or time-signature changes than this are never inserted from the cursor. */
        constexpr int maxInsertedSettings = 128;

        /** How close to the ends of the selected clips counts as being there already. */
        constexpr auto nearEnough = core::TimeDuration::fromSeconds (0.001);

        Edit* getFocusedEdit()
        {
            if (auto* ui = getFirstEngineUIBehaviour())
                return ui->getLastFocusedEdit();

            return nullptr;
        }

        SelectionManager* getFocusedSelectionManager()
        {
            if (auto* ui = getFirstEngineUIBehaviour())
                return ui->getCurrentlyFocusedSelectionManager();

            return nullptr;
        }

        TransportControl* getFocusedTransport()
        {
            if (auto* edit = getFocusedEdit())
                return &edit->getTransport();

            return nullptr;
        }

        void stopKeepingRecordings (TransportControl& transport)
        {
            transport.stop (false, false, true);
        }

        bool shouldResetCursorOnPlay()
        {
            if (auto* storage = getFirstEnginePropertyStorage())
                return static_cast<bool> (storage->getProperty (SettingID::resetCursorOnPlay, false));

            return false;
        }

        /** Moves the play position and makes the play-start mark follow it. */
        void moveTo (TransportControl& transport, core::TimePosition t)
        {
            transport.setPosition (t);
            transport.setStartPosition (transport.getPosition());
        }

        void deleteEditingRange (GapMode gapMode, bool moveAllSubsequentClips)
        {
            auto* ui = getFirstEngineUIBehaviour();
            auto* sm = getFocusedSelectionManager();

            if (ui == nullptr || sm == nullptr)
                return;

            auto* edit = sm->getEdit();

            if (edit == nullptr)
                return;

            const auto range = ui->getEditingRange (*edit);

            if (sm->getFirstItemOfType<Track>() != nullptr)
                deleteRegionOfTracks (*edit, range, true, gapMode, sm);
            else
                deleteRegionOfSelectedClips (*sm, range, gapMode, moveAllSubsequentClips);
        }

        /** The time rounded to the nearest beat of its bar, a time half-way between two beats
            going to the earlier one. */
        core::TimePosition roundToNearestBeat (Edit& edit, core::TimePosition t)
        {
            const TimecodeSnapGrid beatGrid { 1, 9 };
            return beatGrid.roundTime (t, edit.tempoSequence, 0.4999999999, edit.tempoSequence.isTripletsAtTime (t));
        }

        /** Inserts a tempo or time-signature change at the editing position of the focused
            selection manager's edit and selects it, refusing once the edit has too many. */
        template <typename InsertFunction>
        void insertSettingAtEditingPosition (int (TempoSequence::*countSettings)() const,
                                             const char* refusalTitle, const char* tooManyMessage,
                                             const char* tooCloseMessage, InsertFunction insert)
        {
            auto* ui = getFirstEngineUIBehaviour();
            auto* sm = getFocusedSelectionManager();

            if (ui == nullptr || sm == nullptr)
                return;

            auto* edit = sm->getEdit();

            if (edit == nullptr)
                return;

            auto& editUI = edit->engine.getUIBehaviour();

            if ((edit->tempoSequence.*countSettings)() >= maxInsertedSettings)
            {
                editUI.showWarningAlert (TRANS (refusalTitle), TRANS (tooManyMessage));
                return;
            }

            const auto t = roundToNearestBeat (*edit, ui->getEditingPosition (*edit));

            if (auto* setting = insert (*edit, t))
                sm->select (setting);
            else
                editUI.showWarningMessage (TRANS (tooCloseMessage) + "...");
        }
    } // namespace

    //==============================================================================
    UIBehaviour* getFirstEngineUIBehaviour()
    {
        if (auto* engine = Engine::getEngines().getFirst())
            return &engine->getUIBehaviour();

        jassertfalse; // the commands need an engine
        return nullptr;
    }

    PropertyStorage* getFirstEnginePropertyStorage()
    {
        if (auto* engine = Engine::getEngines().getFirst())
            return &engine->getPropertyStorage();

        jassertfalse;
        return nullptr;
    }

    SelectableList getSelectedItemsInFocusedEdit()
    {
        SelectableList result;
        auto* edit = getFocusedEdit();

        if (edit == nullptr)
            return result;

        for (auto* sm : SelectionManager::getAllSelectionManagers())
            if (sm->getEdit() == edit)
                for (auto* s : sm->getSelectedObjects())
                    if (std::find (result.begin(), result.end(), s) == result.end())
                        result.add (s);

        return result;
    }

    bool pasteClipboardIntoProject (Project& project)
    {
        if (auto* items = Clipboard::getInstance()->getContentOfType<Clipboard::ProjectItems>())
            return items->pasteIntoProject (project);

        return false;
    }

    //==============================================================================
    void cutSelection()
    {
        if (auto* sm = getFocusedSelectionManager())
            if (sm->cutSelected())
                getFirstEngineUIBehaviour()->showInfoMessage (TRANS ("Copied to clipboard"));
    }

    void copySelection()
    {
        if (auto* sm = getFocusedSelectionManager())
            if (sm->copySelected())
                getFirstEngineUIBehaviour()->showInfoMessage (TRANS ("Copied to clipboard"));
    }

    void pasteClipboard()
    {
        auto* ui = getFirstEngineUIBehaviour();

        if (ui == nullptr)
            return;

        if (ui->paste (*Clipboard::getInstance()))
            return;

        if (auto project = ui->getCurrentProject())
            if (pasteClipboardIntoProject (*project))
                return;

        ui->showWarningMessage (TRANS ("No suitable target for pasting the items on the clipboard!"));
    }

    bool pasteInsertingAtCursor()
    {
        auto* sm = getFocusedSelectionManager();

        if (sm == nullptr || sm->getEdit() == nullptr || sm->getNumObjectsSelected() == 0 || sm->insertPoint == nullptr)
            return false;

        if (auto* clips = Clipboard::getInstance()->getContentOfType<Clipboard::Clips>())
            return clips->pasteInsertingAtCursorPos (*sm->getEdit(), *sm->insertPoint, sm);

        return false;
    }

    void deleteSelection()
    {
        if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
            return;

        if (auto* sm = getFocusedSelectionManager())
            sm->deleteSelected();
    }

    void deleteRegion() { deleteEditingRange (GapMode::leaveGap, false); }
    void deleteRegionAndCloseGap() { deleteEditingRange (GapMode::closeGap, false); }
    void deleteRegionAndMoveAllSubsequent() { deleteEditingRange (GapMode::closeGap, true); }

    void splitClipsAtEditingPosition()
    {
        auto* ui = getFirstEngineUIBehaviour();
        auto* sm = getFocusedSelectionManager();

        if (ui == nullptr || sm == nullptr)
            return;

        auto* edit = sm->getEdit();

        if (edit == nullptr)
            return;

        auto items = sm->getSelectedObjects();
        const auto clips = ui->expandSelectionForEditing (items);

        for (auto* newClip : splitClips (clips, ui->getEditingPosition (*edit)))
            if (std::find (items.begin(), items.end(), newClip) == items.end())
                items.add (newClip);

        sm->selectList (items);
    }

    //==============================================================================
    void transportPlay()
    {
        if (auto* transport = getFocusedTransport())
            transport->play (true);
    }

    void transportStopOrReturnToZero()
    {
        if (auto* transport = getFocusedTransport())
        {
            if (transport->isPlaying())
            {
                stopKeepingRecordings (*transport);
            }
            else
            {
                transport->setStartPosition ({});
                transport->setPosition ({});
            }
        }
    }

    void transportTogglePlay()
    {
        auto* transport = getFocusedTransport();

        if (transport == nullptr)
            return;

        if (transport->isPlaying())
        {
            stopKeepingRecordings (*transport);
        }
        else if (! shouldResetCursorOnPlay())
        {
            transport->play (true);
        }
        else
        {
            transport->setPosition (transport->getStartPosition());
            transport->transportState->justSendMMCIfEnabled = true;
            transport->transportState->playing = true;
        }
    }

    void transportToggleRecord()
    {
        auto* transport = getFocusedTransport();

        if (transport == nullptr)
            return;

        if (transport->isRecording())
        {
            stopKeepingRecordings (*transport);
            return;
        }

        getFirstEngineUIBehaviour()->stopPreviewPlayback();

        if (! transport->isPlaying() && shouldResetCursorOnPlay())
            transport->setPosition (transport->getStartPosition());

        transport->record (true, true);
    }

    void stopAndDiscardRecording()
    {
        if (auto* transport = getFocusedTransport())
            transport->stop (true, false, true);
    }

    void restartRecording()
    {
        if (auto* transport = getFocusedTransport())
        {
            if (transport->isRecording())
            {
                transport->stop (true, true, true);
                transport->record (true, true);
            }
        }
    }

    void goToStart()
    {
        auto* transport = getFocusedTransport();

        if (transport == nullptr)
            return;

        const auto range = getTimeRangeOfClips (getSelectedItemsInFocusedEdit());
        core::TimePosition target;

        if (! range.isEmpty() && transport->getPosition() >= range.getStart() + nearEnough)
            target = range.getStart();

        moveTo (*transport, target);
    }

    void goToEnd()
    {
        auto* edit = getFocusedEdit();

        if (edit == nullptr)
            return;

        auto& transport = edit->getTransport();
        const auto range = getTimeRangeOfClips (getSelectedItemsInFocusedEdit());
        const auto editEnd = core::TimePosition() + edit->getLength();
        auto target = editEnd;

        if (! range.isEmpty() && transport.getPosition() <= range.getEnd() - nearEnough)
            target = range.getEnd();

        moveTo (transport, target);
    }

    void goToLoopStart()
    {
        if (auto* transport = getFocusedTransport())
            transport->setPosition (transport->getLoopRange().getStart());
    }

    void goToLoopEnd()
    {
        if (auto* transport = getFocusedTransport())
            transport->setPosition (transport->getLoopRange().getEnd());
    }

    void goToNextMarker()
    {
        if (auto* edit = getFocusedEdit())
            if (auto* marker = edit->getMarkerManager().getNextMarker (edit->getTransport().getPosition()))
                edit->getTransport().setPosition (marker->getPosition().getStart());
    }

    void goToPreviousMarker()
    {
        if (auto* edit = getFocusedEdit())
            if (auto* marker = edit->getMarkerManager().getPrevMarker (edit->getTransport().getPosition()))
                edit->getTransport().setPosition (marker->getPosition().getStart());
    }

    void jumpToNextTimeOfInterest()
    {
        if (auto* edit = getFocusedEdit())
        {
            auto& transport = edit->getTransport();
            transport.setPosition (edit->getNextTimeOfInterest (transport.getPosition() + nearEnough));
        }
    }

    void jumpToPreviousTimeOfInterest()
    {
        if (auto* edit = getFocusedEdit())
        {
            auto& transport = edit->getTransport();
            transport.setPosition (edit->getPreviousTimeOfInterest (transport.getPosition() - nearEnough));
        }
    }

    //==============================================================================
    void toggleLoop()
    {
        if (auto* transport = getFocusedTransport())
            transport->looping = ! transport->looping.get();
    }

    void toggleSnap()
    {
        if (auto* transport = getFocusedTransport())
            transport->snapToTimecode = ! transport->snapToTimecode.get();
    }

    void togglePunch()
    {
        if (auto* edit = getFocusedEdit())
        {
            if (edit->getTransport().isRecording())
                stopKeepingRecordings (edit->getTransport());

            edit->recordingPunchInOut = ! edit->recordingPunchInOut.get();
        }
    }

    void toggleClick()
    {
        if (auto* edit = getFocusedEdit())
            edit->clickTrackEnabled = ! edit->clickTrackEnabled.get();
    }

    void toggleEndToEnd()
    {
        if (auto* edit = getFocusedEdit())
            edit->playInStopEnabled = ! edit->playInStopEnabled.get();
    }

    void toggleMidiTimecodeChase()
    {
        if (auto* edit = getFocusedEdit())
            edit->setMidiTimecodeSourceEnabled (! edit->midiTimecodeEnabled.get());
    }

    void cycleTimecodeFormat()
    {
        if (auto* edit = getFocusedEdit())
        {
            auto format = edit->timecodeFormat.get();

            if (format.type >= 0 && format.type <= 4)
                format.type = (format.type + 1) % 5;

            edit->setTimecodeFormat (format);
        }
    }

    void toggleAutomationReadMode()
    {
        if (auto* edit = getFocusedEdit())
        {
            auto& manager = edit->getAutomationRecordManager();
            const auto wasReading = manager.isAutomationReadEnabled();
            manager.setAutomationReadEnabled (! wasReading);

            if (manager.isAutomationReadEnabled() != wasReading)
                manager.listeners.call ([] (AutomationRecordManager::Listener& l) { l.recordingModesChanged(); });
        }
    }

    void toggleRecordEnableAllInputs()
    {
        auto* edit = getFocusedEdit();

        if (edit == nullptr)
            return;

        auto* context = edit->getTransport().getCurrentPlaybackContext();

        if (context == nullptr)
            return;

        struct InputTargets
        {
            InputDeviceInstance* instance;
            juce::Array<EditItemID> targets;
        };

        juce::Array<InputTargets> inputs;
        int numArmed = 0, numDisarmed = 0;

        for (auto* instance : context->getAllInputs())
        {
            if (instance->getDestinations().isEmpty())
                continue;

            InputTargets entry { instance, {} };

            for (auto target : instance->getTargetIDs())
                entry.targets.addIfNotAlreadyThere (target);

            for (auto target : entry.targets)
            {
                if (instance->isRecordingEnabled (target))
                    ++numArmed;
                else
                    ++numDisarmed;
            }

            inputs.add (entry);
        }

        const bool arm = numDisarmed >= numArmed;

        for (auto& entry : inputs)
            for (auto* destination : entry.instance->getDestinations())
                if (entry.targets.contains (destination->targetID))
                    destination->recordEnabled = arm;
    }

    void toggleFreezeSelectedTracks()
    {
        auto* sm = getFocusedSelectionManager();

        if (sm == nullptr)
            return;

        const auto tracks = sm->getItemsOfType<AudioTrack>();
        const bool anyFrozen = std::any_of (tracks.begin(), tracks.end(), [] (AudioTrack* t)
                                            { return t->isFrozen (Track::FreezeKind::either); });

        for (auto* t : tracks)
        {
            if (! anyFrozen)
                t->setFrozen (true, Track::FreezeKind::individual);
            else if (t->isFrozen (Track::FreezeKind::group))
                t->setFrozen (false, Track::FreezeKind::group);
            else if (t->isFrozen (Track::FreezeKind::individual))
                t->setFrozen (false, Track::FreezeKind::individual);
        }
    }

    //==============================================================================
    void undo()
    {
        if (auto* edit = getFocusedEdit())
            edit->undoOrRedo (true);
    }

    void redo()
    {
        if (auto* edit = getFocusedEdit())
            edit->undoOrRedo (false);
    }

    bool saveFocusedEdit()
    {
        if (auto* edit = getFocusedEdit())
            return EditFileOperations (*edit).save (true, true, false);

        return false;
    }

    bool saveFocusedEditAs()
    {
        if (auto* edit = getFocusedEdit())
            return EditFileOperations (*edit).saveAs();

        return false;
    }

    //==============================================================================
    void insertTempoChange()
    {
        insertSettingAtEditingPosition (&TempoSequence::getNumTempos,
                                        "Can't insert tempo",
                                        "There are already too many tempos in this edit!",
                                        "Tempo changes must be further than 1 beat apart",
                                        [] (Edit& edit, core::TimePosition t) -> Selectable*
                                        { return edit.tempoSequence.insertTempoAt (t, &edit.getUndoManager()).get(); });
    }

    void insertTimeSigChange()
    {
        insertSettingAtEditingPosition (&TempoSequence::getNumTimeSigs,
                                        "Can't insert time signature",
                                        "There are already too many time signatures in this edit!",
                                        "Time signature changes must be further than 1 beat apart",
                                        [] (Edit& edit, core::TimePosition t) -> Selectable*
                                        { return edit.tempoSequence.insertTimeSig (t, &edit.getUndoManager()).get(); });
    }

    void insertPitchChange()
    {
        auto* ui = getFirstEngineUIBehaviour();
        auto* sm = getFocusedSelectionManager();

        if (ui == nullptr || sm == nullptr)
            return;

        if (auto* edit = sm->getEdit())
            if (auto pitch = edit->pitchSequence.insertPitch (ui->getEditingPosition (*edit)))
                sm->select (pitch.get());
    }

    //==============================================================================
    namespace
    {
        template <typename Function>
        void withUI (Function&& f)
        {
            if (auto* ui = getFirstEngineUIBehaviour())
                f (*ui);
        }
    } // namespace

    void zoomHorizontallyIn() { withUI ([] (UIBehaviour& ui) { ui.zoomHorizontal (0.2f); }); }
    void zoomHorizontallyOut() { withUI ([] (UIBehaviour& ui) { ui.zoomHorizontal (-0.2f); }); }
    void zoomVerticallyIn() { withUI ([] (UIBehaviour& ui) { ui.zoomTracksVertically (1.1f); }); }
    void zoomVerticallyOut() { withUI ([] (UIBehaviour& ui) { ui.zoomTracksVertically (1.0f / 1.1f); }); }
    void zoomToFitHorizontally() { withUI ([] (UIBehaviour& ui) { ui.zoomToFitHorizontally(); }); }
    void zoomToFitVertically() { withUI ([] (UIBehaviour& ui) { ui.zoomToFitVertically(); }); }
    void scrollTracksUp() { withUI ([] (UIBehaviour& ui) { ui.scrollTracksUp(); }); }
    void scrollTracksDown() { withUI ([] (UIBehaviour& ui) { ui.scrollTracksDown(); }); }
    void scrollTracksLeft() { withUI ([] (UIBehaviour& ui) { ui.scrollViewLeft(); }); }
    void scrollTracksRight() { withUI ([] (UIBehaviour& ui) { ui.scrollViewRight(); }); }
    void nudgeSelectedLeft() { withUI ([] (UIBehaviour& ui) { ui.nudgeSelected ("left"); }); }
    void nudgeSelectedRight() { withUI ([] (UIBehaviour& ui) { ui.nudgeSelected ("right"); }); }
    void toggleScrollWhenPlaying() { withUI ([] (UIBehaviour& ui) { ui.toggleScrollWhenPlaying(); }); }
    void showSearchPanel() { withUI ([] (UIBehaviour& ui) { ui.showSearchPanel(); }); }
    void showActionsPanel() { withUI ([] (UIBehaviour& ui) { ui.showActionsPanel(); }); }
    void toggleVideo() { withUI ([] (UIBehaviour& ui) { ui.showHideVideo(); }); }
    void toggleBigMeters() { withUI ([] (UIBehaviour& ui) { ui.setBigTrackMetersShown (! ui.areBigTrackMetersShown()); }); }
} // namespace ostrel::engine::focusCommands
