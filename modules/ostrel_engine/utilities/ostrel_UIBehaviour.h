#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>

namespace juce
{
    class AudioFormatManager;
    class AudioThumbnailBase;
    class AudioThumbnailCache;
} // namespace juce

namespace ostrel::engine
{
    class Clipboard;
    class Edit;
    class Plugin;
    class PluginWindowState;
    class Project;
    class ProjectItem;
    class RackType;
    class SelectionManager;
    class ThreadPoolJobWithProgress;
    class Track;
    class TransportControl;

    /** The engine's only link to a user interface.

        The base class works without one: nothing is focused, no views or windows are made,
        and alerts use the GUI framework's message boxes. A host derives to connect its views.
    */
    class UIBehaviour
    {
    public:
        UIBehaviour() = default;
        virtual ~UIBehaviour();

        virtual Edit* getLastFocusedEdit();
        virtual Edit* getCurrentlyFocusedEdit();
        virtual juce::Array<Edit*> getAllOpenEdits();
        virtual bool isEditVisibleOnScreen (const Edit&);
        virtual bool closeEditWindows (Edit&);
        virtual void updateAllWindows();

        virtual SelectionManager* getCurrentlyFocusedSelectionManager();
        virtual SelectionManager* getSelectionManagerForRack (const RackType&);

        /** Pastes the clipboard's content into the focused selection; true when something was pasted. */
        virtual bool paste (const Clipboard&);

        virtual juce::ReferenceCountedObjectPtr<Project> getCurrentProject();
        virtual void showProjectItem (juce::ReferenceCountedObjectPtr<ProjectItem>);
        virtual void projectFoldersChanged();
        virtual void projectListChanged();
        virtual bool closeAllEditsForProject (Project&);

        virtual juce::ApplicationCommandManager* getApplicationCommandManager();
        virtual void getAllCommands (juce::Array<juce::CommandID>&);
        virtual void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&);
        virtual bool perform (const juce::ApplicationCommandTarget::InvocationInfo&);

        virtual juce::ReferenceCountedObjectPtr<Plugin> createPluginFromUserChoice (Edit&, int chooserKind);
        virtual std::unique_ptr<juce::Component> createPluginWindow (PluginWindowState&);
        virtual void recreatePluginWindowContentAsync (Plugin&);
        virtual void newTrackCreated (Track&);

        virtual std::unique_ptr<juce::AudioThumbnailBase> createAudioThumbnail (int sourceSamplesPerThumbnailSample,
                                                                                juce::AudioFormatManager&,
                                                                                juce::AudioThumbnailCache&);

        virtual void showWarningAlert (const juce::String& title, const juce::String& message);
        virtual bool showOkCancelAlertBox (const juce::String& title, const juce::String& message, const juce::String& ok = {}, const juce::String& cancel = {});
        /** Returns 1 for yes, 2 for no and 0 for cancel. */
        virtual int showYesNoCancelAlertBox (const juce::String& title, const juce::String& message, const juce::String& yes = {}, const juce::String& no = {}, const juce::String& cancel = {});
        virtual void showInfoMessage (const juce::String& message);
        virtual void showWarningMessage (const juce::String& message);
        virtual void hostRefreshHook();

        virtual void runTaskWithProgressBar (ThreadPoolJobWithProgress&);

        virtual bool areBigTrackMetersShown();
        virtual void setBigTrackMetersShown (bool);
        virtual bool showLiveThumbnailsWhenRecording();
        virtual void showSafeRecordDialog (TransportControl&);
        virtual void hideSafeRecordDialog (TransportControl&);
        virtual void showProjectScreen();
        virtual bool showSettingsScreen();
        virtual void showEditScreen();
        virtual void showHideVideo();
        virtual void showHideInputs();
        virtual void showHidePlugins();
        virtual void showHideMixer();
        virtual void showHideMidiEditor();
        virtual void showTrackEditors (bool);
        virtual void showSearchPanel();
        virtual void showActionsPanel();
        virtual void showHideAllPanes();
        virtual void toggleScrollWhenPlaying();
        virtual bool isScrollingWhenPlaying();
        virtual void selectPanelPage (int);
        virtual void scrollTracksUp();
        virtual void scrollTracksDown();
        virtual void scrollViewLeft();
        virtual void scrollViewRight();
        virtual void runUserFunction (int index);
        virtual void runQuickAction (int index);

        virtual void nudgeSelectedClips (Edit&, const juce::String& direction, SelectionManager&, const SelectableList& clips, bool moveAutomation);
        virtual void nudgeSelected (const juce::String& direction);
        virtual void nudgeSelectedInEdit (Edit&, const juce::String& direction, bool moveAutomation);

        virtual void stopPreviewPlayback();
        virtual void resetOverloads();
        virtual void resetPeaks();
        virtual void zoomHorizontal (float amount);
        virtual void zoomTracksVertically (float amount);
        virtual void zoomToSelection();
        virtual void zoomToFitHorizontally();
        virtual void zoomToFitVertically();

        virtual core::TimePosition getEditingPosition (Edit&);
        virtual core::TimeRange getEditingRange (Edit&);
        virtual juce::Array<Track*> getEditingTracks (Edit&);
        virtual SelectableList expandSelectionForEditing (const SelectableList&);

    private:
        JUCE_DECLARE_NON_COPYABLE (UIBehaviour)
    };
} // namespace ostrel::engine
