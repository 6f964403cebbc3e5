#pragma once

#include <atomic>
#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <map>
#include <memory>
#include <optional>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/model/edit/ostrel_PitchSequence.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/model/edit/ostrel_TimecodeDisplayFormat.h>
#include <ostrel_engine/model/tracks/ostrel_TrackInsertPoint.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/utilities/ostrel_AudioFadeCurve.h>
#include <vector>

namespace ostrel::engine
{
    class ARADocumentHolder;
    class ArrangerTrack;
    class AudioFile;
    class AudioTrack;
    class AutomatableParameter;
    class AutomationRecordManager;
    class ChordTrack;
    class ClipSlot;
    class EditInputDevices;
    class Engine;
    class FolderTrack;
    class InputDevice;
    class LaunchQuantisation;
    class MarkerManager;
    class MarkerTrack;
    class MasterTrack;
    class MidiInputDevice;
    class MidiOutputDevice;
    class ModifierTimer;
    class OutputDevice;
    class ParameterChangeHandler;
    class ParameterControlMappings;
    class Plugin;
    class PluginCache;
    class PluginList;
    class RackTypeList;
    class SceneList;
    class SelectionManager;
    class TempoTrack;
    class Track;
    class TrackCompManager;
    class TrackList;
    class TransportControl;
    class VolumeAndPanPlugin;

    /** The tags of an edit for the files it exports: the "ID3VORBISMETADATA" child of its state. */
    struct EditMetadata
    {
        juce::String artist, title, album, date, genre, comment, trackNumber;
    };

    /** The document of the engine: one arrangement, kept in one "EDIT" value tree.

        Made only through the factories (createEdit, createEditFromState), which hand out fully
        built edits alone; an edit its owner no longer wants goes to the engine's EditDeleter.
        Every edit is listed in its engine's OpenEditRegistry while it exists.
    */
    class Edit : public Selectable
        , private juce::Timer
    {
    public:
        /** What an edit is for: a set of bit flags. */
        using EditRole = int;
        static constexpr EditRole forEditing = 0;
        static constexpr EditRole noPlayback = 1;
        static constexpr EditRole noProxies = 2;
        static constexpr EditRole noPluginLoading = 4;

        /** Progress and cancellation of a load; owned by whoever loads the edit, borrowed by
            the edit until its constructor ends. */
        struct LoadStatus
        {
            std::atomic<float> progress { 0.0f };
            std::atomic<bool> completed { false };
            std::atomic<bool> shouldExit { false };
            std::atomic<int> totalTracks { 0 };
            std::atomic<int> tracksLoaded { 0 };
        };

        struct Options
        {
            Engine& engine;

            /** The "EDIT" tree to work on: shared, not copied. */
            juce::ValueTree state;

            ProjectItemID projectItemID;
            EditRole role = forEditing;
            LoadStatus* loadStatus = nullptr;

            /** How many undo transactions to keep. */
            int undoLevels = 30;

            /** Where the edit's own file is; when empty, the edit asks its project item. */
            std::function<juce::File()> fileLocator = {};

            /** Turns a path stored in the edit into a file; when empty, the edit resolves
                relative paths against its own file. */
            std::function<juce::File (const juce::String&)> pathResolver = {};

            /** An edit that has no tempo track yet is given at least this many audio tracks. */
            int minimumAudioTracks = 1;

            /** The gain of a newly made master volume plugin; 0 leaves the plugin's default. */
            float initialMasterGainDb = 0.0f;
        };

        /** Builds the edit. An exception thrown while it builds is logged and leaves the edit
            partly built, with fullyConstructed false; the factories never hand such an edit out. */
        explicit Edit (Options);
        ~Edit() override;

        //==============================================================================
        /** The edit of the options; when it could not be fully built it goes to the engine's
            EditDeleter and nothing is returned. */
        static std::unique_ptr<Edit> createEdit (Options);

        /** A new, empty edit in the role, with one audio track routed to the default audio
            output. */
        static std::unique_ptr<Edit> createEdit (Engine&, EditRole);

        /** An edit over an existing "EDIT" tree (shared, not copied); no audio track is added. */
        static std::unique_ptr<Edit> createEditFromState (Engine&, juce::ValueTree, EditRole, LoadStatus*);

        /** A private edit that plays a preset (a clip, "PROGRESSION", "BASSPATTERN" or
            "CHORDPATTERN") or a file (audio or MIDI): three audio tracks, for audio, melodic MIDI
            and drums, with the loop range over the material. The edit handed in is reused (its
            clips and master plugins cleared); with matching, the tempo (and for files the key)
            of editToMatch is copied and *tempoMatched set. Null when no edit can be had. */
        static std::unique_ptr<Edit> createEditForPreviewingPreset (Engine&, juce::ValueTree presetState, const Edit* editToMatch,
                                                                    bool matchTempo, bool* tempoMatched, juce::ValueTree instrumentState,
                                                                    juce::ValueTree drumInstrumentState, bool previewMidiAsDrums,
                                                                    std::unique_ptr<Edit> editToReuse);
        static std::unique_ptr<Edit> createEditForPreviewingFile (Engine&, const juce::File&, const Edit* editToMatch, bool matchTempo,
                                                                  bool matchPitch, bool* tempoMatched, juce::ValueTree instrumentState,
                                                                  juce::ValueTree drumInstrumentState, bool previewMidiAsDrums,
                                                                  std::unique_ptr<Edit> editToReuse);

        /** A new edit holding a copy of the clip, with the tempo, key and temporary folder of the
            clip's edit. */
        static std::unique_ptr<Edit> createEditForPreviewingClip (class Clip&);

        /** Set on the edits the preview factories make. */
        bool isPreviewEdit = false;

        //==============================================================================
        Engine& engine;

        /** Where the edit's own file is. */
        std::function<juce::File()> editFileLocator;

        /** Turns a path stored in the edit into a file. */
        std::function<juce::File (const juce::String&)> relativePathResolver;

        TempoSequence tempoSequence;
        PitchSequence pitchSequence;

        juce::CachedValue<juce::String> lastSignificantChange;
        juce::CachedValue<core::TimeDuration> masterFadeIn, masterFadeOut, midiTimecodeOffset, videoOffset;
        juce::CachedValue<AudioFadeCurve::Type> masterFadeInType, masterFadeOutType;
        juce::CachedValue<bool> midiTimecodeEnabled, midiTimecodeIgnoringHours, videoMuted, clickTrackEnabled,
            clickTrackEmphasiseBars, clickTrackRecordingOnly, recordingPunchInOut, playInStopEnabled;
        juce::CachedValue<float> clickTrackGain;
        juce::CachedValue<ProjectItemID> videoSource;

        juce::ValueTree state;
        juce::ValueTree inputDevicesState;

        /** 1 for the first edit of the process, one more for each edit made after it. */
        const int instanceNumber;

        juce::CachedValue<juce::String> clickTrackDevice, midiTimecodeSourceDevice, midiMachineControlSourceDevice,
            midiMachineControlDestDevice;
        juce::CachedValue<TimecodeDisplayFormat> timecodeFormat;

        /** The "AUXBUSNAMES" child when the state has one. */
        juce::ValueTree auxBusNames;

        const EditRole role;

        /** Set by the constructor's last step: the edit is complete and its timers exist. An edit
            may be built on a loader thread, so this is read and written atomically. */
        std::atomic<bool> fullyConstructed { false };

        /** Set by a playback-rebuild request, cleared when the rebuild timer acts on it. */
        std::atomic<bool> restartPlaybackPending { false };

        //==============================================================================
        ProjectItemID getProjectItemID() const noexcept { return editProjectItemID.load(); }
        int getInstanceNumber() const noexcept { return instanceNumber; }

        /** The name of the edit's project item; empty while the edit has none. */
        juce::String getName() const;

        TransportControl& getTransport() const noexcept { return *transportControl; }

        /** Every undoable change of the edit's tree goes through this. */
        juce::UndoManager& getUndoManager() noexcept { return undoManager; }

        /** True from construction until the edit has finished loading. May be read on any thread. */
        bool isLoading() const noexcept { return isLoadInProgress.load(); }

        juce::String getSelectableDescription() override;

        MarkerManager& getMarkerManager() const noexcept { return *markerManager; }
        RackTypeList& getRackList() const noexcept { return *rackTypes; }
        PluginList& getMasterPluginList() const noexcept { return *masterPluginList; }
        VolumeAndPanPlugin* getMasterVolumePlugin() const noexcept;
        PluginCache& getPluginCache() const noexcept { return *pluginCache; }
        ParameterChangeHandler& getParameterChangeHandler() const noexcept { return *parameterChangeHandler; }
        ParameterControlMappings& getParameterControlMappings() const noexcept { return *parameterControlMappings; }
        AutomationRecordManager& getAutomationRecordManager() const noexcept { return *automationRecording; }
        TrackCompManager& getTrackCompManager() const noexcept { return *trackCompManager; }
        EditInputDevices& getEditInputDevices() const noexcept { return *editInputDevices; }

        /** The clip-launcher scenes, made on first use over the root's "SCENES" child (which is
            added, undoably, when missing). */
        SceneList& getSceneList();

        /** The edit's choice of launch quantisation, made on first use over the root. */
        LaunchQuantisation& getLaunchQuantisation();

        /** The holder of the edit's ARA document and its stored state, made on first use. */
        ARADocumentHolder& getAraDocumentHolder();

        /** The root's "AUTOMAPXML" child, made (undoably) on first use. */
        juce::ValueTree getAutomapState();

        /** Stores the edit's project item identifier and writes it as "projectID" (not undoable). */
        void setProjectItemID (ProjectItemID);

        /** Writes every live state into the tree before the edit is saved: "appVersion",
            "modifiedBy" and "projectID" on the root, then the state of every plugin, modifier and
            track. Forgets the plugins noted as changed. */
        void flushState();

        //==============================================================================
        /** Notes the time of the change in "lastSignificantChange" (milliseconds since 1970, in
            lower-case hexadecimal) and marks the edit as changed since it was saved. */
        void markAsChanged();

        /** True once the edit changed after it was loaded or last saved. */
        bool hasChangedSinceSaved() const noexcept { return changedSinceSaved; }

        /** Delivers the undo manager's pending change message, then clears the changed flag. */
        void resetChangedStatus();

        /** Undoes (or redoes) the last transaction. A transport that is recording is stopped first,
            keeping what it recorded; the edit's selection managers then show the change. */
        void undoOrRedo (bool undo);

        /** While one exists, no new undo transaction is begun: every change made meanwhile joins
            the current one. Outliving its edit is harmless. Message thread only. */
        class UndoTransactionInhibitor
        {
        public:
            explicit UndoTransactionInhibitor (Edit&);
            ~UndoTransactionInhibitor();

        private:
            juce::WeakReference<Selectable> edit;

            JUCE_DECLARE_NON_COPYABLE (UndoTransactionInhibitor)
        };

        //==============================================================================
        /** A plugin's state changed: unless loading, the plugin is noted as changed and the edit is
            marked as changed once, 500 ms after the last such notice. */
        void notePluginStateChange (Plugin&);

        /** When the plugin is noted as changed, it writes its state into its tree and is forgotten. */
        void flushPluginStateIfNeeded (Plugin&);

        /** A plugin changed: the plugins that mirror it are told 500 ms after its last change (not
            while the edit loads). */
        void pluginChanged (Plugin&);

        /** Tells every plugin of the tracks (with their clips), of the racks and of the master
            list that the plugin changed, so that the plugins mirroring it can follow. */
        void sendMirrorUpdateToAllPlugins (Plugin&);

        //==============================================================================
        /** The source files of the edit may have moved: every clip of the audio tracks (timeline,
            then clip slots) looks its source up again, then every plugin of the edit, the master
            volume plugin included, hears that its source media changed. */
        void sendSourceFileUpdate();

        /** Tells every clip of the clip tracks that the tempo, key or chords changed. */
        void notifyClipsOfTempoOrPitchChange();

        /** Brings every plugin of the edit, the master volume plugin included, fully up, as a
            render needs it. */
        void initialiseAllPlugins();

        /** True when an audio clip of the edit plays the file, as its source or as its proxy. */
        bool areAnyClipsUsingFile (const AudioFile&);

        /** Cancels the proxy renders still running for the audio clips of the edit. */
        void cancelProxyJobsOfClips();

        /** The clocks of the position-driven modifiers, advanced in registration order once per
            processed block. Adding and removing may happen on any thread; a timer may be added
            twice, and removing takes out its first entry. */
        void addModifierTimer (ModifierTimer&);
        void removeModifierTimer (ModifierTimer&);
        void updateModifierTimers (core::TimePosition editTime, int numSamples);

        //==============================================================================
        /** Stores the format (without undo) when it differs, then has the edit's selections and
            the control surfaces show positions again. */
        void setTimecodeFormat (TimecodeDisplayFormat);

        /** The name of the aux bus; empty when it has none. */
        juce::String getAuxBusName (int bus) const;

        /** Names the aux bus with the first 20 characters of the text; an empty text removes the
            name. Only the making of the "AUXBUSNAMES" element is undoable. */
        void setAuxBusName (int bus, const juce::String&);

        /** Set the master fader's volume or pan parameter, in the parameter's own units. */
        void setMasterVolume (float);
        void setMasterPan (float);

        //==============================================================================
        /** The name of the output the click plays to: one of the default-output names, or the
            chosen device's name while it exists, else the default audio output's name. */
        juce::String getClickTrackOutputName() const;

        /** Whether the click plays to this output device. */
        bool isClickTrackDevice (OutputDevice&) const;

        /** Keeps the gain, limited to 0.2..1.0, as the click level, and the gain as it is as the
            "lastClickTrackLevel" setting. */
        void setClickTrackVolume (float gain);

        /** The number of beats of the count-in that the "countInMode" setting asks for; 0 for
            none, and when the tempo sequence has no time signature. */
        int getNumCountInBeats() const;

        //==============================================================================
        /** Switches low-latency monitoring: on, the audio device runs with the
            "lowLatencyBuffer" length (when it ran with more) and the listed plugins are off; off,
            the device gets back the length it had and those plugins are on again. A playing
            transport plays on after the device was set up again. */
        void setLowLatencyMonitoring (bool enabled, const juce::Array<EditItemID>& pluginsToDisable);
        bool isLowLatencyMonitoring() const noexcept { return lowLatencyMonitoring; }

        /** Disables the listed plugins and enables again those a previous call disabled that the
            list no longer holds; the master volume plugin is left alone. */
        void disableLowLatencyPlugins (const juce::Array<EditItemID>&);

        //==============================================================================
        /** The MIDI input chosen as the timecode source, else the first MIDI input; null when
            there is no MIDI input. */
        std::shared_ptr<MidiInputDevice> getTimecodeSourceDevice() const;

        /** Chooses the MIDI input that timecode is read from (none removes the choice), then
            updates the devices and asks for a new playback graph. */
        void setTimecodeSourceDevice (std::shared_ptr<MidiInputDevice>);

        /** Switches following MIDI timecode. Switching on picks a timecode source when none is
            chosen; with no MIDI input the user is warned. */
        void setMidiTimecodeSourceEnabled (bool);

        /** Chooses the MIDI input whose machine-control messages the edit obeys (none removes
            the choice), then updates the devices and asks for a new playback graph. */
        void setMidiMachineControlSourceDevice (std::shared_ptr<MidiInputDevice>);

        /** The MIDI output (the last one matching) that machine control is sent to; null when none. */
        std::shared_ptr<MidiOutputDevice> getMidiMachineControlDestDevice() const;

        /** Gives the engine's MIDI devices the edit's timecode and machine-control choices. */
        void updateMidiTimecodeDevices();

        //==============================================================================
        /** Takes the opening tempo and time signature of an older edit from its "TIMECODETYPE"
            element, which is then removed. */
        void loadOldTimeSigInfo();

        /** Makes the video file named by an older edit's "videoFile" property a "video" item of
            the edit's project and the edit's video. */
        void loadOldVideoInfo (const juce::ValueTree& videoState);

        /** Sets every track's audible flag from its mute and solo settings and those of the
            other tracks. */
        void updateMuteSoloStatuses();

        /** Whether some track (folders' contents included) is muted, muting by its destination
            included; soloed, indirect solo included; solo-isolated. */
        bool areAnyTracksMuted() const;
        bool areAnyTracksSolo() const;
        bool areAnyTracksSoloIsolate() const;

        /** The nearest clip boundary or mark of any clip track more than 0.1 ms after the time,
            the end of a track's clips, or the edit's length, whichever comes first after the
            time. 0 for a negative time. */
        core::TimePosition getNextTimeOfInterest (core::TimePosition);

        /** The latest clip boundary or mark of any clip track more than 0.1 ms before the time;
            0 when there is none, and for a negative time. */
        core::TimePosition getPreviousTimeOfInterest (core::TimePosition);

        /** The end of the last clip of the edit, worked out again after every change that can
            move it. */
        core::TimeDuration getLength();

        /** Brings the freeze files in line with the tracks' "frozen" settings. */
        void updateFrozenTracks();

        /** Unfreezes every group-frozen track, deleting the freeze files, when no freeze file is
            left, one names an output device that is gone, or no track is group-frozen. */
        void readFrozenTracksFiles();

        //==============================================================================
        /** Told when MIDI from an input device, or meant for a track, reached nothing that plays it. */
        struct WastedMidiMessagesListener
        {
            virtual ~WastedMidiMessagesListener() = default;
            virtual void warnOfWastedMidiMessages (InputDevice*, Track*) = 0;
        };

        /** Listeners add and remove themselves here. */
        juce::ListenerList<WastedMidiMessagesListener> wastedMidiListeners;

        /** Passes both arguments to every listener, in list order. */
        void warnOfWastedMidiMessages (InputDevice*, Track*);

        //==============================================================================
        /** Held by a render of the edit for as long as it runs. When the last one goes and asked
            for it, the transport makes sure the edit has a playback context again. */
        class RenderGuard
        {
        public:
            RenderGuard (Edit&, bool reallocateOnDestruction);
            ~RenderGuard();

            Edit& edit;
            const bool reallocateOnDestruction;

        private:
            JUCE_DECLARE_NON_COPYABLE (RenderGuard)
        };

        /** True while a render of the edit holds a RenderGuard. Any thread. */
        bool isRendering() const noexcept { return activeRenderCount.load() > 0; }

        //==============================================================================
        /** Asks for the playback graph to be rebuilt: sets restartPlaybackPending and starts the
            1 ms rebuild timer unless it runs. The timer does nothing until the edit is fully
            constructed, and never rebuilds an edit whose role has the noPlayback bit. */
        void restartPlayback();

        /** Carries out a pending playback restart now instead of at the timer's tick. */
        void carryOutPendingRestart();

        /** The clip elements of the edit's clip tracks whose "linkID" is the text; the index is
            rebuilt on the first look-up after a clip or a link changed. */
        juce::Array<juce::ValueTree> getClipsInLinkGroup (const juce::String& linkID);

        /** The length of the edit as last worked out; emptied by every change that can move its end. */
        std::optional<core::TimeDuration> cachedLength;

        //==============================================================================
        /** A new item identifier, never handed out before in this edit: the first call starts
            after the largest "id" or "groupID" in the state (at 1001 when there is none). */
        EditItemID createNewItemID();
        EditItemID createNewItemID (const std::vector<EditItemID>& idsToAvoid);

        //==============================================================================
        /** Makes the track object of a track element, of the class its type names, and
            initialises it; null for any other element. The only way tracks are made. */
        juce::ReferenceCountedObjectPtr<Track> createTrack (const juce::ValueTree&);

        /** Makes a track while loading: an element whose "id" another track already carries
            gets a new identifier first, and the new track then checks its name. */
        juce::ReferenceCountedObjectPtr<Track> loadTrack (const juce::ValueTree&);

        /** The top-level tracks. */
        TrackList& getTrackList() const noexcept { return *trackList; }

        /** Calls the function on every track, each followed by the tracks nested in it, until
            it returns false. */
        void forEachTrackRecursive (const std::function<bool (Track&)>&) const;

        /** The same walk, or the top-level tracks only when recursive is false. */
        void forEachTrack (const std::function<bool (Track&)>&, bool recursive) const;

        ArrangerTrack* getArrangerTrack() const;
        MarkerTrack* getMarkerTrack() const;
        TempoTrack* getTempoTrack() const;
        ChordTrack* getChordTrack() const;
        MasterTrack* getMasterTrack() const;

        /** Each adds its global track at the front of the root (undoably) when the edit has none;
            the marker, chord and master tracks otherwise take their standard name again. */
        void ensureArrangerTrack();
        void ensureTempoTrack();
        void ensureMarkerTrack();
        void ensureChordTrack();
        void ensureMasterTrack();

        /** Adds the track element into the parent track of the insert point (the root when it
            names no track), right after the preceding track or first, undoably, and returns its
            track; the UI behaviour hears of the new track and the selection manager, when given,
            adds it to its selection. Null, with nothing changed, once the edit holds the
            maximum number of tracks, or when the element makes no track. */
        juce::ReferenceCountedObjectPtr<Track> insertTrack (TrackInsertPoint, juce::ValueTree trackState, SelectionManager*);

        /** A new audio track with a volume and pan plugin and a level meter; null when refused. */
        juce::ReferenceCountedObjectPtr<AudioTrack> insertNewAudioTrack (TrackInsertPoint, SelectionManager*);

        /** A new folder track with a VCA plugin, or a submix with a volume and pan plugin and a
            level meter; null when refused. */
        juce::ReferenceCountedObjectPtr<FolderTrack> insertNewFolderTrack (TrackInsertPoint, SelectionManager*, bool asSubmix);

        /** Adds audio tracks at the end of the top level until the edit has at least that many
            (folders' contents included), or until the edit refuses another track. */
        void ensureNumberOfAudioTracks (int minimumNumTracks);

        /** Moves the track's element to the insert point, undoably. Refused when the new parent
            is the track itself or lies inside it. */
        void moveTrack (juce::ReferenceCountedObjectPtr<Track>, TrackInsertPoint);

        /** Inserts a copy of the track with new item identifiers at the insert point and returns
            it. The copy's modifier assignments follow the copied modifiers; those to modifiers of
            global tracks or of an enclosing folder stay, any other is removed. Null when refused. */
        juce::ReferenceCountedObjectPtr<Track> copyTrack (juce::ReferenceCountedObjectPtr<Track>, TrackInsertPoint);

        /** Removes the track, undoably, with everything else that refers to it: selections, its
            freeze, its modifiers, ghost entries, input targets and the inputs its own devices
            feed, and open windows of its external plugins. Ignores null and tracks of other edits. */
        void deleteTrack (Track*);

        /** Every track checks its name, the audible flags are brought up to date and the edit's
            selection managers are marked changed. */
        void updateTrackStatuses();

        /** Schedules one updateTrackStatuses() on the message thread, unless loading or pending. */
        void updateTrackStatusesAsync();

        void sanityCheckTrackNames();

        /** Calls the function for every automatable parameter of the edit: the master volume
            plugin's volume and pan, the master plugins', then, when includeTrackParams is set,
            those of every track but the master track, in track order. */
        void visitAllAutomatableParams (bool includeTrackParams, const std::function<void (AutomatableParameter&)>&) const;

        /** The parameters of visitAllAutomatableParams(), track parameters always included (the
            flag is ignored). */
        juce::Array<AutomatableParameter*> getAllAutomatableParams (bool includeTrackParams) const;

        //==============================================================================
        /** The edit's folder inside the engine's temporary folder, "edit_" followed by the file
            name form of the project item identifier (worked out once). With createIfNeeded it is
            created; a failure is only logged. */
        juce::File getTempDirectory (bool createIfNeeded) const;

        /** Makes the file the edit's video: the project item of the edit's project that has the
            file, else a new "video" item for it. The same file as now changes nothing; without a
            project the edit is left with no video. */
        void setVideoFile (const juce::File&, const juce::String& description);

        /** The tags of the "ID3VORBISMETADATA" child; the date defaults to the current year and
            the track number to "1". */
        EditMetadata getEditMetadata();

        //==============================================================================
        /** Every live track object by its identifier: a track enters itself when it is
            constructed and leaves when it is destroyed. */
        std::map<EditItemID, Track*> trackCache;

        /** Every live clip slot by its identifier: a slot enters itself when it is constructed
            and leaves when it is destroyed. */
        std::map<EditItemID, ClipSlot*> clipSlotCache;

        /** Set while the edit's objects are built from its state; cleared (sequentially
            consistent) by the last step of the load. */
        std::atomic<bool> isLoadInProgress { true };

        //==============================================================================
        /** Calls its owner's editFinishedLoading() once, at the first 10 ms tick at which the edit
            is no longer loading. Destroying it earlier cancels the call; the owner may destroy it
            inside editFinishedLoading(). Message thread only. */
        template <typename OwnerType>
        class LoadFinishedCallback : public juce::Timer
        {
        public:
            LoadFinishedCallback (OwnerType& o, Edit& e)
                : owner (o)
                , edit (e)
            {
                startTimer (10);
            }

            ~LoadFinishedCallback() override
            {
                stopTimer();
            }

            void timerCallback() override
            {
                if (edit.isLoading())
                    return;

                stopTimer();
                owner.editFinishedLoading(); // may delete this: nothing of it is touched afterwards
            }

            OwnerType& owner;
            Edit& edit;

        private:
            JUCE_DECLARE_NON_COPYABLE (LoadFinishedCallback)
        };

    private:
        class TreeWatcher;
        class UndoTransactionTimer;
        class EditChangeResetterTimer;
        class PluginChangeTimer;
        class MirroredPluginUpdateTimer;
        class FrozenTrackCallback;
        class GlobalMacros;

        std::atomic<ProjectItemID> editProjectItemID;
        std::unique_ptr<ParameterChangeHandler> parameterChangeHandler;
        std::unique_ptr<ParameterControlMappings> parameterControlMappings;
        std::unique_ptr<RackTypeList> rackTypes;
        std::unique_ptr<PluginList> masterPluginList;
        std::unique_ptr<ARADocumentHolder> araDocumentHolder;
        std::unique_ptr<MirroredPluginUpdateTimer> mirroredPluginUpdateTimer;
        std::unique_ptr<TransportControl> transportControl;
        std::unique_ptr<AutomationRecordManager> automationRecording;
        juce::ReferenceCountedObjectPtr<VolumeAndPanPlugin> masterVolumePlugin;
        std::unique_ptr<MarkerManager> markerManager;
        std::unique_ptr<UndoTransactionTimer> undoTransactionTimer;
        std::unique_ptr<PluginChangeTimer> pluginChangeTimer;
        std::unique_ptr<FrozenTrackCallback> frozenTrackCallback;
        std::unique_ptr<PluginCache> pluginCache;
        std::unique_ptr<TrackCompManager> trackCompManager;
        std::unique_ptr<SceneList> sceneList;
        std::unique_ptr<LaunchQuantisation> launchQuantisation;
        std::unique_ptr<GlobalMacros> globalMacros;
        LoadStatus* loadStatus = nullptr;
        juce::UndoManager undoManager { 30000, 30 };
        mutable juce::String tempDirectoryPath;
        mutable juce::CriticalSection tempDirectoryLock;
        std::atomic<std::uint64_t> nextItemID { 0 };
        juce::CriticalSection nextItemIDLock;
        std::unique_ptr<TreeWatcher> treeWatcher;
        std::unique_ptr<TrackList> trackList;
        std::unique_ptr<EditInputDevices> editInputDevices;
        std::unique_ptr<juce::Array<juce::WeakReference<Selectable>>> changedPlugins;
        std::unique_ptr<EditChangeResetterTimer> editChangeResetterTimer;
        juce::ValueTree automapState;
        std::atomic<int> activeRenderCount { 0 };

        // The modifier clocks, in two lists the processing threads read without locking: a
        // writer (holding modifierTimerLock) fills the list not in use, makes it the current
        // one and waits until no thread still walks the other, so a removed timer is never
        // called once removeModifierTimer returns.
        struct ModifierTimerList
        {
            std::vector<ModifierTimer*> timers;
            std::atomic<int> readers { 0 };
        };

        ModifierTimerList modifierTimers[2];
        std::atomic<int> currentModifierTimerList { 0 };
        juce::CriticalSection modifierTimerLock;

        void replaceModifierTimers (const std::function<bool (std::vector<ModifierTimer*>&)>&);

        // Low-latency monitoring.
        bool lowLatencyMonitoring = false;
        juce::Array<EditItemID> pluginsDisabledForLowLatency;
        double normalLatencyBufferSizeSeconds = 0.0;

        bool changedSinceSaved = false;
        int undoTransactionInhibitors = 0;

        void initialise (const Options&);
        void initialiseMasterVolume (const Options&);
        void advanceLoadProgress();
        void removeDestinationsOfMissingTracks();
        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (Edit)
    };

    //==============================================================================
    /** Deletes edits later, on the message thread. Edits may be handed in from any thread. */
    class EditDeleter : private juce::AsyncUpdater
    {
    public:
        EditDeleter();

        /** Deletes every edit still pending, at once. */
        ~EditDeleter() override;

        /** Takes the edit and deletes it at the next pass of the message loop. Each pass deletes
            the edits handed in last first, and goes on until none is left, so an edit handed in
            while a pass runs is deleted by it too. */
        void deleteEdit (std::unique_ptr<Edit>);

    private:
        juce::CriticalSection lock;
        std::vector<std::unique_ptr<Edit>> editsToDelete;

        void deleteAllPending();
        void handleAsyncUpdate() override;

        JUCE_DECLARE_NON_COPYABLE (EditDeleter)
    };

    //==============================================================================
    /** Every edit alive in an engine. */
    class OpenEditRegistry
    {
    public:
        OpenEditRegistry() = default;

        /** A snapshot of the live edits, in order of registration. */
        juce::Array<Edit*> getEdits() const;

        void add (Edit*);
        void remove (Edit*);

        /** The number of transports of these edits that are playing. */
        std::atomic<int> numTransportsPlaying { 0 };

    private:
        juce::CriticalSection lock;
        juce::Array<Edit*> edits;

        JUCE_DECLARE_NON_COPYABLE (OpenEditRegistry)
    };
} // namespace ostrel::engine
