#include "ostrel_UIBehaviour.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <ostrel_engine/midi/ostrel_SelectedMidiEvents.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_CollectionClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeSnapGrid.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackAutomationSpan.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <ostrel_engine/plugins/ostrel_PluginWindowState.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

namespace ostrel::engine
{
    UIBehaviour::~UIBehaviour() = default;

    Edit* UIBehaviour::getLastFocusedEdit() { return nullptr; }
    Edit* UIBehaviour::getCurrentlyFocusedEdit() { return nullptr; }
    juce::Array<Edit*> UIBehaviour::getAllOpenEdits() { return {}; }
    bool UIBehaviour::isEditVisibleOnScreen (const Edit&) { return true; }
    bool UIBehaviour::closeEditWindows (Edit&) { return false; }
    void UIBehaviour::updateAllWindows() {}

    SelectionManager* UIBehaviour::getCurrentlyFocusedSelectionManager() { return nullptr; }
    SelectionManager* UIBehaviour::getSelectionManagerForRack (const RackType&) { return nullptr; }

    bool UIBehaviour::paste (const Clipboard& clipboard)
    {
        auto* content = clipboard.getContent();

        if (content == nullptr)
            return false;

        auto* sm = getCurrentlyFocusedSelectionManager();

        if (sm == nullptr)
            return false;

        if (sm->pasteSelected())
            return true;

        if (sm->insertPoint != nullptr)
            if (auto* edit = sm->getEdit())
                return content->pasteIntoEdit (*edit, *sm->insertPoint, sm);

        return false;
    }

    juce::ReferenceCountedObjectPtr<Project> UIBehaviour::getCurrentProject() { return {}; }
    void UIBehaviour::showProjectItem (juce::ReferenceCountedObjectPtr<ProjectItem>) {}
    void UIBehaviour::projectFoldersChanged() {}
    void UIBehaviour::projectListChanged() {}
    bool UIBehaviour::closeAllEditsForProject (Project&) { return true; }

    juce::ApplicationCommandManager* UIBehaviour::getApplicationCommandManager() { return nullptr; }
    void UIBehaviour::getAllCommands (juce::Array<juce::CommandID>&) {}
    void UIBehaviour::getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) {}
    bool UIBehaviour::perform (const juce::ApplicationCommandTarget::InvocationInfo&) { return false; }

    juce::ReferenceCountedObjectPtr<Plugin> UIBehaviour::createPluginFromUserChoice (Edit&, int) { return {}; }
    std::unique_ptr<juce::Component> UIBehaviour::createPluginWindow (PluginWindowState&) { return {}; }

    void UIBehaviour::recreatePluginWindowContentAsync (Plugin& plugin)
    {
        if (auto* state = plugin.windowState.get())
        {
            state->pluginWindow.reset();
            state->startTimer (100);
        }
    }

    void UIBehaviour::newTrackCreated (Track&) {}

    std::unique_ptr<juce::AudioThumbnailBase> UIBehaviour::createAudioThumbnail (int sourceSamplesPerThumbnailSample,
                                                                                 juce::AudioFormatManager& formatManager,
                                                                                 juce::AudioThumbnailCache& cache)
    {
        return std::make_unique<juce::AudioThumbnail> (sourceSamplesPerThumbnailSample, formatManager, cache);
    }

    void UIBehaviour::showWarningAlert (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    }

    bool UIBehaviour::showOkCancelAlertBox (const juce::String& title, const juce::String& message, const juce::String& ok, const juce::String& cancel)
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, ok, cancel);
    }

    int UIBehaviour::showYesNoCancelAlertBox (const juce::String& title, const juce::String& message, const juce::String& yes, const juce::String& no, const juce::String& cancel)
    {
        return juce::AlertWindow::showYesNoCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, yes, no, cancel);
    }

    void UIBehaviour::showInfoMessage (const juce::String& message)
    {
        auto* window = juce::TopLevelWindow::getActiveTopLevelWindow();

        if (window == nullptr)
            return;

        auto* target = juce::Component::getCurrentlyFocusedComponent();

        if (target == nullptr)
            target = window;

        auto* bubble = new juce::BubbleMessageComponent (150);
        bubble->addToDesktop (0);

        juce::AttributedString text;
        text.append (message);
        bubble->showAt (target, text, 2000, true, true);
    }

    void UIBehaviour::showWarningMessage (const juce::String& message)
    {
        showInfoMessage (message);
    }

    void UIBehaviour::hostRefreshHook() {}
    void UIBehaviour::runTaskWithProgressBar (ThreadPoolJobWithProgress&) {}

    bool UIBehaviour::areBigTrackMetersShown() { return false; }
    void UIBehaviour::setBigTrackMetersShown (bool) {}
    bool UIBehaviour::showLiveThumbnailsWhenRecording() { return true; }
    void UIBehaviour::showSafeRecordDialog (TransportControl&) {}
    void UIBehaviour::hideSafeRecordDialog (TransportControl&) {}
    void UIBehaviour::showProjectScreen() {}
    bool UIBehaviour::showSettingsScreen() { return false; }
    void UIBehaviour::showEditScreen() {}
    void UIBehaviour::showHideVideo() {}
    void UIBehaviour::showHideInputs() {}
    void UIBehaviour::showHidePlugins() {}
    void UIBehaviour::showHideMixer() {}
    void UIBehaviour::showHideMidiEditor() {}
    void UIBehaviour::showTrackEditors (bool) {}
    void UIBehaviour::showSearchPanel() {}
    void UIBehaviour::showActionsPanel() {}
    void UIBehaviour::showHideAllPanes() {}
    void UIBehaviour::toggleScrollWhenPlaying() {}
    bool UIBehaviour::isScrollingWhenPlaying() { return false; }
    void UIBehaviour::selectPanelPage (int) {}
    void UIBehaviour::scrollTracksUp() {}
    void UIBehaviour::scrollTracksDown() {}
    void UIBehaviour::scrollViewLeft() {}
    void UIBehaviour::scrollViewRight() {}
    void UIBehaviour::runUserFunction (int) {}
    void UIBehaviour::runQuickAction (int) {}

    void UIBehaviour::nudgeSelectedClips (Edit& edit, const juce::String& direction, SelectionManager&, const SelectableList& items, bool moveAutomation)
    {
        juce::ReferenceCountedArray<Clip> clips;

        for (auto* s : items)
            if (auto* c = dynamic_cast<Clip*> (s))
                clips.add (c);

        if (clips.isEmpty())
            return;

        // The direction is found inside the text, looked for in this order.
        const bool right = direction.contains ("right");
        const bool left = ! right && direction.contains ("left");
        const bool up = ! (right || left) && direction.contains ("up");
        const bool down = ! (right || left || up) && direction.contains ("down");

        juce::Array<TrackAutomationSpan> spans;

        if (right || left)
        {
            // The first clip goes to the snap line after (or before) its start, the others by the same distance.
            constexpr double nudgeEpsilon = 0.00001;
            const auto grid = edit.getTransport().snapType;
            auto& tempo = edit.tempoSequence;

            const auto firstStart = clips.getFirst()->getPosition().getStart();
            const auto from = core::TimePosition::fromSeconds (firstStart.inSeconds() + (right ? nudgeEpsilon : -nudgeEpsilon));
            const auto target = grid.roundTime (from, tempo, right ? 0.9999999999 : 0.0, tempo.isTripletsAtTime (from));
            const auto delta = target - firstStart;

            for (auto* c : clips)
            {
                if (moveAutomation)
                    if (auto* track = c->getTrack())
                        spans.add ({ c->getPosition().time, track, track, {} });

                moveClipBy (*c, delta);
            }

            if (! spans.isEmpty())
                moveTrackAutomation (spans, delta, false);
        }
        else if (up || down)
        {
            const auto tracks = getAllTracks (edit);

            for (auto* c : clips)
            {
                const auto index = tracks.indexOf (c->getTrack());

                if (index < 0 || (up && index == 0) || (down && index == tracks.size() - 1))
                    return;
            }

            for (auto* c : clips)
            {
                auto* source = c->getTrack();
                auto* destination = dynamic_cast<ClipTrack*> (tracks[tracks.indexOf (source) + (up ? -1 : 1)]);

                if (destination == nullptr)
                    continue;

                const auto range = c->getPosition().time;

                if (c->moveTo (*destination) && moveAutomation)
                    spans.add ({ range, source, destination, {} });
            }

            if (! spans.isEmpty())
                moveTrackAutomation (spans, {}, false);
        }
    }

    void UIBehaviour::nudgeSelected (const juce::String& direction)
    {
        if (auto* edit = getLastFocusedEdit())
            nudgeSelectedInEdit (*edit, direction, false);
    }

    void UIBehaviour::nudgeSelectedInEdit (Edit& edit, const juce::String& direction, bool moveAutomation)
    {
        auto* sm = getCurrentlyFocusedSelectionManager();

        if (sm == nullptr)
            return;

        SelectableList selected;

        for (auto* c : sm->getItemsOfType<Clip>())
            selected.add (c);

        for (auto* group : sm->getItemsOfType<CollectionClip>())
            for (auto* c : group->getClips())
                selected.add (c);

        const auto clips = expandSelectionForEditing (selected);
        bool anyClip = false;

        for (auto* s : clips)
            anyClip = anyClip || dynamic_cast<Clip*> (s) != nullptr;

        if (anyClip)
        {
            nudgeSelectedClips (edit, direction, *sm, clips, moveAutomation);
            return;
        }

        // Without clips, the selected MIDI events move one line of the snap grid or one semitone.
        if (auto* events = sm->getFirstItemOfType<SelectedMidiEvents>())
        {
            const auto grid = edit.getTransport().snapType;

            if (direction.contains ("right"))
                events->stepEvents (grid, 1, 0);
            else if (direction.contains ("left"))
                events->stepEvents (grid, -1, 0);
            else if (direction.contains ("up"))
                events->stepEvents (grid, 0, 1);
            else if (direction.contains ("down"))
                events->stepEvents (grid, 0, -1);
        }
    }

    void UIBehaviour::stopPreviewPlayback() {}
    void UIBehaviour::resetOverloads() {}
    void UIBehaviour::resetPeaks() {}
    void UIBehaviour::zoomHorizontal (float) {}
    void UIBehaviour::zoomTracksVertically (float) {}
    void UIBehaviour::zoomToSelection() {}
    void UIBehaviour::zoomToFitHorizontally() {}
    void UIBehaviour::zoomToFitVertically() {}

    core::TimePosition UIBehaviour::getEditingPosition (Edit& edit)
    {
        return edit.getTransport().getPosition();
    }

    core::TimeRange UIBehaviour::getEditingRange (Edit& edit)
    {
        return edit.getTransport().getLoopRange();
    }

    juce::Array<Track*> UIBehaviour::getEditingTracks (Edit&) { return {}; }

    SelectableList UIBehaviour::expandSelectionForEditing (const SelectableList& items)
    {
        return items;
    }
} // namespace ostrel::engine
