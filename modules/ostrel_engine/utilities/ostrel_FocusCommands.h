#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>

namespace ostrel::engine
{
    class Project;
    class PropertyStorage;
    class UIBehaviour;

    /** Commands that act on whatever the host has in focus: the focused edit, the focused
        selection manager, the current project and the editing position.

        The host binds its key-mappable actions and the buttons of control surfaces to these, so a
        command behaves the same from a key press and from a controller. None takes an argument or
        keeps state: each asks the UI behaviour of the first engine for its target and does nothing
        when the target is missing. Message thread only.
    */
    namespace focusCommands
    {
        /** The UI behaviour and the property storage of the first engine of the process; null
            while no engine exists. */
        UIBehaviour* getFirstEngineUIBehaviour();
        PropertyStorage* getFirstEnginePropertyStorage();

        /** The objects selected in every selection manager of the focused edit, each once, in the
            order of the managers; empty when no edit has focus. */
        SelectableList getSelectedItemsInFocusedEdit();

        /** Pastes project items on the clipboard into the project; false for other content. */
        bool pasteClipboardIntoProject (Project&);

        //==============================================================================
        // Clipboard and deletion, on the focused selection manager.

        void cutSelection();
        void copySelection();
        void pasteClipboard();
        bool pasteInsertingAtCursor();

        /** Deletes nothing while a mouse button is held. */
        void deleteSelection();

        void deleteRegion();
        void deleteRegionAndCloseGap();
        void deleteRegionAndMoveAllSubsequent();
        void splitClipsAtEditingPosition();

        //==============================================================================
        // The transport of the focused edit.

        void transportPlay();
        void transportStopOrReturnToZero();
        void transportTogglePlay();
        void transportToggleRecord();
        void stopAndDiscardRecording();
        void restartRecording();
        void goToStart();
        void goToEnd();
        void goToLoopStart();
        void goToLoopEnd();
        void goToNextMarker();
        void goToPreviousMarker();
        void jumpToNextTimeOfInterest();
        void jumpToPreviousTimeOfInterest();

        //==============================================================================
        // Switches of the focused edit.

        void toggleLoop();
        void toggleSnap();
        void togglePunch();
        void toggleClick();
        void toggleEndToEnd();
        void toggleMidiTimecodeChase();
        void cycleTimecodeFormat();
        void toggleAutomationReadMode();
        void toggleRecordEnableAllInputs();
        void toggleFreezeSelectedTracks();

        //==============================================================================
        // Undo and files of the focused edit.

        void undo();
        void redo();
        bool saveFocusedEdit();
        bool saveFocusedEditAs();

        //==============================================================================
        // Insertion at the editing position of the focused selection manager's edit.

        void insertTempoChange();
        void insertTimeSigChange();
        void insertPitchChange();

        //==============================================================================
        // Views, which the host performs.

        void zoomHorizontallyIn();
        void zoomHorizontallyOut();
        void zoomVerticallyIn();
        void zoomVerticallyOut();
        void zoomToFitHorizontally();
        void zoomToFitVertically();
        void scrollTracksUp();
        void scrollTracksDown();
        void scrollTracksLeft();
        void scrollTracksRight();
        void nudgeSelectedLeft();
        void nudgeSelectedRight();
        void toggleScrollWhenPlaying();
        void showSearchPanel();
        void showActionsPanel();
        void toggleVideo();
        void toggleBigMeters();
    } // namespace focusCommands
} // namespace ostrel::engine
