#include "ostrel_Edit.h"

#include <algorithm>
#include <cmath>
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits>
#include <thread>
#include <ostrel_engine/control_surfaces/ostrel_ExternalControllerManager.h>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/automation/ostrel_AutomationRecordManager.h>
#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/model/automation/ostrel_ParameterChangeHandler.h>
#include <ostrel_engine/model/automation/ostrel_ParameterControlMappings.h>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/audio_files/ostrel_AudioFileManager.h>
#include <ostrel_engine/model/automation/ostrel_Modifier.h>
#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/edit/ostrel_TempoSetting.h>
#include <ostrel_engine/model/edit/ostrel_TimeSigSetting.h>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_LaunchQuantisation.h>
#include <ostrel_engine/model/edit/ostrel_MarkerManager.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>
#include <ostrel_engine/model/tracks/ostrel_ArrangerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_AutomationTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ChordTrack.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MarkerTrack.h>
#include <ostrel_engine/model/tracks/ostrel_MasterTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TempoTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackCompManager.h>
#include <ostrel_engine/model/tracks/ostrel_TrackList.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/playback/devices/ostrel_EditInputDevices.h>
#include <ostrel_engine/plugins/internal/ostrel_RackType.h>
#include <ostrel_engine/playback/devices/ostrel_InputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_PhysicalMidiInputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveOutputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/devices/ostrel_VirtualMidiInputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveInputDevice.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/ARA/ostrel_ARADocumentHolder.h>
#include <ostrel_engine/plugins/external/ostrel_ExternalPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_RackTypeList.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/plugins/ostrel_PluginWindowState.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>
#include <ostrel_engine/utilities/ostrel_AudioUtilities.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeUtilities.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier TRANSPORT ("TRANSPORT"), MARKERTRACK ("MARKERTRACK"), PITCHSEQUENCE ("PITCHSEQUENCE"),
                TEMPOSEQUENCE ("TEMPOSEQUENCE"), VIDEO ("VIDEO"), CLICKTRACK ("CLICKTRACK"), MASTERVOLUME ("MASTERVOLUME"),
                PLUGIN ("PLUGIN"), RACKS ("RACKS"), MASTERPLUGINS ("MASTERPLUGINS"), INPUTDEVICES ("INPUTDEVICES"),
                INPUTDEVICE ("INPUTDEVICE"), INPUTDEVICEDESTINATION ("INPUTDEVICEDESTINATION"), TRACKCOMPS ("TRACKCOMPS"),
                AUXBUSNAMES ("AUXBUSNAMES"), ARADOCUMENT ("ARADOCUMENT"), TRACK ("TRACK"), ARRANGERTRACK ("ARRANGERTRACK"),
                TEMPOTRACK ("TEMPOTRACK"), CHORDTRACK ("CHORDTRACK"), MASTERTRACK ("MASTERTRACK"), SCENES ("SCENES"),
                FOLDERTRACK ("FOLDERTRACK"), ID3VORBISMETADATA ("ID3VORBISMETADATA");

            const juce::Identifier creationTime ("creationTime"), appVersion ("appVersion"), lastSignificantChange ("lastSignificantChange"),
                timecodeFormat ("timecodeFormat"), recordPunchInOut ("recordPunchInOut"), endToEnd ("endToEnd"),
                midiTimecodeOffset ("midiTimecodeOffset"), midiTimecodeEnabled ("midiTimecodeEnabled"),
                midiTimecodeIgnoringHours ("midiTimecodeIgnoringHours"), midiTimecodeSourceDevice ("midiTimecodeSourceDevice"),
                midiMachineControlSourceDevice ("midiMachineControlSourceDevice"), midiMachineControlDestDevice ("midiMachineControlDestDevice"),
                videoOffset ("videoOffset"), videoMuted ("videoMuted"), videoSource ("videoSource"), level ("level"), active ("active"),
                emphasiseBars ("emphasiseBars"), onlyRecording ("onlyRecording"), outputDevice ("outputDevice"), volume ("volume"),
                fadeIn ("fadeIn"), fadeOut ("fadeOut"), fadeInType ("fadeInType"), fadeOutType ("fadeOutType"), left ("left"),
                right ("right"), targetID ("targetID"), name ("name"), projectID ("projectID"), AUTOMAPXML ("AUTOMAPXML"),
                modifiedBy ("modifiedBy");
        } // namespace IDs

        std::atomic<int> lastInstanceNumber { 0 };

        /** The factories' last step: a complete edit is handed out, any other goes to the deleter. */
        std::unique_ptr<Edit> handOutIfComplete (Engine& engine, std::unique_ptr<Edit> edit)
        {
            if (edit != nullptr && edit->fullyConstructed)
                return edit;

            engine.getEditDeleter().deleteEdit (std::move (edit));
            return {};
        }

        /** Deletes a plugin's window whether or not it is showing, and stops its timer. */
        void closeWindowForShutdown (Plugin& plugin)
        {
            if (auto* windowState = plugin.windowState.get())
            {
                windowState->pluginWindow.reset();
                windowState->stopTimer();
            }
        }
    } // namespace

    //==============================================================================
    namespace
    {
        /** The element and property names the tree watcher reacts to. */
        namespace WatchIDs
        {
            const juce::Identifier TRANSPORT ("TRANSPORT"), TRACK ("TRACK"), FOLDERTRACK ("FOLDERTRACK"), AUTOMATIONTRACK ("AUTOMATIONTRACK"),
                MARKERTRACK ("MARKERTRACK"), TEMPOTRACK ("TEMPOTRACK"), CHORDTRACK ("CHORDTRACK"), ARRANGERTRACK ("ARRANGERTRACK"),
                MASTERTRACK ("MASTERTRACK"), AUDIOCLIP ("AUDIOCLIP"), MIDICLIP ("MIDICLIP"), MARKERCLIP ("MARKERCLIP"), STEPCLIP ("STEPCLIP"),
                CHORDCLIP ("CHORDCLIP"), ARRANGERCLIP ("ARRANGERCLIP"), EDITCLIP ("EDITCLIP"), CONTAINERCLIP ("CONTAINERCLIP"),
                COMPSECTION ("COMPSECTION"), WARPMARKER ("WARPMARKER"), QUANTISATION ("QUANTISATION"), NOTE ("NOTE"), CONTROL ("CONTROL"),
                SYSEX ("SYSEX"), PITCHBEND ("PITCHBEND"), PRESSURE ("PRESSURE"), TIMBRE ("TIMBRE"), CHANNEL ("CHANNEL"), PATTERN ("PATTERN"),
                SEQUENCE ("SEQUENCE"), GROOVE ("GROOVE"), TAKES ("TAKES"), SIDECHAINCONNECTION ("SIDECHAINCONNECTION"),
                TEMPO ("TEMPO"), TIMESIG ("TIMESIG"), PLUGIN ("PLUGIN"), MASTERVOLUME ("MASTERVOLUME"),
                LOOPINFO ("LOOPINFO"), ACTION ("ACTION"), FOLLOWACTIONS ("FOLLOWACTIONS"), PLUGININSTANCE ("PLUGININSTANCE"),
                CONNECTION ("CONNECTION"), CHANNELS ("CHANNELS"), MACROPARAMETERS ("MACROPARAMETERS"), MACROPARAMETER ("MACROPARAMETER"),
                MAPPEDPARAMETER ("MAPPEDPARAMETER"), LFO ("LFO"), BREAKPOINTOSCILLATOR ("BREAKPOINTOSCILLATOR"), STEP ("STEP"),
                ENVELOPEFOLLOWER ("ENVELOPEFOLLOWER"), RANDOM ("RANDOM"), MIDITRACKER ("MIDITRACKER"), RACK ("RACK"), TRACKCOMP ("TRACKCOMP"),
                TEMPOSEQUENCE ("TEMPOSEQUENCE");

            const juce::Identifier endToEnd ("endToEnd"), frozenIndividually ("frozenIndividually"), compGroup ("compGroup"),
                process ("process"), frozen ("frozen"), mute ("mute"), solo ("solo"), soloIsolate ("soloIsolate"), start ("start"),
                length ("length"), offset ("offset"), linkID ("linkID"), disabled ("disabled"), sourceTime ("sourceTime"),
                warpTime ("warpTime"), type ("type"), amount ("amount"), c ("c"), b ("b"), v ("v"), noteLength ("noteLength"),
                numNotes ("numNotes"), channelNumber ("channelNumber"), current ("current"), currentTake ("currentTake"),
                enabled ("enabled"), busNum ("busNum"), leftTo ("leftTo"), rightTo ("rightTo"), leftFrom ("leftFrom"),
                rightFrom ("rightFrom"), outputDevice ("outputDevice"), inputDevice ("inputDevice"), manualAdjustMs ("manualAdjustMs"),
                sidechainSourceID ("sidechainSourceID"), ignoreVca ("ignoreVca"), fadeIn ("fadeIn"), fadeOut ("fadeOut"),
                fadeInType ("fadeInType"), fadeOutType ("fadeOutType"), numBeats ("numBeats"), rootNote ("rootNote"),
                numerator ("numerator"), denominator ("denominator"), weight ("weight");

            /** The clip properties whose change needs a new playback graph. */
            const juce::Identifier clipPlaybackProperties[] = {
                "speed", "source", "mpeMode", "fadeInType", "fadeOutType", "fadeInBehaviour", "fadeOutBehaviour", "fadeIn", "fadeOut", "loopStart", "loopLength", "loopStartBeats", "loopLengthBeats", "transpose", "pitchChange", "elastiqueMode", "elastiqueOptions", "autoPitch", "autoTempo", "channels", "isReversed", "currentTake", "sequence", "repeatSequence", "loopedSequenceType", "grooveStrength", "proxyAllowed", "resamplingQuality", "warpTime", "disabled", "followActionBeats", "followActionNumLoops", "followActionDurationType"
            };

            /** The step-clip channel properties whose change needs a new playback graph. */
            const juce::Identifier channelPlaybackProperties[] = { "pattern", "channel", "velocities", "gates", "probabilities", "note", "velocity", "groove", "grooveStrength" };
        } // namespace WatchIDs

        /** Identifiers are pooled, so these compare pointers. */
        bool isOneOf (const juce::Identifier& id, std::initializer_list<const juce::Identifier*> candidates) noexcept
        {
            for (auto* c : candidates)
                if (id == *c)
                    return true;

            return false;
        }

        template <size_t N>
        bool isOneOf (const juce::Identifier& id, const juce::Identifier (&candidates)[N]) noexcept
        {
            for (auto& c : candidates)
                if (id == c)
                    return true;

            return false;
        }

        bool isTrackState (const juce::ValueTree& v) noexcept
        {
            using namespace WatchIDs;
            return isOneOf (v.getType(), { &TRACK, &FOLDERTRACK, &AUTOMATIONTRACK, &MARKERTRACK, &TEMPOTRACK, &CHORDTRACK, &ARRANGERTRACK, &MASTERTRACK });
        }

        bool isClipState (const juce::ValueTree& v) noexcept
        {
            using namespace WatchIDs;
            return isOneOf (v.getType(), { &AUDIOCLIP, &MIDICLIP, &MARKERCLIP, &STEPCLIP, &CHORDCLIP, &ARRANGERCLIP, &EDITCLIP, &CONTAINERCLIP });
        }
    } // namespace

    // The edit's helpers for undo grouping, change tracking, plugin notices, frozen tracks and
    // its own macro parameters. Each lives as long as its place in the edit says.

    /** Groups the changes of one gesture into one undo transaction: a new transaction begins
        once 350 ms passed after the last change with no inhibitor alive and no mouse button held. */
    class Edit::UndoTransactionTimer : public juce::Timer
        , public juce::ChangeListener
    {
    public:
        explicit UndoTransactionTimer (Edit& e)
            : edit (e)
        {
            // The edit may be built on a loader thread: the listener is added on the message
            // thread, unless the timer is gone by then.
            juce::MessageManager::callAsync ([weakThis = juce::WeakReference<UndoTransactionTimer> (this)]
                                             {
                                                 if (auto* t = weakThis.get())
                                                     t->edit.undoManager.addChangeListener (t); });
        }

        ~UndoTransactionTimer() override
        {
            edit.undoManager.removeChangeListener (this);
            masterReference.clear();
        }

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            edit.markAsChanged();
            startTimer (350);
        }

        void timerCallback() override
        {
            if (edit.undoTransactionInhibitors > 0 || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
                return;

            stopTimer();
            edit.undoManager.beginNewTransaction();
        }

        Edit& edit;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (UndoTransactionTimer)
        JUCE_DECLARE_NON_COPYABLE (UndoTransactionTimer)
    };

    /** Clears the changed flag once the changes made by loading have been delivered, then
        deletes itself. */
    class Edit::EditChangeResetterTimer : public juce::Timer
    {
    public:
        explicit EditChangeResetterTimer (Edit& e)
            : edit (e)
        {
            startTimer (200);
        }

        ~EditChangeResetterTimer() override { stopTimer(); }

        void timerCallback() override
        {
            stopTimer();
            edit.resetChangedStatus();
            edit.editChangeResetterTimer.reset(); // deletes this: nothing of it is touched afterwards
        }

        Edit& edit;

    private:
        JUCE_DECLARE_NON_COPYABLE (EditChangeResetterTimer)
    };

    /** Marks the edit changed once a burst of plugin state changes is over. */
    class Edit::PluginChangeTimer : public juce::Timer
    {
    public:
        explicit PluginChangeTimer (Edit& e)
            : edit (e)
        {
        }

        ~PluginChangeTimer() override { stopTimer(); }

        void timerCallback() override
        {
            edit.markAsChanged();
            stopTimer();
        }

        Edit& edit;

    private:
        JUCE_DECLARE_NON_COPYABLE (PluginChangeTimer)
    };

    /** Passes changed plugins on to the plugins that mirror them, 500 ms after the last change. */
    class Edit::MirroredPluginUpdateTimer : public juce::Timer
    {
    public:
        explicit MirroredPluginUpdateTimer (Edit& e)
            : edit (e)
        {
        }

        ~MirroredPluginUpdateTimer() override { stopTimer(); }

        void addPlugin (Plugin& p)
        {
            if (! pluginsToUpdate.contains (&p))
                pluginsToUpdate.add (&p);

            startTimer (500);
        }

        void timerCallback() override
        {
            if (edit.isLoading())
                return;

            stopTimer();

            // A plugin that follows a change may report a change of its own: it waits for the next round.
            juce::Array<juce::WeakReference<Selectable>> plugins;
            plugins.swapWith (pluginsToUpdate);

            for (auto& ref : plugins)
                if (auto* p = dynamic_cast<Plugin*> (ref.get()))
                    edit.sendMirrorUpdateToAllPlugins (*p);
        }

        Edit& edit;
        juce::Array<juce::WeakReference<Selectable>> pluginsToUpdate;

    private:
        JUCE_DECLARE_NON_COPYABLE (MirroredPluginUpdateTimer)
    };

    /** Brings the freeze files up to date after a track's freeze changed. */
    class Edit::FrozenTrackCallback : public juce::AsyncUpdater
    {
    public:
        explicit FrozenTrackCallback (Edit& e)
            : edit (e)
        {
        }

        ~FrozenTrackCallback() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override { edit.updateFrozenTracks(); }

        Edit& edit;

    private:
        JUCE_DECLARE_NON_COPYABLE (FrozenTrackCallback)
    };

    /** The edit-level macro parameters, kept in the root's "MACROPARAMETERS" child. */
    class Edit::GlobalMacros
    {
    public:
        GlobalMacros (Edit& e, const juce::ValueTree& v)
            : edit (e)
            , state (v)
        {
        }

        Edit& edit;
        juce::ValueTree state;
    };

    //==============================================================================
    /** Listens to the whole edit tree and turns the changes that matter for playback into
        requests: a playback rebuild, a length reset, a mute and solo refresh, a freeze update.
        Keeps the link-group index of the clips.
    */
    class Edit::TreeWatcher : public juce::ValueTree::Listener
    {
    public:
        TreeWatcher (Edit& e, const juce::ValueTree& v)
            : edit (e)
            , watchedState (v)
        {
            watchedState.addListener (this);
        }

        ~TreeWatcher() override
        {
            watchedState.removeListener (this);
        }

        /** A one-shot refresh of the track statuses that deletes itself from the watcher. */
        class TrackStatusUpdater : public juce::AsyncUpdater
        {
        public:
            explicit TrackStatusUpdater (TreeWatcher& w)
                : watcher (w)
            {
            }

            ~TrackStatusUpdater() override { cancelPendingUpdate(); }

            void handleAsyncUpdate() override
            {
                if (! watcher.edit.isLoading())
                    watcher.edit.updateTrackStatuses();

                watcher.trackStatusUpdater.reset(); // deletes this: nothing of it is touched afterwards
            }

        private:
            TreeWatcher& watcher;
        };

        /** The clip elements in the link group; an unknown group gets an empty entry. */
        juce::Array<juce::ValueTree> getClipsInLinkGroup (const juce::String& linkID)
        {
            if (linkGroupsStale)
            {
                linkGroups.clear();

                edit.forEachTrackRecursive ([this] (Track& t)
                                            {
                                                if (dynamic_cast<ClipTrack*> (&t) != nullptr)
                                                    for (const auto& child : t.state)
                                                        if (isClipState (child))
                                                            if (auto id = child.getProperty (WatchIDs::linkID).toString(); id.isNotEmpty())
                                                                linkGroups[id].add (child);

                                                return true; });

                linkGroupsStale = false;
            }

            return linkGroups[linkID];
        }

        Edit& edit;
        juce::ValueTree watchedState;
        std::unique_ptr<TrackStatusUpdater> trackStatusUpdater;
        bool linkGroupsStale = true;
        std::map<juce::String, juce::Array<juce::ValueTree>> linkGroups;

    private:
        void rebuild() { edit.restartPlayback(); }
        void resetLength() { edit.cachedLength.reset(); }

        /** Moving a marker or arranger clip, or a disabled one, changes no playback. */
        void clipPositionChanged (const juce::ValueTree& clip)
        {
            using namespace WatchIDs;
            resetLength();

            if (isOneOf (clip.getType(), { &AUDIOCLIP, &MIDICLIP, &STEPCLIP, &EDITCLIP, &CHORDCLIP, &CONTAINERCLIP }) && ! static_cast<bool> (clip.getProperty (disabled)))
                rebuild();
        }

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& p) override
        {
            using namespace WatchIDs;
            const auto& type = v.getType();

            if (type == TRANSPORT)
            {
                if (p == endToEnd)
                {
                    auto& transport = edit.getTransport();

                    if (! transport.isPlaying())
                    {
                        if (static_cast<bool> (v.getProperty (endToEnd)))
                            transport.ensureContextAllocated (false);
                        else
                            transport.freePlaybackContext();
                    }
                }
            }
            else if (isTrackState (v))
            {
                if (isOneOf (p, { &frozenIndividually, &compGroup, &process }))
                {
                    rebuild();
                }
                else if (p == frozen)
                {
                    if (edit.frozenTrackCallback != nullptr && ! edit.isLoading())
                        edit.frozenTrackCallback->triggerAsyncUpdate();
                }
                else if (isOneOf (p, { &mute, &solo, &soloIsolate }))
                {
                    edit.updateMuteSoloStatuses();
                    edit.markAsChanged();
                }
            }
            else if (isClipState (v))
            {
                if (isOneOf (p, { &start, &length, &offset }))
                    clipPositionChanged (v);
                else if (p == linkID)
                    linkGroupsStale = true;
                else if (isOneOf (p, clipPlaybackProperties))
                    rebuild();
            }
            else if (type == COMPSECTION || type == SIDECHAINCONNECTION)
            {
                rebuild();
            }
            else if (type == WARPMARKER)
            {
                if (p == sourceTime || p == warpTime)
                    rebuild();
            }
            else if (type == QUANTISATION)
            {
                if (p == WatchIDs::type || p == amount)
                    rebuild();
            }
            else if (isOneOf (type, { &NOTE, &CONTROL, &SYSEX }))
            {
                if (p != c)
                    rebuild();
            }
            else if (isOneOf (type, { &PITCHBEND, &PRESSURE, &TIMBRE }))
            {
                if (p == b || p == WatchIDs::v)
                    rebuild();
            }
            else if (type == CHANNEL)
            {
                if (isOneOf (p, channelPlaybackProperties))
                    rebuild();
            }
            else if (type == PATTERN)
            {
                if (p == noteLength || p == numNotes)
                    rebuild();
            }
            else if (type == SEQUENCE)
            {
                if (p == channelNumber)
                    rebuild();
            }
            else if (type == GROOVE)
            {
                if (p == current)
                    rebuild();
            }
            else if (type == TAKES)
            {
                if (p == currentTake)
                    rebuild();
            }
            else if (type == TEMPO || type == TIMESIG)
            {
                rebuild();
                resetLength();
            }
            else if (type == PLUGIN)
            {
                pluginPropertyChanged (v, p);
            }
            else if (type == MASTERVOLUME)
            {
                if (isOneOf (p, { &fadeIn, &fadeOut, &fadeInType, &fadeOutType }))
                    rebuild();
            }
            else if (type == LOOPINFO)
            {
                if (isOneOf (p, { &numBeats, &rootNote, &numerator, &denominator }))
                    rebuild();
            }
            else if (type == ACTION)
            {
                if (v.getParent().hasType (FOLLOWACTIONS) && (p == WatchIDs::type || p == weight))
                    rebuild();
            }
        }

        void pluginPropertyChanged (const juce::ValueTree& v, const juce::Identifier& p)
        {
            using namespace WatchIDs;

            if (p == enabled && edit.engine.getEngineBehaviour().leaveDisabledPluginsOutOfGraph())
            {
                rebuild();
                return;
            }

            const auto pluginType = v.getProperty (WatchIDs::type).toString();

            if (pluginType == "auxsend" || pluginType == "auxreturn")
            {
                if (p == enabled || p == busNum)
                    rebuild();
            }
            else if (pluginType == "rack")
            {
                if (isOneOf (p, { &enabled, &leftTo, &rightTo, &leftFrom, &rightFrom }))
                    rebuild();
            }
            else if (isOneOf (p, { &outputDevice, &inputDevice, &manualAdjustMs, &sidechainSourceID, &ignoreVca, &busNum }))
            {
                rebuild();
            }
        }

        /** The parents and children whose additions and removals need a new playback graph and
            nothing more; they are tested before every other rule. */
        static bool childChangeRebuilds (const juce::Identifier& parentType, const juce::Identifier& childType) noexcept
        {
            using namespace WatchIDs;

            if (isOneOf (childType, { &NOTE, &CONTROL, &SYSEX, &PLUGININSTANCE, &CONNECTION }))
                return true;

            if (parentType == CHANNELS || childType == CHANNELS)
                return true;

            if (isOneOf (childType, { &SIDECHAINCONNECTION, &MACROPARAMETERS, &MACROPARAMETER }) || parentType == MAPPEDPARAMETER)
                return true;

            if (isOneOf (childType, { &LFO, &BREAKPOINTOSCILLATOR, &STEP, &ENVELOPEFOLLOWER, &RANDOM, &MIDITRACKER }))
                return true;

            return parentType == LOOPINFO || parentType == PATTERN;
        }

        void childAddedOrRemoved (juce::ValueTree& parent, juce::ValueTree& child, bool added)
        {
            using namespace WatchIDs;
            const auto& parentType = parent.getType();
            const auto& childType = child.getType();

            if (childChangeRebuilds (parentType, childType))
            {
                rebuild();
            }
            else if (childType == PLUGIN || childType == RACK)
            {
                if (added)
                    EditItemID::readOrMakeID (edit, child);

                rebuild();
            }
            else if (isClipState (child))
            {
                if (added)
                    EditItemID::readOrMakeID (edit, child);

                clipPositionChanged (child);
                linkGroupsStale = true;
            }
            else if (isTrackState (child))
            {
                if (added)
                    EditItemID::readOrMakeID (edit, child);

                rebuild();
                resetLength();
            }
            else if (childType == WARPMARKER || parentType == TRACKCOMP || parentType == NOTE || (parentType == FOLLOWACTIONS && childType == ACTION))
            {
                rebuild();
            }
            else if (parentType == TEMPOSEQUENCE)
            {
                rebuild();
                resetLength();
            }
        }

        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
        {
            childAddedOrRemoved (parent, child, true);
        }

        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override
        {
            childAddedOrRemoved (parent, child, false);
        }

        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
        void valueTreeParentChanged (juce::ValueTree&) override {}
        void valueTreeRedirected (juce::ValueTree&) override {}

        JUCE_DECLARE_NON_COPYABLE (TreeWatcher)
    };

    //==============================================================================
    Edit::Edit (Options options)
        : engine (options.engine)
        , tempoSequence (*this)
        , state (options.state)
        , instanceNumber (++lastInstanceNumber)
        , role (options.role)
        , editProjectItemID (options.projectItemID)
        , loadStatus (options.loadStatus)
    {
        CRASH_TRACER;

        if (options.fileLocator)
        {
            editFileLocator = options.fileLocator;
        }
        else
        {
            // An edit's file is the source file of its project item. Projects can't look their
            // items up yet, so no file is found this way.
            editFileLocator = []
            { return juce::File(); };
        }

        if (options.pathResolver)
        {
            relativePathResolver = options.pathResolver;
        }
        else
        {
            relativePathResolver = [this] (const juce::String& path) -> juce::File
            {
                if (juce::File::isAbsolutePath (path))
                    return juce::File (path);

                if (editFileLocator)
                    if (auto editFile = editFileLocator(); editFile != juce::File())
                        return editFile.getSiblingFile (path);

                return {};
            };
        }

        if (loadStatus != nullptr && ! loadStatus->shouldExit)
            loadStatus->totalTracks = TrackList::countTrackStates (state);

        try
        {
            pluginCache = std::make_unique<PluginCache> (*this);
            mirroredPluginUpdateTimer = std::make_unique<MirroredPluginUpdateTimer> (*this);
            transportControl = std::make_unique<TransportControl> (*this, state.getOrCreateChildWithName (IDs::TRANSPORT, nullptr));
            automationRecording = std::make_unique<AutomationRecordManager> (*this);
            markerManager = std::make_unique<MarkerManager> (*this, state.getOrCreateChildWithName (IDs::MARKERTRACK, nullptr));
            pluginChangeTimer = std::make_unique<PluginChangeTimer> (*this);
            frozenTrackCallback = std::make_unique<FrozenTrackCallback> (*this);
            masterPluginList = std::make_unique<PluginList> (*this);
            parameterChangeHandler = std::make_unique<ParameterChangeHandler> (*this);
            parameterControlMappings = std::make_unique<ParameterControlMappings> (*this);
            rackTypes = std::make_unique<RackTypeList> (*this);
            trackCompManager = std::make_unique<TrackCompManager> (*this);
            changedPlugins = std::make_unique<juce::Array<juce::WeakReference<Selectable>>>();

            const auto levels = (juce::int64) options.undoLevels;
            undoManager.setMaxNumberOfStoredUnits ((int) juce::jlimit<juce::int64> (1, std::numeric_limits<int>::max(), levels * 1000),
                                                   (int) juce::jlimit<juce::int64> (1, std::numeric_limits<int>::max(), levels));

            initialise (options);

            undoTransactionTimer = std::make_unique<UndoTransactionTimer> (*this);

            if (loadStatus != nullptr && ! loadStatus->shouldExit)
            {
                loadStatus->completed = true;
                loadStatus = nullptr;
            }

            if (getProjectItemID().getProjectID() != 0)
                juce::Logger::writeToLog ("Loaded edit: " + getName());

            engine.getOpenEditRegistry().add (this);
            fullyConstructed = true;
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog ("*** ERROR: " + juce::String (e.what()));
        }
        catch (...)
        {
            juce::Logger::writeToLog ("*** ERROR: unknown exception while building an edit");
        }
    }

    void Edit::initialise (const Options& options)
    {
        CRASH_TRACER;

        if (loadStatus != nullptr)
            loadStatus->progress = 0.0f;

        treeWatcher = std::make_unique<TreeWatcher> (*this, state);
        isLoadInProgress = true;
        {
            const juce::ScopedLock sl (tempDirectoryLock);
            tempDirectoryPath = {};
        }

        if (! state.hasProperty (IDs::creationTime))
        {
            state.setProperty (IDs::appVersion, engine.getPropertyStorage().getApplicationVersion(), nullptr);
            state.setProperty (IDs::creationTime, juce::Time::currentTimeMillis(), nullptr);
        }

        lastSignificantChange.referTo (state, IDs::lastSignificantChange, nullptr, juce::String::toHexString (juce::Time::currentTimeMillis()));

        globalMacros = std::make_unique<GlobalMacros> (*this, state);

        // Tempo and key; an older edit keeps its opening tempo elsewhere.
        const bool hadTempoSequence = state.getChildWithName (IDs::TEMPOSEQUENCE).isValid();
        pitchSequence.initialise (*this, state.getOrCreateChildWithName (IDs::PITCHSEQUENCE, nullptr));
        tempoSequence.setState (state.getOrCreateChildWithName (IDs::TEMPOSEQUENCE, nullptr));

        if (! hadTempoSequence)
            loadOldTimeSigInfo();

        // Transport settings
        timecodeFormat.referTo (state, IDs::timecodeFormat, nullptr, TimecodeDisplayFormat { 1 });

        auto transport = state.getOrCreateChildWithName (IDs::TRANSPORT, nullptr);
        recordingPunchInOut.referTo (transport, IDs::recordPunchInOut, nullptr);
        playInStopEnabled.referTo (transport, IDs::endToEnd, nullptr, true);
        midiTimecodeOffset.referTo (transport, IDs::midiTimecodeOffset, nullptr);
        midiTimecodeEnabled.referTo (transport, IDs::midiTimecodeEnabled, nullptr);
        midiTimecodeIgnoringHours.referTo (transport, IDs::midiTimecodeIgnoringHours, nullptr);
        midiTimecodeSourceDevice.referTo (transport, IDs::midiTimecodeSourceDevice, nullptr);
        midiMachineControlSourceDevice.referTo (transport, IDs::midiMachineControlSourceDevice, nullptr);
        midiMachineControlDestDevice.referTo (transport, IDs::midiMachineControlDestDevice, nullptr);

        // Video
        auto video = state.getOrCreateChildWithName (IDs::VIDEO, nullptr);
        videoOffset.referTo (video, IDs::videoOffset, &undoManager);
        videoMuted.referTo (video, IDs::videoMuted, nullptr);
        videoSource.referTo (video, IDs::videoSource, nullptr);

        if (! video.hasProperty (IDs::videoSource))
            loadOldVideoInfo (video);

        // Click track
        auto click = state.getOrCreateChildWithName (IDs::CLICKTRACK, nullptr);
        clickTrackGain.referTo (click, IDs::level, nullptr);

        if (! click.hasProperty (IDs::level))
            clickTrackGain = static_cast<float> (engine.getPropertyStorage().getProperty (SettingID::lastClickTrackLevel, 0.6));

        clickTrackEnabled.referTo (click, IDs::active, nullptr);
        clickTrackEmphasiseBars.referTo (click, IDs::emphasiseBars, nullptr);
        clickTrackRecordingOnly.referTo (click, IDs::onlyRecording, nullptr);
        clickTrackDevice.referTo (click, IDs::outputDevice, nullptr);

        initialiseMasterVolume (options);

        rackTypes->initialise (state.getOrCreateChildWithName (IDs::RACKS, nullptr));
        masterPluginList->initialise (state.getOrCreateChildWithName (IDs::MASTERPLUGINS, nullptr));

        inputDevicesState = state.getOrCreateChildWithName (IDs::INPUTDEVICES, nullptr);
        editInputDevices = std::make_unique<EditInputDevices> (*this, inputDevicesState);

        // Tracks: the root lists its other children first, then the global tracks, then the
        // ordinary tracks; the top-level list then builds the track objects.
        trackCompManager->initialise (state.getOrCreateChildWithName (IDs::TRACKCOMPS, nullptr));
        TrackList::sortTracksByType (state, nullptr);
        trackList = std::make_unique<TrackList> (*this, state);
        trackList->rebuildObjects();
        trackList->loadingFlag = false;
        treeWatcher->linkGroupsStale = true;
        updateTrackStatuses();

        if (loadStatus != nullptr)
            loadStatus->progress = 1.0f;

        // A new edit (one without a tempo track) gets its audio tracks; every edit gets the
        // global tracks it lacks.
        if (getTempoTrack() == nullptr)
        {
            ensureNumberOfAudioTracks (options.minimumAudioTracks);
            updateTrackStatuses();
        }

        ensureArrangerTrack();
        ensureTempoTrack();
        ensureMarkerTrack();
        ensureChordTrack();
        ensureMasterTrack();

        TrackList::sortTracksByType (state, nullptr);

        for (auto* t : getTracksOfType<AudioTrack> (*this, true))
        {
            t->initialise();
            t->getOutput().updateOutput();
        }

        for (auto* t : getAllTracks (*this))
            t->updateShownAutomationParameter();

        removeDestinationsOfMissingTracks();
        updateMuteSoloStatuses();
        readFrozenTracksFiles();

        // Loading made change notices of its own; nobody needs them.
        for (auto* t : getAllTracks (*this))
            t->cancelPendingChangeNotice();

        parameterControlMappings->readFromEdit();

        runOnMessageThreadAndWait ([this]
                                   {
                                       TemporaryFileManager::purgeOrphanFreezeAndProxyFiles (*this);
                                       isLoadInProgress.store (false, std::memory_order_seq_cst);

                                       const auto position = transportControl->getPosition();

                                       visitAllAutomatableParams (true, [position] (AutomatableParameter& param)
                                                                  {
                                                                      param.updateFromSources (position);

                                                                      if (param.isAutomationActive())
                                                                          param.followCurveAt (position); }); });

        cancelPendingChangeNotice();
        editChangeResetterTimer = std::make_unique<EditChangeResetterTimer> (*this);
        auxBusNames = state.getChildWithName (IDs::AUXBUSNAMES);

        undoManager.clearUndoHistory();
    }

    void Edit::initialiseMasterVolume (const Options& options)
    {
        auto masterVolume = state.getOrCreateChildWithName (IDs::MASTERVOLUME, nullptr);
        auto pluginState = masterVolume.getChildWithName (IDs::PLUGIN);

        // Older edits keep the master volume plugin at the root.
        if (auto oldPlugin = state.getChildWithName (IDs::PLUGIN); oldPlugin.isValid())
        {
            copyTreeContentsInto (pluginState, oldPlugin, nullptr);
            state.removeChild (oldPlugin, nullptr);

            if (! pluginState.getParent().isValid())
                masterVolume.appendChild (pluginState, nullptr);
        }

        if (! pluginState.isValid())
        {
            pluginState = VolumeAndPanPlugin::create();

            if (options.initialMasterGainDb != 0.0f)
                pluginState.setProperty (IDs::volume, static_cast<double> (dbToSliderPosition (options.initialMasterGainDb)), nullptr);

            masterVolume.appendChild (pluginState, nullptr);
        }

        masterVolumePlugin = new VolumeAndPanPlugin (PluginCreationInfo { *this, pluginState, true }, true);

        masterFadeIn.referTo (masterVolume, IDs::fadeIn, &undoManager);
        masterFadeOut.referTo (masterVolume, IDs::fadeOut, &undoManager);
        masterFadeInType.referTo (masterVolume, IDs::fadeInType, &undoManager, AudioFadeCurve::concave);
        masterFadeOutType.referTo (masterVolume, IDs::fadeOutType, &undoManager, AudioFadeCurve::concave);

        // Older edits store the master level as the fader positions of the two sides.
        if (masterVolume.hasProperty (IDs::left))
        {
            const auto zeroDbPosition = std::exp (-0.3f);
            const auto leftGain = sliderPositionToGain (static_cast<float> (masterVolume.getProperty (IDs::left, zeroDbPosition)));
            const auto rightGain = sliderPositionToGain (static_cast<float> (masterVolume.getProperty (IDs::right, zeroDbPosition)));
            const auto average = (leftGain + rightGain) * 0.5f;

            masterVolumePlugin->volume = average > 0.0f ? std::exp ((20.0f * std::log10 (average) - 6.0f) * 0.05f) : 0.0f;
            masterVolumePlugin->pan = average > 0.0f ? (rightGain - average) / average : 0.0f;
        }
    }

    void Edit::removeDestinationsOfMissingTracks()
    {
        for (int i = inputDevicesState.getNumChildren(); --i >= 0;)
        {
            auto device = inputDevicesState.getChild (i);

            if (! device.hasType (IDs::INPUTDEVICE))
                continue;

            for (int j = device.getNumChildren(); --j >= 0;)
            {
                auto destination = device.getChild (j);

                if (destination.hasType (IDs::INPUTDEVICEDESTINATION) && findTrackForID (*this, EditItemID::fromVar (destination.getProperty (IDs::targetID))) == nullptr)
                    device.removeChild (j, nullptr);
            }
        }
    }

    Edit::~Edit()
    {
        CRASH_TRACER;

        // Plugin windows close without being recorded as closed by the user.
        if (pluginCache != nullptr)
            for (auto* p : pluginCache->getPlugins())
                closeWindowForShutdown (*p);

        engine.getOpenEditRegistry().remove (this);

        stopTimer();
        editChangeResetterTimer.reset();

        if (transportControl != nullptr)
            transportControl->freePlaybackContext();

        if (trackList != nullptr)
            cancelProxyJobsOfClips();

        changedPlugins.reset();
        editInputDevices.reset();
        treeWatcher.reset();

        notifyListenersOfDeletion();
        clearWeakReferences();

        auto& controllerManager = engine.getExternalControllerManager();

        if (controllerManager.getCurrentEdit() == this)
            controllerManager.setCurrentEdit (nullptr, nullptr);

        pluginChangeTimer.reset();
        undoManager.clearUndoHistory();

        sceneList.reset();
        pluginCache.reset();
        globalMacros.reset();
        masterVolumePlugin = nullptr;
        masterPluginList.reset();
        trackList.reset();
        mirroredPluginUpdateTimer.reset();
        rackTypes.reset();
        undoTransactionTimer.reset();
        markerManager.reset();
        araDocumentHolder.reset();
        frozenTrackCallback.reset();
    }

    //==============================================================================
    std::unique_ptr<Edit> Edit::createEdit (Options options)
    {
        auto& e = options.engine;
        return handOutIfComplete (e, std::make_unique<Edit> (std::move (options)));
    }

    std::unique_ptr<Edit> Edit::createEdit (Engine& engine, EditRole role)
    {
        auto tree = loadEditFromFile (engine, {}, ProjectItemID::createNewID (0));
        const auto id = ProjectItemID::fromString (tree.getProperty (IDs::projectID).toString());

        auto edit = std::make_unique<Edit> (Options { engine, tree, id, role, nullptr, role == forEditing ? 30 : 1, {}, {}, 1, -3.0f });

        if (auto audioTracks = getTracksOfType<AudioTrack> (*edit, true); ! audioTracks.isEmpty())
            audioTracks.getFirst()->getOutput().setOutputToDefaultDevice (false);

        return handOutIfComplete (engine, std::move (edit));
    }

    std::unique_ptr<Edit> Edit::createEditFromState (Engine& engine, juce::ValueTree tree, EditRole role, LoadStatus* status)
    {
        const auto id = ProjectItemID::fromString (tree.getProperty (IDs::projectID).toString());
        return createEdit (Options { engine, tree, id, role, status, 1, {}, {}, 0, -3.0f });
    }

    //==============================================================================
    juce::String Edit::getName() const
    {
        if (auto item = getProjectItemForEdit (*this))
            return item->getName();

        return {};
    }

    juce::String Edit::getSelectableDescription()
    {
        return TRANS ("Edit") + " - \"" + getName() + "\"";
    }

    VolumeAndPanPlugin* Edit::getMasterVolumePlugin() const noexcept
    {
        return masterVolumePlugin.get();
    }

    SceneList& Edit::getSceneList()
    {
        if (sceneList == nullptr)
        {
            // Nothing may join the undo history while an undo or redo runs.
            auto scenesState = state.getOrCreateChildWithName (IDs::SCENES, undoManager.isPerformingUndoRedo() ? nullptr : &undoManager);
            sceneList = std::make_unique<SceneList> (scenesState, *this);
        }

        return *sceneList;
    }

    LaunchQuantisation& Edit::getLaunchQuantisation()
    {
        if (launchQuantisation == nullptr)
            launchQuantisation = std::make_unique<LaunchQuantisation> (*this);

        return *launchQuantisation;
    }

    ARADocumentHolder& Edit::getAraDocumentHolder()
    {
        if (araDocumentHolder == nullptr)
            araDocumentHolder = std::make_unique<ARADocumentHolder> (*this, state.getOrCreateChildWithName (IDs::ARADOCUMENT, &undoManager));

        return *araDocumentHolder;
    }

    juce::ValueTree Edit::getAutomapState()
    {
        if (! automapState.isValid())
            automapState = state.getOrCreateChildWithName (IDs::AUTOMAPXML, &undoManager);

        return automapState;
    }

    void Edit::setProjectItemID (ProjectItemID newID)
    {
        editProjectItemID = newID;
        state.setProperty (IDs::projectID, newID.toString(), nullptr);
    }

    void Edit::flushState()
    {
        CRASH_TRACER;

        state.setProperty (IDs::appVersion, engine.getPropertyStorage().getApplicationVersion(), nullptr);
        state.setProperty (IDs::modifiedBy, engine.getPropertyStorage().getUserName(), nullptr);
        state.setProperty (IDs::projectID, getProjectItemID().toString(), nullptr);

        // Every plugin object of the edit lives in its cache; the master volume plugin is made apart.
        auto plugins = pluginCache->getPlugins();

        if (masterVolumePlugin != nullptr && ! plugins.contains (masterVolumePlugin.get()))
            plugins.add (masterVolumePlugin.get());

        for (auto* p : plugins)
            p->flushPluginStateToValueTree();

        forEachTrackRecursive ([] (Track& t)
                               {
                                   if (auto* modifiers = t.getModifierList())
                                       for (auto* m : modifiers->getModifiers())
                                           m->flushPluginStateToValueTree();

                                   return true; });

        forEachTrackRecursive ([] (Track& t)
                               {
                                   t.flushPluginStates();

                                   // A route to another track is stored with that track's current number.
                                   if (auto* audioTrack = dynamic_cast<AudioTrack*> (&t))
                                       if (auto* destination = audioTrack->getOutput().getDestinationTrack())
                                           audioTrack->getOutput().setOutputToTrack (destination);

                                   return true; });

        if (changedPlugins != nullptr)
            changedPlugins->clear();
    }

    //==============================================================================
    void Edit::markAsChanged()
    {
        lastSignificantChange = juce::String::toHexString (juce::Time::currentTimeMillis());
        changedSinceSaved = true;
    }

    void Edit::resetChangedStatus()
    {
        undoManager.dispatchPendingMessages();
        changedSinceSaved = false;
    }

    void Edit::undoOrRedo (bool undo)
    {
        transportControl->stopIfRecording();

        if (undo)
            undoManager.undo();
        else
            undoManager.redo();

        for (auto* sm : SelectionManager::getAllSelectionManagers())
        {
            if (sm->getEdit() == this)
            {
                sm->keepSelectedObjectsOnScreen();
                sm->markChanged();
            }
        }
    }

    Edit::UndoTransactionInhibitor::UndoTransactionInhibitor (Edit& e)
        : edit (&e)
    {
        ++e.undoTransactionInhibitors;
    }

    Edit::UndoTransactionInhibitor::~UndoTransactionInhibitor()
    {
        if (auto* e = dynamic_cast<Edit*> (edit.get()))
            --e->undoTransactionInhibitors;
    }

    //==============================================================================
    void Edit::notePluginStateChange (Plugin& p)
    {
        if (isLoadInProgress || changedPlugins == nullptr)
            return;

        if (! changedPlugins->contains (&p))
            changedPlugins->add (&p);

        pluginChangeTimer->startTimer (500);
    }

    void Edit::flushPluginStateIfNeeded (Plugin& p)
    {
        if (changedPlugins == nullptr)
            return;

        if (const auto index = changedPlugins->indexOf (&p); index >= 0)
        {
            p.flushPluginStateToValueTree();
            changedPlugins->remove (index);
        }
    }

    void Edit::pluginChanged (Plugin& p)
    {
        if (mirroredPluginUpdateTimer != nullptr)
            mirroredPluginUpdateTimer->addPlugin (p);
    }

    void Edit::sendMirrorUpdateToAllPlugins (Plugin& changedPlugin)
    {
        CRASH_TRACER;

        // The master track shows the master plugins, which hear of the change below.
        auto* masterTrack = getMasterTrack();

        forEachTrackRecursive ([&] (Track& t)
                               {
                                   if (&t != masterTrack)
                                       t.notifyPluginMirrors (changedPlugin);

                                   return true; });

        for (auto* rack : rackTypes->getTypes())
            for (auto* p : rack->getPlugins())
                p->followMirroredPlugin (changedPlugin);

        for (auto* p : masterPluginList->getPlugins())
            p->followMirroredPlugin (changedPlugin);
    }

    //==============================================================================
    namespace
    {
        /** The first clip of each clip slot of the track that holds one; the slot list is not
            made for this. */
        juce::Array<Clip*> getClipSlotClips (AudioTrack& track)
        {
            static const juce::Identifier clipSlotsType ("CLIPSLOTS");
            juce::Array<Clip*> clips;

            if (track.state.getChildWithName (clipSlotsType).isValid())
                for (auto* slot : track.getClipSlotList().getClipSlots())
                    if (auto slotClips = slot->getClips(); ! slotClips.isEmpty())
                        clips.add (slotClips.getFirst());

            return clips;
        }

        /** Calls the function on each audio clip of the clip tracks of the edit, folders'
            contents included, until it returns false. */
        void forEachAudioClip (const Edit& edit, const std::function<bool (AudioClipBase&)>& visit)
        {
            for (auto* t : getTracksOfType<ClipTrack> (edit, true))
                for (auto* c : t->getClips())
                    if (auto* audioClip = dynamic_cast<AudioClipBase*> (c))
                        if (! visit (*audioClip))
                            return;
        }
    } // namespace

    void Edit::sendSourceFileUpdate()
    {
        CRASH_TRACER;

        for (auto* t : getTracksOfType<AudioTrack> (*this, true))
        {
            for (auto* c : t->getClips())
                c->sourceReferenceChanged();

            for (auto* c : getClipSlotClips (*t))
                c->sourceReferenceChanged();
        }

        for (auto* p : getAllPlugins (*this, true))
            p->sourceMediaChanged();
    }

    void Edit::notifyClipsOfTempoOrPitchChange()
    {
        for (auto* t : getTracksOfType<ClipTrack> (*this, true))
            for (auto* c : t->getClips())
                c->musicalContextChanged();
    }

    void Edit::initialiseAllPlugins()
    {
        CRASH_TRACER;

        for (auto* p : getAllPlugins (*this, true))
            p->initialiseFully();
    }

    bool Edit::areAnyClipsUsingFile (const AudioFile& file)
    {
        bool used = false;

        forEachAudioClip (*this, [&] (AudioClipBase& clip)
                          {
                              used = clip.isUsingFile (file);
                              return ! used; });

        return used;
    }

    void Edit::cancelProxyJobsOfClips()
    {
        auto& generator = engine.getAudioFileManager().proxyGenerator;

        forEachAudioClip (*this, [&generator] (AudioClipBase& clip)
                          {
                              const auto proxy = clip.getProxyFile();

                              if (generator.isProxyBeingGenerated (proxy))
                                  generator.deleteProxy (proxy);

                              return true; });
    }

    //==============================================================================
    void Edit::replaceModifierTimers (const std::function<bool (std::vector<ModifierTimer*>&)>& change)
    {
        const juce::ScopedLock sl (modifierTimerLock);

        const auto current = currentModifierTimerList.load();
        auto& next = modifierTimers[1 - current];
        next.timers = modifierTimers[current].timers;

        if (! change (next.timers))
            return;

        currentModifierTimerList.store (1 - current);

        // A processing thread may still be walking the old list: wait for it to finish. Threads
        // arriving now see the new list (they let go of the old one without reading it).
        while (modifierTimers[current].readers.load() != 0)
            std::this_thread::yield();
    }

    void Edit::addModifierTimer (ModifierTimer& timer)
    {
        replaceModifierTimers ([&timer] (auto& timers)
        {
            timers.push_back (&timer);
            return true;
        });
    }

    void Edit::removeModifierTimer (ModifierTimer& timer)
    {
        replaceModifierTimers ([&timer] (auto& timers)
        {
            auto found = std::find (timers.begin(), timers.end(), &timer);

            if (found == timers.end())
                return false;

            timers.erase (found);
            return true;
        });
    }

    void Edit::updateModifierTimers (core::TimePosition editTime, int numSamples)
    {
        // Lock-free: announce this thread as a reader of the current list, and start again when
        // a writer switched lists in between (it may be changing the one announced).
        for (;;)
        {
            const auto index = currentModifierTimerList.load();
            auto& list = modifierTimers[index];
            list.readers.fetch_add (1);

            if (currentModifierTimerList.load() == index)
            {
                for (auto* timer : list.timers)
                    timer->advance (editTime, numSamples);

                list.readers.fetch_sub (1);
                return;
            }

            list.readers.fetch_sub (1);
        }
    }

    //==============================================================================
    void Edit::setTimecodeFormat (TimecodeDisplayFormat newFormat)
    {
        if (timecodeFormat.get() != newFormat || ! timecodeFormat.getValueTree().hasProperty (timecodeFormat.getPropertyID()))
        {
            // Setting the cached value writes nothing when the value it holds is the same.
            timecodeFormat.getValueTree().setProperty (timecodeFormat.getPropertyID(),
                                                       juce::VariantConverter<TimecodeDisplayFormat>::toVar (newFormat),
                                                       timecodeFormat.getUndoManager());
        }

        // A selection holding an external plugin is left alone: refreshing it would rebuild
        // the plugin's open editor.
        for (auto* sm : SelectionManager::getAllSelectionManagers())
        {
            if (sm->getEdit() != this)
                continue;

            bool holdsExternalPlugin = false;

            for (auto* selected : sm->getSelectedObjects())
                if (dynamic_cast<ExternalPlugin*> (selected) != nullptr)
                    holdsExternalPlugin = true;

            if (! holdsExternalPlugin)
                sm->markChanged();
        }

        auto& controllerManager = engine.getExternalControllerManager();

        if (controllerManager.getCurrentEdit() == this)
            controllerManager.editPositionChanged (this, transportControl->getPosition());
    }

    namespace
    {
        const juce::Identifier auxBusNameType ("NAME"), auxBusProperty ("bus"), auxBusNameProperty ("name");
        constexpr int maxAuxBusNameLength = 20;
    } // namespace

    juce::String Edit::getAuxBusName (int bus) const
    {
        if (! auxBusNames.isValid())
            return {};

        return auxBusNames.getChildWithProperty (auxBusProperty, bus).getProperty (auxBusNameProperty).toString();
    }

    void Edit::setAuxBusName (int bus, const juce::String& name)
    {
        const auto newName = name.substring (0, maxAuxBusNameLength);

        if (getAuxBusName (bus) == newName)
            return;

        if (! auxBusNames.isValid())
            auxBusNames = state.getOrCreateChildWithName (IDs::AUXBUSNAMES, &undoManager);

        auto entry = auxBusNames.getChildWithProperty (auxBusProperty, bus);

        if (newName.isNotEmpty())
        {
            if (! entry.isValid())
            {
                entry = juce::ValueTree (auxBusNameType);
                entry.setProperty (auxBusProperty, bus, nullptr);
                auxBusNames.appendChild (entry, nullptr);
            }

            entry.setProperty (auxBusNameProperty, newName, nullptr);
        }
        else if (entry.isValid())
        {
            auxBusNames.removeChild (entry, nullptr);
        }
    }

    void Edit::setMasterVolume (float value)
    {
        if (juce::ReferenceCountedObjectPtr<VolumeAndPanPlugin> plugin = masterVolumePlugin)
            if (AutomatableParameter::Ptr param = plugin->volParam)
                param->setParameter (value, juce::sendNotification);
    }

    void Edit::setMasterPan (float value)
    {
        if (juce::ReferenceCountedObjectPtr<VolumeAndPanPlugin> plugin = masterVolumePlugin)
            if (AutomatableParameter::Ptr param = plugin->panParam)
                param->setParameter (value, juce::sendNotification);
    }

    //==============================================================================
    juce::String Edit::getClickTrackOutputName() const
    {
        const auto chosen = clickTrackDevice.get();

        if (chosen == DeviceManager::getDefaultAudioOutDeviceName (false) || chosen == DeviceManager::getDefaultMidiOutDeviceName (false))
            return chosen;

        if (auto* device = engine.getDeviceManager().findOutputDeviceWithName (chosen))
            return device->getName();

        return DeviceManager::getDefaultAudioOutDeviceName (false);
    }

    bool Edit::isClickTrackDevice (OutputDevice& device) const
    {
        auto& deviceManager = engine.getDeviceManager();
        const auto chosen = clickTrackDevice.get();

        if (auto* clickDevice = deviceManager.findOutputDeviceWithName (chosen))
            return clickDevice == &device;

        const auto defaultID = chosen == DeviceManager::getDefaultMidiOutDeviceName (false) ? deviceManager.defaultMidiOutID
                                                                                            : deviceManager.defaultWaveOutID;
        return device.getDeviceID() == defaultID;
    }

    void Edit::setClickTrackVolume (float gain)
    {
        clickTrackGain = juce::jlimit (0.2f, 1.0f, gain);
        engine.getPropertyStorage().setProperty (SettingID::lastClickTrackLevel, gain);
    }

    int Edit::getNumCountInBeats() const
    {
        // An edit always has a time signature once it is initialised; without one there is
        // no bar to count in.
        auto* timeSig = tempoSequence.getTimeSig (0);
        const int numerator = timeSig != nullptr ? timeSig->numerator.get() : 0;

        switch (static_cast<int> (engine.getPropertyStorage().getProperty (SettingID::countInMode, 0)))
        {
            case 1: return numerator;
            case 2: return numerator * 2;
            case 3: return timeSig != nullptr ? 2 : 0;
            case 4: return timeSig != nullptr ? 1 : 0;
            default: return 0;
        }
    }

    //==============================================================================
    void Edit::setLowLatencyMonitoring (bool enabled, const juce::Array<EditItemID>& pluginsToDisable)
    {
        CRASH_TRACER;
        lowLatencyMonitoring = enabled;

        auto& audioDeviceManager = engine.getDeviceManager().deviceManager;
        auto setup = audioDeviceManager.getAudioDeviceSetup();
        auto* device = audioDeviceManager.getCurrentAudioDevice();

        if (enabled)
        {
            if (device != nullptr && setup.sampleRate > 0.0)
            {
                normalLatencyBufferSizeSeconds = setup.bufferSize / setup.sampleRate;
                const auto lowLatencyMs = static_cast<double> (engine.getPropertyStorage().getProperty (SettingID::lowLatencyBuffer, 5.8));
                setup.bufferSize = juce::roundToInt (lowLatencyMs / 1000.0 * setup.sampleRate);
            }
            else
            {
                normalLatencyBufferSizeSeconds = 0.0;
            }

            disableLowLatencyPlugins (pluginsToDisable);
        }
        else
        {
            disableLowLatencyPlugins ({});
            setup.bufferSize = juce::roundToInt (setup.sampleRate * normalLatencyBufferSizeSeconds);
        }

        if (device == nullptr)
            return;

        if (enabled)
        {
            if (setup.bufferSize >= device->getCurrentBufferSizeSamples())
                return;

            for (auto size : device->getAvailableBufferSizes())
            {
                if (size >= setup.bufferSize)
                {
                    setup.bufferSize = size;
                    break;
                }
            }
        }
        else if (setup.bufferSize <= 0)
        {
            // No device was open when the mode was switched on: there is no length to go back to.
            return;
        }

        const bool wasPlaying = transportControl->isPlaying();
        transportControl->freePlaybackContext();
        [[maybe_unused]] const auto error = audioDeviceManager.setAudioDeviceSetup (setup, false);
        transportControl->ensureContextAllocated (false);

        if (wasPlaying)
            transportControl->play (true);
    }

    void Edit::disableLowLatencyPlugins (const juce::Array<EditItemID>& ids)
    {
        for (auto* p : getAllPlugins (*this, false))
        {
            if (ids.contains (p->itemID))
                p->setEnabled (false);
            else if (pluginsDisabledForLowLatency.contains (p->itemID))
                p->setEnabled (true);
        }

        pluginsDisabledForLowLatency = ids;
    }

    //==============================================================================
    std::shared_ptr<MidiInputDevice> Edit::getTimecodeSourceDevice() const
    {
        auto& deviceManager = engine.getDeviceManager();

        if (auto device = deviceManager.findMidiInputDeviceForID (midiTimecodeSourceDevice.get()))
            return device;

        return deviceManager.getMidiInDevice (0);
    }

    namespace
    {
        /** Stores the device's identifier in the cached value, or removes the property for none. */
        void storeMidiInputChoice (juce::CachedValue<juce::String>& choice, const std::shared_ptr<MidiInputDevice>& device)
        {
            if (device != nullptr)
            {
                choice = device->getDeviceID();
            }
            else
            {
                choice.getValueTree().removeProperty (choice.getPropertyID(), nullptr);
                choice.resetToDefault();
            }
        }
    } // namespace

    void Edit::setTimecodeSourceDevice (std::shared_ptr<MidiInputDevice> device)
    {
        storeMidiInputChoice (midiTimecodeSourceDevice, device);
        updateMidiTimecodeDevices();
        restartPlayback();
    }

    void Edit::setMidiMachineControlSourceDevice (std::shared_ptr<MidiInputDevice> device)
    {
        storeMidiInputChoice (midiMachineControlSourceDevice, device);
        updateMidiTimecodeDevices();
        restartPlayback();
    }

    void Edit::setMidiTimecodeSourceEnabled (bool enabled)
    {
        if (enabled == midiTimecodeEnabled.get())
            return;

        midiTimecodeEnabled = enabled;

        if (enabled)
        {
            if (auto device = getTimecodeSourceDevice())
            {
                setTimecodeSourceDevice (device);
                return;
            }

            engine.getUIBehaviour().showWarningMessage (TRANS ("No MIDI input was selected to be the timecode source"));
        }

        updateMidiTimecodeDevices();
        restartPlayback();
    }

    std::shared_ptr<MidiOutputDevice> Edit::getMidiMachineControlDestDevice() const
    {
        const auto outputs = engine.getDeviceManager().getMidiOutDevices();

        for (auto i = outputs.size(); i-- > 0;)
            if (outputs[i]->deviceInfo.identifier == midiMachineControlDestDevice.get())
                return outputs[i];

        return {};
    }

    void Edit::updateMidiTimecodeDevices()
    {
        auto& deviceManager = engine.getDeviceManager();

        for (auto& input : deviceManager.getMidiInDevices())
        {
            if (auto* physical = dynamic_cast<PhysicalMidiInputDevice*> (input.get()))
            {
                const auto& id = physical->getDeviceID();
                physical->acceptsTimecode = midiTimecodeEnabled.get() && id == midiTimecodeSourceDevice.get();
                physical->acceptsMachineControl = id == midiMachineControlSourceDevice.get();
                physical->ignoresHours = midiTimecodeIgnoringHours.get();
            }
        }

        const auto outputs = deviceManager.getMidiOutDevices();

        for (auto i = outputs.size(); i-- > 0;)
        {
            auto& output = *outputs[i];
            output.sendsMachineControl = output.deviceInfo.identifier == midiMachineControlDestDevice.get();

            if (output.isEnabled())
                output.setMachineControlSourceEdit (this);
        }
    }

    //==============================================================================
    void Edit::loadOldTimeSigInfo()
    {
        CRASH_TRACER;
        static const juce::Identifier timecodeType ("TIMECODETYPE"), sectionType ("SECTION");

        auto oldInfo = state.getChildWithName (timecodeType);

        if (! oldInfo.isValid())
            return;

        if (auto xml = oldInfo.createXml())
        {
            const juce::XmlElement* source = xml.get();

            if (auto* first = xml->getFirstChildElement(); first != nullptr && first->hasTagName (sectionType.toString()))
                source = first;

            if (auto* tempo = tempoSequence.getTempo (0))
                tempo->set (core::BeatPosition(), source->getDoubleAttribute ("bpm", 120.0), 0.0f, false);

            if (auto* timeSig = tempoSequence.getTimeSig (0))
            {
                timeSig->setSignatureText (source->getStringAttribute ("timeSignature", "4/4"));
                timeSig->triplets = source->getBoolAttribute ("triplets", false);
            }
        }

        state.removeChild (oldInfo, nullptr);
    }

    void Edit::loadOldVideoInfo (const juce::ValueTree& videoState)
    {
        CRASH_TRACER;
        static const juce::Identifier videoFileProperty ("videoFile");

        const auto path = videoState.getProperty (videoFileProperty).toString();

        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            return;

        const juce::File file (path);

        if (! file.existsAsFile())
            return;

        const auto projectID = getProjectItemID().getProjectID();
        auto project = projectID != 0 ? engine.getProjectManager().getProject (projectID) : nullptr;

        if (project == nullptr)
            return;

        if (auto item = project->createNewItem (file, "video", file.getFileNameWithoutExtension(), {}, ProjectItem::Category::video, false))
            videoSource = item->getID();
    }

    void Edit::warnOfWastedMidiMessages (InputDevice* device, Track* track)
    {
        wastedMidiListeners.call ([&] (WastedMidiMessagesListener& l)
                                  { l.warnOfWastedMidiMessages (device, track); });
    }

    Edit::RenderGuard::RenderGuard (Edit& e, bool reallocate)
        : edit (e)
        , reallocateOnDestruction (reallocate)
    {
        ++edit.activeRenderCount;
    }

    Edit::RenderGuard::~RenderGuard()
    {
        if (--edit.activeRenderCount == 0 && reallocateOnDestruction && (edit.role & noPlayback) == 0)
            edit.getTransport().ensureContextAllocated (false);
    }

    juce::Array<juce::ValueTree> Edit::getClipsInLinkGroup (const juce::String& linkID)
    {
        if (treeWatcher == nullptr)
            return {};

        return treeWatcher->getClipsInLinkGroup (linkID);
    }

    //==============================================================================
    void Edit::restartPlayback()
    {
        restartPlaybackPending = true;

        if (! isTimerRunning())
            startTimer (1);
    }

    void Edit::carryOutPendingRestart()
    {
        if (isTimerRunning())
            timerCallback();
    }

    void Edit::timerCallback()
    {
        if (! fullyConstructed)
            return;

        if (restartPlaybackPending.load() && (role & noPlayback) == 0)
        {
            restartPlaybackPending = false;
            parameterControlMappings->rebindMissingParameters();
            transportControl->editHasChanged();
        }

        stopTimer();
    }

    //==============================================================================
    EditItemID Edit::createNewItemID()
    {
        return createNewItemID ({});
    }

    EditItemID Edit::createNewItemID (const std::vector<EditItemID>& idsToAvoid)
    {
        if (nextItemID.load() == 0)
        {
            const juce::ScopedLock sl (nextItemIDLock);

            if (nextItemID.load() == 0)
            {
                static const juce::Identifier idProperty ("id"), groupIDProperty ("groupID");
                std::uint64_t largest = 0;

                std::function<void (const juce::ValueTree&)> scan = [&] (const juce::ValueTree& v)
                {
                    for (auto* name : { &idProperty, &groupIDProperty })
                        if (auto* value = v.getPropertyPointer (*name))
                            largest = std::max (largest, EditItemID::fromVar (*value).getRawID());

                    for (const auto& child : v)
                        scan (child);
                };

                scan (state);

                for (auto id : idsToAvoid)
                    largest = std::max (largest, id.getRawID());

                for (auto& entry : trackCache)
                    largest = std::max (largest, entry.first.getRawID());

                nextItemID = largest == 0 ? 1001 : largest + 1;
            }
        }

        for (;;)
        {
            const auto id = EditItemID::fromRawID (nextItemID.fetch_add (1));

            // 0 is the invalid identifier: after an overflowing stored value it is skipped too.
            if (id.isValid() && std::find (idsToAvoid.begin(), idsToAvoid.end(), id) == idsToAvoid.end())
                return id;
        }
    }

    //==============================================================================
    juce::ReferenceCountedObjectPtr<Track> Edit::createTrack (const juce::ValueTree& v)
    {
        CRASH_TRACER;

        Track::Ptr track;
        const auto type = v.getType();

        if (type == juce::StringRef (AudioTrack::xmlTypeName))
            track = new AudioTrack (*this, v);
        else if (type == juce::StringRef (FolderTrack::xmlTypeName))
            track = new FolderTrack (*this, v);
        else if (type == juce::StringRef (AutomationTrack::xmlTypeName))
            track = new AutomationTrack (*this, v);
        else if (type == juce::StringRef (MarkerTrack::xmlTypeName))
            track = new MarkerTrack (*this, v);
        else if (type == juce::StringRef (TempoTrack::xmlTypeName))
            track = new TempoTrack (*this, v);
        else if (type == juce::StringRef (ChordTrack::xmlTypeName))
            track = new ChordTrack (*this, v);
        else if (type == juce::StringRef (ArrangerTrack::xmlTypeName))
            track = new ArrangerTrack (*this, v);
        else if (type == juce::StringRef (MasterTrack::xmlTypeName))
            track = new MasterTrack (*this, v);

        if (track == nullptr)
            return {};

        track->initialise();
        advanceLoadProgress();
        return track;
    }

    void Edit::advanceLoadProgress()
    {
        if (! isLoadInProgress || loadStatus == nullptr)
            return;

        const auto total = loadStatus->totalTracks.load();

        if (total > 0)
        {
            // The global and audio tracks a load adds were not counted: progress stays at most 1.
            const auto loadedBefore = loadStatus->tracksLoaded++;
            loadStatus->progress = std::min (1.0f, (float) loadedBefore / (float) total);
        }
    }

    juce::ReferenceCountedObjectPtr<Track> Edit::loadTrack (const juce::ValueTree& v)
    {
        auto id = EditItemID::fromID (v);
        const bool renumbered = id.isValid() && trackCache.find (id) != trackCache.end();

        if (renumbered)
        {
            auto element = v;
            createNewItemID().writeID (element, nullptr);
        }

        auto track = createTrack (v);

        if (renumbered && track != nullptr)
            track->sanityCheckName();

        return track;
    }

    void Edit::forEachTrackRecursive (const std::function<bool (Track&)>& visit) const
    {
        if (trackList != nullptr)
            trackList->forEachTrackRecursive (visit);
    }

    void Edit::forEachTrack (const std::function<bool (Track&)>& visit, bool recursive) const
    {
        if (recursive)
            forEachTrackRecursive (visit);
        else if (trackList != nullptr)
            trackList->forEachTopLevelTrack (visit);
    }

    namespace
    {
        template <typename TrackType>
        TrackType* findFirstTrackOfType (const Edit& edit)
        {
            TrackType* found = nullptr;

            edit.forEachTrackRecursive ([&] (Track& t)
                                        {
                                            found = dynamic_cast<TrackType*> (&t);
                                            return found == nullptr; });

            return found;
        }
    } // namespace

    ArrangerTrack* Edit::getArrangerTrack() const { return findFirstTrackOfType<ArrangerTrack> (*this); }
    MarkerTrack* Edit::getMarkerTrack() const { return findFirstTrackOfType<MarkerTrack> (*this); }
    TempoTrack* Edit::getTempoTrack() const { return findFirstTrackOfType<TempoTrack> (*this); }
    ChordTrack* Edit::getChordTrack() const { return findFirstTrackOfType<ChordTrack> (*this); }
    MasterTrack* Edit::getMasterTrack() const { return findFirstTrackOfType<MasterTrack> (*this); }

    namespace
    {
        void addGlobalTrack (Edit& edit, const juce::Identifier& type, const juce::String& name)
        {
            juce::ValueTree v (type);
            v.setProperty (IDs::name, name, nullptr);
            edit.state.addChild (v, 0, &edit.getUndoManager());
        }
    } // namespace

    void Edit::ensureArrangerTrack()
    {
        if (getArrangerTrack() == nullptr)
            addGlobalTrack (*this, IDs::ARRANGERTRACK, TRANS ("Arranger"));
    }

    void Edit::ensureTempoTrack()
    {
        if (getTempoTrack() == nullptr)
            addGlobalTrack (*this, IDs::TEMPOTRACK, TRANS ("Global"));
    }

    void Edit::ensureMarkerTrack()
    {
        if (auto* t = getMarkerTrack())
            t->setName (TRANS ("Marker"));
        else
            addGlobalTrack (*this, IDs::MARKERTRACK, TRANS ("Marker"));
    }

    void Edit::ensureChordTrack()
    {
        if (auto* t = getChordTrack())
            t->setName (TRANS ("Chord"));
        else
            addGlobalTrack (*this, IDs::CHORDTRACK, TRANS ("Chord"));
    }

    void Edit::ensureMasterTrack()
    {
        if (auto* t = getMasterTrack())
            t->setName (TRANS ("Master"));
        else
            addGlobalTrack (*this, IDs::MASTERTRACK, TRANS ("Master"));
    }

    namespace
    {
        /** The live selection managers that belong to the edit, in list order. */
        juce::Array<SelectionManager*> getSelectionManagersOf (const Edit& edit)
        {
            juce::Array<SelectionManager*> managers;

            for (auto* sm : SelectionManager::getAllSelectionManagers())
                if (sm->getEdit() == &edit)
                    managers.add (sm);

            return managers;
        }

        /** The child of the parent whose "id" is the identifier; invalid for the invalid identifier. */
        juce::ValueTree findChildWithID (const juce::ValueTree& parent, EditItemID id)
        {
            if (id.isValid())
                for (const auto& child : parent)
                    if (EditItemID::fromID (child) == id)
                        return child;

            return {};
        }

        /** Where a track moved or copied to an insert point goes. */
        struct TrackPlacement
        {
            juce::ValueTree newParent, preceding, oldParent;
            int currentIndex = -1, newIndex = 0;

            /** True when the new parent is the track's own element or lies inside it. */
            bool isInside (const juce::ValueTree& trackState) const
            {
                return newParent == trackState || newParent.isAChildOf (trackState);
            }
        };

        TrackPlacement findPlacement (Edit& edit, const Track& track, const TrackInsertPoint& insertPoint)
        {
            TrackPlacement p;
            p.newParent = edit.state;

            if (insertPoint.parentTrackItemID.isValid())
                if (auto* parentTrack = findTrackForID (edit, insertPoint.parentTrackItemID))
                    p.newParent = parentTrack->state;

            if (insertPoint.precedingTrackItemID.isValid())
                if (auto* precedingTrack = findTrackForID (edit, insertPoint.precedingTrackItemID))
                    p.preceding = precedingTrack->state;

            p.oldParent = track.state.getParent();
            p.currentIndex = p.oldParent.indexOf (track.state);
            p.newIndex = p.preceding.isValid() ? p.newParent.indexOf (p.preceding) : 0;
            return p;
        }

        /** The end of the span that the track's clips cover together; 0 without clips. */
        core::TimePosition getEndOfClips (ClipTrack& track)
        {
            core::TimePosition end;

            for (auto* c : track.getClips())
                end = std::max (end, c->getPosition().getEnd());

            return end;
        }

        void closeExternalPluginWindows (Track& track)
        {
            for (auto* p : track.getAllPlugins())
                if (dynamic_cast<ExternalPlugin*> (p) != nullptr && p->windowState != nullptr)
                    p->windowState->closeWindowExplicitly();
        }
    } // namespace

    juce::ReferenceCountedObjectPtr<Track> Edit::insertTrack (TrackInsertPoint insertPoint, juce::ValueTree trackState, SelectionManager* selectionManager)
    {
        CRASH_TRACER;

        if (getAllTracks (*this).size() >= engine.getEngineBehaviour().getEditLimits().maxNumTracks)
            return {};

        auto parent = state;

        if (insertPoint.parentTrackItemID.isValid())
            if (auto* parentTrack = findTrackForID (*this, insertPoint.parentTrackItemID))
                parent = parentTrack->state;

        if (! parent.isValid())
            parent = state;

        const auto preceding = findChildWithID (parent, insertPoint.precedingTrackItemID);
        parent.addChild (trackState, parent.indexOf (preceding) + 1, &undoManager);

        Track::Ptr track (findTrackForState (*this, trackState));

        if (track != nullptr)
        {
            engine.getUIBehaviour().newTrackCreated (*track);

            if (selectionManager != nullptr)
            {
                selectionManager->select (track.get(), true);
                selectionManager->keepSelectedObjectsOnScreen();
            }
        }

        return track;
    }

    juce::ReferenceCountedObjectPtr<AudioTrack> Edit::insertNewAudioTrack (TrackInsertPoint insertPoint, SelectionManager* selectionManager)
    {
        juce::ReferenceCountedObjectPtr<AudioTrack> track (dynamic_cast<AudioTrack*> (insertTrack (insertPoint, juce::ValueTree (IDs::TRACK), selectionManager).get()));

        if (track != nullptr)
            track->pluginList.addStandardTrackPlugins (false);

        return track;
    }

    juce::ReferenceCountedObjectPtr<FolderTrack> Edit::insertNewFolderTrack (TrackInsertPoint insertPoint, SelectionManager* selectionManager, bool asSubmix)
    {
        juce::ReferenceCountedObjectPtr<FolderTrack> track (dynamic_cast<FolderTrack*> (insertTrack (insertPoint, juce::ValueTree (IDs::FOLDERTRACK), selectionManager).get()));

        if (track != nullptr)
            track->pluginList.addStandardTrackPlugins (! asSubmix);

        return track;
    }

    void Edit::ensureNumberOfAudioTracks (int minimumNumTracks)
    {
        while (getTracksOfType<AudioTrack> (*this, true).size() < minimumNumTracks)
        {
            if (transportControl->isPlaying())
                transportControl->stop (false, false, true);

            // At the track limit no track comes: asking again would never end.
            if (insertNewAudioTrack (TrackInsertPoint::atEndOfTopLevel (*this), nullptr) == nullptr)
            {
                juce::Logger::writeToLog ("Stopped adding audio tracks: the edit holds the largest number of tracks allowed");
                return;
            }
        }
    }

    void Edit::moveTrack (juce::ReferenceCountedObjectPtr<Track> track, TrackInsertPoint insertPoint)
    {
        CRASH_TRACER;

        if (track == nullptr)
            return;

        const auto p = findPlacement (*this, *track, insertPoint);

        if (p.isInside (track->state))
            return;

        if (p.oldParent == p.newParent)
        {
            const auto destination = p.newIndex < p.currentIndex ? p.newIndex + 1 : p.newIndex;

            if (p.currentIndex < 0 || destination < 0)
                return;

            auto parent = p.oldParent;
            parent.moveChild (p.currentIndex, destination, &undoManager);
        }
        else
        {
            auto element = track->state;

            if (auto oldParent = p.oldParent; oldParent.isValid())
                oldParent.removeChild (p.currentIndex, &undoManager);

            if (auto newParent = p.newParent; newParent.isValid())
                newParent.addChild (element, p.newIndex + 1, &undoManager);
        }
    }

    juce::ReferenceCountedObjectPtr<Track> Edit::copyTrack (juce::ReferenceCountedObjectPtr<Track> source, TrackInsertPoint insertPoint)
    {
        CRASH_TRACER;

        if (source == nullptr)
            return {};

        source->flushPluginStates();

        const auto p = findPlacement (*this, *source, insertPoint);

        if (p.isInside (source->state))
            return {};

        auto copy = source->state.createCopy();
        EditItemID::IDMap oldToNew;
        EditItemID::remapIDs (copy, *this, &oldToNew);

        if (p.oldParent == p.newParent && (p.currentIndex < 0 || p.newIndex + 1 < 0))
            return {};

        auto newParent = p.newParent;
        newParent.addChild (copy, p.newIndex + 1, &undoManager);

        for (auto* sm : getSelectionManagersOf (*this))
            if (auto* t = findTrackForState (*this, copy))
                sm->select (t, true);

        Track::Ptr newTrack (findTrackForState (*this, copy));

        if (newTrack == nullptr)
            return {};

        // The copy's assignments follow the modifiers copied with it; those to modifiers that
        // the copy can still reach stay, the others go.
        static const juce::Identifier sourceProperty ("source");

        for (auto* param : newTrack->getAllAutomatableParams())
        {
            const auto assignments = param->getAssignments();

            for (int i = assignments.size(); --i >= 0;)
            {
                auto assignment = assignments.getUnchecked (i);
                const auto sourceID = EditItemID::fromVar (assignment->state.getProperty (sourceProperty));

                if (const auto newID = oldToNew[sourceID]; newID.isValid())
                {
                    assignment->state.setProperty (sourceProperty, newID.toVar(), nullptr);
                    continue;
                }

                Modifier::Ptr modifier;

                for (auto* m : getAllModifiers (*this))
                    if (m->itemID == sourceID)
                        modifier = m;

                auto* holder = getTrackContainingModifier (*this, modifier);
                const bool reachable = holder != nullptr && (holder == newTrack.get() || TrackList::isFixedTrackState (holder->state) || (holder->isFolderTrack() && newTrack->isChildOf (holder)));

                if (! reachable)
                    param->removeModifierAssignment (*assignment);
            }
        }

        return newTrack;
    }

    void Edit::deleteTrack (Track* track)
    {
        if (track == nullptr || ! containsTrack (*this, *track))
            return;

        CRASH_TRACER;

        Track::Ptr trackToDelete (track);
        SelectionManager::deselectEverywhere (track);
        track->setFrozen (false, Track::FreezeKind::group);

        if (auto* modifiers = track->getModifierList())
            for (auto* m : modifiers->getModifiers())
                m->remove();

        for (auto* sm : getSelectionManagersOf (*this))
            sm->deselectAll();

        const auto audioTracks = getTracksOfType<AudioTrack> (*this, true);

        // No input keeps recording into the track, and the inputs its own devices feed go.
        // The targets are removed through the live input instances, so the playback context,
        // which the track's devices may feed, goes only once everything is cleared.
        bool freeContext = false;

        auto cleanUpInputs = [this, &audioTracks, &freeContext] (AudioTrack& t)
        {
            for (auto* instance : editInputDevices->getDevicesForTargetTrack (t))
            {
                const auto type = instance->owner.getDeviceType();

                if (type == InputDevice::trackWaveDevice || type == InputDevice::trackMidiDevice)
                    instance->owner.setEnabled (false);
            }

            auto& waveInput = t.getWaveInputDevice();
            auto& midiInput = t.getMidiInputDevice();

            if (waveInput.isEnabled() || midiInput.isEnabled())
            {
                freeContext = true;

                for (auto* other : audioTracks)
                {
                    if (waveInput.isEnabled())
                        editInputDevices->clearInputsOfDevice (*other, waveInput, &undoManager);

                    if (midiInput.isEnabled())
                        editInputDevices->clearInputsOfDevice (*other, midiInput, &undoManager);
                }
            }
        };

        auto* audioTrack = dynamic_cast<AudioTrack*> (track);

        if (audioTrack != nullptr)
        {
            for (auto* t : audioTracks)
                t->setGhostTrackShown (audioTrack, false);

            cleanUpInputs (*audioTrack);
        }

        if (track->isFolderTrack())
        {
            for (auto* t : track->getAllAudioSubTracks (true))
            {
                closeExternalPluginWindows (*t);
                cleanUpInputs (*t);
                editInputDevices->clearAllInputs (*t, &undoManager);
            }
        }
        else
        {
            closeExternalPluginWindows (*track);

            if (audioTrack != nullptr)
                editInputDevices->clearAllInputs (*audioTrack, &undoManager);
        }

        if (freeContext)
            transportControl->freePlaybackContext();

        auto element = track->state;

        if (auto parent = element.getParent(); parent.isValid())
            parent.removeChild (parent.indexOf (element), &undoManager);
    }

    void Edit::updateTrackStatuses()
    {
        CRASH_TRACER;
        sanityCheckTrackNames();
        updateMuteSoloStatuses();

        for (auto* sm : getSelectionManagersOf (*this))
            sm->markChanged();
    }

    void Edit::updateTrackStatusesAsync()
    {
        if (treeWatcher == nullptr || isLoading() || treeWatcher->trackStatusUpdater != nullptr)
            return;

        treeWatcher->trackStatusUpdater = std::make_unique<TreeWatcher::TrackStatusUpdater> (*treeWatcher);
        treeWatcher->trackStatusUpdater->triggerAsyncUpdate();
    }

    void Edit::sanityCheckTrackNames()
    {
        forEachTrackRecursive ([] (Track& t)
                               {
                                   t.sanityCheckName();
                                   return true; });
    }

    //==============================================================================
    namespace
    {
        bool anyTrack (const Edit& edit, const std::function<bool (const Track&)>& test)
        {
            bool found = false;

            edit.forEachTrackRecursive ([&] (Track& t)
                                        {
                                            found = test (t);
                                            return ! found; });

            return found;
        }
    } // namespace

    bool Edit::areAnyTracksMuted() const
    {
        return anyTrack (*this, [] (const Track& t)
                         { return t.isMuted (true); });
    }

    bool Edit::areAnyTracksSolo() const
    {
        return anyTrack (*this, [] (const Track& t)
                         { return t.isSolo (true); });
    }

    bool Edit::areAnyTracksSoloIsolate() const
    {
        return anyTrack (*this, [] (const Track& t)
                         { return t.isSoloIsolate (true); });
    }

    void Edit::updateMuteSoloStatuses()
    {
        const bool anySolo = areAnyTracksSolo();

        forEachTrackRecursive ([anySolo] (Track& t)
                               {
                                   t.audible.store (t.isAudibleWithSolos (anySolo));
                                   return true; });
    }

    core::TimeDuration Edit::getLength()
    {
        if (! cachedLength.has_value())
        {
            core::TimePosition end;

            for (auto* t : getTracksOfType<ClipTrack> (*this, true))
                end = std::max (end, getEndOfClips (*t));

            cachedLength = core::TimeDuration::fromSeconds (end.inSeconds());
        }

        return *cachedLength;
    }

    namespace
    {
        // A position on a boundary does not count as being before or after it.
        constexpr double timeOfInterestTolerance = 0.0001;
    } // namespace

    core::TimePosition Edit::getNextTimeOfInterest (core::TimePosition t)
    {
        if (t < core::TimePosition())
            return {};

        auto best = core::TimePosition() + getLength();
        const auto threshold = t + core::TimeDuration::fromSeconds (timeOfInterestTolerance);

        for (auto* track : getTracksOfType<ClipTrack> (*this, true))
        {
            const auto times = track->collectClipTimes();
            auto candidate = getEndOfClips (*track);

            for (auto time : times)
            {
                if (time > threshold)
                {
                    candidate = time;
                    break;
                }
            }

            if (best > candidate && t < candidate)
                best = candidate;
        }

        return best;
    }

    core::TimePosition Edit::getPreviousTimeOfInterest (core::TimePosition t)
    {
        if (t < core::TimePosition())
            return {};

        core::TimePosition best;
        const auto threshold = t - core::TimeDuration::fromSeconds (timeOfInterestTolerance);

        for (auto* track : getTracksOfType<ClipTrack> (*this, true))
        {
            const auto times = track->collectClipTimes();
            core::TimePosition candidate;

            for (int i = times.size(); --i >= 0;)
            {
                if (times.getUnchecked (i) < threshold)
                {
                    candidate = times.getUnchecked (i);
                    break;
                }
            }

            best = std::max (best, candidate);
        }

        return best;
    }

    //==============================================================================
    void Edit::visitAllAutomatableParams (bool includeTrackParams, const std::function<void (AutomatableParameter&)>& visit) const
    {
        if (masterVolumePlugin != nullptr)
            for (auto* param : { masterVolumePlugin->volParam.get(), masterVolumePlugin->panParam.get() })
                visit (*param);

        for (auto* p : masterPluginList->getPlugins())
            for (auto* param : p->getAutomatableParameters())
                visit (*param);

        if (! includeTrackParams)
            return;

        // The master track shows the master plugins, visited above.
        auto* masterTrack = getMasterTrack();

        forEachTrackRecursive ([&] (Track& t)
                               {
                                   if (&t != masterTrack)
                                       t.visitAllAutomatableParams (visit);

                                   return true; });
    }

    juce::Array<AutomatableParameter*> Edit::getAllAutomatableParams (bool) const
    {
        juce::Array<AutomatableParameter*> params;
        visitAllAutomatableParams (true, [&params] (AutomatableParameter& p)
                                   { params.add (&p); });
        return params;
    }

    //==============================================================================
    juce::File Edit::getTempDirectory (bool createIfNeeded) const
    {
        juce::File folder;

        {
            const juce::ScopedLock sl (tempDirectoryLock);

            if (tempDirectoryPath.isEmpty())
                tempDirectoryPath = engine.getTemporaryFileManager().getTempDirectory().getChildFile ("edit_" + getProjectItemID().toStringSuitableForFilename()).getFullPathName();

            folder = juce::File (tempDirectoryPath);
        }

        if (createIfNeeded && folder.createDirectory().failed())
            juce::Logger::writeToLog ("*** ERROR: Failed to create edit temp folder: " + folder.getFullPathName());

        return folder;
    }

    void Edit::setVideoFile (const juce::File& file, const juce::String& description)
    {
        CRASH_TRACER;

        auto& projectManager = engine.getProjectManager();
        juce::File currentFile;

        if (const auto currentID = videoSource.get(); currentID.getProjectID() != 0)
            if (auto project = projectManager.getProject (currentID.getProjectID()))
                if (auto item = project->getProjectItemForID (currentID))
                    currentFile = item->getSourceFile();

        if (file == currentFile)
            return;

        videoSource.resetToDefault();

        const auto projectID = getProjectItemID().getProjectID();
        auto project = projectID != 0 ? projectManager.getProject (projectID) : nullptr;

        if (project == nullptr)
            return;

        if (auto existing = project->getProjectItemForFile (file))
            videoSource = existing->getID();
        else if (auto item = project->createNewItem (file, "video", file.getFileNameWithoutExtension(), description, ProjectItem::Category::video, false))
            videoSource = item->getID();
    }

    EditMetadata Edit::getEditMetadata()
    {
        EditMetadata metadata;
        metadata.date = juce::String (juce::Time::getCurrentTime().getYear());
        metadata.trackNumber = "1";

        if (auto tags = state.getChildWithName (IDs::ID3VORBISMETADATA); tags.isValid())
        {
            metadata.album = tags.getProperty ("album").toString();
            metadata.artist = tags.getProperty ("artist").toString();
            metadata.comment = tags.getProperty ("comment").toString();
            metadata.date = tags.getProperty ("date", metadata.date).toString();
            metadata.genre = tags.getProperty ("genre").toString();
            metadata.title = tags.getProperty ("title").toString();
            metadata.trackNumber = tags.getProperty ("trackNumber", 1).toString();
        }

        return metadata;
    }

    //==============================================================================
    EditDeleter::EditDeleter() = default;

    EditDeleter::~EditDeleter()
    {
        cancelPendingUpdate();
        deleteAllPending();
    }

    void EditDeleter::deleteEdit (std::unique_ptr<Edit> edit)
    {
        if (edit == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        editsToDelete.push_back (std::move (edit));
        triggerAsyncUpdate();
    }

    void EditDeleter::deleteAllPending()
    {
        // The list is taken out under the lock and deleted outside it, the last handed in first.
        // Deleting an edit may hand in another one; the pass goes on until nothing is left.
        for (;;)
        {
            std::vector<std::unique_ptr<Edit>> batch;

            {
                const juce::ScopedLock sl (lock);
                batch.swap (editsToDelete);
            }

            if (batch.empty())
                return;

            while (! batch.empty())
            {
                auto edit = std::move (batch.back());
                batch.pop_back();
                edit.reset();
            }
        }
    }

    void EditDeleter::handleAsyncUpdate()
    {
        deleteAllPending();
    }

    //==============================================================================
    juce::Array<Edit*> OpenEditRegistry::getEdits() const
    {
        const juce::ScopedLock sl (lock);
        return edits;
    }

    void OpenEditRegistry::add (Edit* edit)
    {
        const juce::ScopedLock sl (lock);
        edits.addIfNotAlreadyThere (edit);
    }

    void OpenEditRegistry::remove (Edit* edit)
    {
        const juce::ScopedLock sl (lock);
        edits.removeFirstMatchingValue (edit);
    }
} // namespace ostrel::engine
