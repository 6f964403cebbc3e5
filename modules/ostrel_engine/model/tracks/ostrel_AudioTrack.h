#pragma once

#include <map>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/utilities/ostrel_AsyncFunctionUtils.h>

namespace ostrel::engine
{
    class ClipSlotList;
    class TrackOutput;
    class VirtualMidiInputDevice;
    class VolumeAndPanPlugin;
    class WaveInputDevice;

    /** The ordinary track of an edit, the live object of a "TRACK" element.

        It holds clips on its timeline and in clip-launcher slots, owns its plugins and its output
        routing, keeps its mute, solo and solo-isolate switches, and offers its own audio and MIDI
        as input devices to other tracks. For MIDI editing it plays guide notes into its own MIDI
        path and names notes, programs and banks. Message thread only, unless a member says
        otherwise.
    */
    class AudioTrack : public ClipTrack
        , private juce::Timer
    {
    public:
        static constexpr const char* xmlTypeName = "TRACK";

        /** Makes the two input devices on the message thread and waits for them; throws
            std::runtime_error ("Blocking function unable to complete") when it can't. */
        AudioTrack (Edit&, const juce::ValueTree&);
        ~AudioTrack() override;

        //==============================================================================
        /** Told of every live MIDI message given to the track. */
        struct Listener
        {
            virtual ~Listener() = default;

            /** A listener that consumes the message sets wasUsed. */
            virtual void liveMidiInjected (AudioTrack&, const juce::MidiMessage&, bool& wasUsed) = 0;
        };

        void addListener (Listener* l) { listeners.add (l); }
        void removeListener (Listener* l) { listeners.remove (l); }

        //==============================================================================
        bool isAudioTrack() const override { return true; }

        /** The stored name, or "Track" and the audio-track number when there is none. */
        juce::String getName() const override;

        /** The numbered name, followed by the name in brackets unless it starts with "Track ". */
        juce::String getSelectableDescription() override;

        /** False for a VCA plugin, and for a freeze point from elsewhere while the track has one. */
        bool canContainPlugin (Plugin*) const override;

        /** Binds the clips, initialises the track, sizes the clip slots to the edit's scenes
            (unless loading) and routes an empty output to the default audio output. */
        void initialise() override;

        /** Removes a stored name that looks like a default numbered name; gives the input
            devices the display name as their alias. */
        void sanityCheckName() override;

        /** Also searches the clips of the clip slots. */
        Clip* findClipForID (EditItemID) const override;

        //==============================================================================
        /** 1 plus the number of audio tracks met before this one in a depth-first walk. */
        int getAudioTrackNumber() const;

        /** "Track", a space and the audio-track number. */
        juce::String getNameWithNumber() const;

        //==============================================================================
        /** Where the track's signal goes. */
        TrackOutput& getOutput() const noexcept { return *trackOutput; }

        /** The clip-launcher slots, made on first use over the "CLIPSLOTS" child (added undoably
            when missing). */
        ClipSlotList& getClipSlotList();

        WaveInputDevice& getWaveInputDevice() const noexcept { return *waveInputDevice; }
        VirtualMidiInputDevice& getMidiInputDevice() const noexcept { return *midiInputDevice; }

        //==============================================================================
        /** The last volume-and-pan plugin of the list, or null. */
        VolumeAndPanPlugin* getLastVolumePlugin() const;

        //==============================================================================
        bool isMuted (bool includeEnclosing) const override;
        bool isSolo (bool includeIndirect) const override;
        bool isSoloIsolate (bool includeIndirect) const override;
        void setMute (bool) override;
        void setSolo (bool) override;
        void setSoloIsolate (bool) override;
        bool isAudibleWithSolos (bool anyTrackSoloed) const override;

        /** True when muted tracks keep processing, or a plugin of the edit takes its side-chain
            input from this track. */
        bool isSidechainSource() const override;

        /** The audio tracks, then the submix folders, whose output reaches this track. */
        juce::Array<Track*> getInputTracks() const override;

        /** True when some other audio track's output reaches this one. */
        bool isFedByOtherTracks() const;

        /** True when an input of the edit's playback context is armed to record into this track. */
        bool hasArmedLiveInput() const;

        //==============================================================================
        /** How many input devices may feed the track. Refused, with a notice, while an input
            that feeds the track records. */
        void setMaximumInputCount (int);
        int getMaximumInputCount() const { return maxInputs.get(); }

        int getCompGroup() const { return compGroup.get(); }
        void setCompGroup (int groupIndex) { compGroup = groupIndex; }

        bool shouldPlaySlotClips() const noexcept { return playSlotClips.get().get(); }

        //==============================================================================
        /** The audio tracks listed as ghost tracks, in list order. */
        juce::Array<AudioTrack*> getGhostTrackList() const;

        /** Adds the track to or removes it from the ghost tracks. */
        void setGhostTrackShown (AudioTrack* other, bool shouldShow);

        //==============================================================================
        juce::String getMidiNoteName (int note, int midiChannel, bool useSharps) const;
        juce::String getMidiProgramName (int program, int bank) const;
        juce::String getMidiBankName (int bank) const;

        /** The bank-select number stored for the bank in the program set of the device the track
            finally plays to; the bank itself without such a device or set, or outside 0 to 15. */
        int getMidiBankNumber (int bank) const;

        /** Whether that program set numbers its programs from 0. */
        bool isMidiProgramSetZeroBased() const;

        //==============================================================================
        double getMidiViewProportion() const;
        double getMidiViewOffset() const;

        /** Shows the number of octaves that the "midiEditorOctaves" setting asks for, centred. */
        void resetMidiViewRange();

        //==============================================================================
        /** Hands a copy of the message to the listeners; when none consumes it, the edit's
            wasted-MIDI listeners are told. */
        void injectLiveMidi (const juce::MidiMessage&, int sourceID);

        /** Plays a guide note (unless guide notes are off and not forced); a note already held is
            not sent again. With autoStop the held notes end 100 ms later. */
        void playPreviewNote (int note, juce::uint8 midiChannel, juce::uint8 velocity, bool stopOthersFirst, bool force, bool autoStop);

        /** Stops the channel's guide notes, then plays up to 7 notes with the velocities at the
            same indices. */
        void playPreviewChord (const juce::Array<int>& notes, juce::uint8 midiChannel, const juce::Array<int>& velocities);

        /** A note-off on the channel for every held guide note, then none is held. */
        void stopPreviewNotes (juce::uint8 midiChannel);

        //==============================================================================
        /** Whether the track's audio, or the sound of its MIDI, reaches an output device. */
        bool audioReachesOutput() const;
        bool midiReachesOutput() const;

        /** Why the clips of the timeline, or of the slots, may not be heard; empty when they are. */
        juce::String getClipsWarning() const;
        juce::String getClipSlotsWarning() const;

        //==============================================================================
        /** group: "frozen"; individual: "frozenIndividually"; either: one of them. */
        bool isFrozen (FreezeKind) const override;

        /** Switches the individual freeze ("frozenIndividually") or the group freeze ("frozen"),
            without undo. Switching on is refused, with a notice, for a track that outputs to
            another track, and the group freeze also for a track directly inside a submix folder.
            The group freeze doesn't change while the edit loads. Switching the individual freeze
            on renders the track into its freeze file at once; switching it off unfreezes. */
        void setFrozen (bool shouldBeFrozen, FreezeKind) override;

        /** Asks the freeze updater to freeze the track at its next asynchronous update. */
        void requestFreeze();

        /** The index of the first freeze point in the plugin list; -1 when there is none or the
            list is not bound. */
        int indexOfFreezePoint() const;

        /** Where a new freeze point goes, after the "freezePoint" setting: 0 at the start, 1 before
            the first volume-and-pan plugin, 2 after it; -1 (the end) when there is no such plugin. */
        int defaultFreezePointIndex() const;

        /** Moves the freeze point behind the plugin, which must be in this track's list. */
        void insertFreezePointAfter (Plugin*);

        /** Every freeze point of the list, from the last to the first, leaves the list. */
        void removeFreezePoints();

        /** Marks the plugins whose indices lie in the range (end excluded) as "frozen", and
            every other plugin of the list as not. */
        void setPluginsFrozen (juce::Range<int> indices);

        /** The end of the track's clips (0 without clips), raised to the same value of every
            audio track whose output goes straight into this one, recursively. */
        core::TimePosition lengthIncludingInputTracks() const;

        /** The track's freeze file: "trackFreeze_0_", the item identifier and ".freeze", in the
            edit's temporary folder. */
        juce::File getFreezeFile() const;

        /** Marks a change of the individual freeze as the freeze point's own for its lifetime,
            so that unfreezing keeps an automatically placed freeze point. */
        class FreezePointChange
        {
        public:
            explicit FreezePointChange (AudioTrack& t)
                : track (t)
            {
                ++track.freezePointChangeDepth;
            }

            ~FreezePointChange() { --track.freezePointChangeDepth; }

        private:
            AudioTrack& track;

            JUCE_DECLARE_NON_COPYABLE (FreezePointChange)
        };

        //==============================================================================
        /** Sends all-notes-off on every channel after a MIDI clip was muted. */
        class TrackMuter;

        /** Freezes the track when asked and unfreezes a track frozen without freeze point after
            any change of its element. */
        class FreezeUpdater;

    protected:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeParentChanged (juce::ValueTree&) override;

    private:
        juce::CachedValue<AtomicWrapper<bool>> playSlotClips;
        std::unique_ptr<TrackOutput> trackOutput;
        std::unique_ptr<WaveInputDevice> waveInputDevice;
        std::unique_ptr<VirtualMidiInputDevice> midiInputDevice;
        juce::CachedValue<bool> muted, soloed, soloIsolated, frozen, frozenIndividually;
        int freezePointChangeDepth = 0;
        std::unique_ptr<FreezeUpdater> freezeUpdater;
        juce::CachedValue<int> maxInputs, compGroup;
        juce::CachedValue<juce::String> ghostTracks, midiNoteMap;
        std::map<int, juce::String> midiNoteNames;
        juce::Array<int> heldPreviewNotes;
        std::unique_ptr<TrackMuter> trackMuter;
        AsyncFunctionCaller asyncCaller;
        juce::ListenerList<Listener> listeners;
        std::unique_ptr<ClipSlotList> clipSlotList;
        double defaultMidiViewProportion = 0.0, defaultMidiViewOffset = 0.0;

        void updateMidiNoteNames();
        void updateInputDeviceAliases();
        void clipPropertyChanged (const juce::ValueTree& clipState, const juce::Identifier&);
        juce::String getWarning (const juce::Array<Clip*>&) const;
        AudioTrack* getFinalDestinationTrack() const;
        int getProgramSetIndexOfFinalDevice() const;
        void timerCallback() override;
        void freezeIndividually();
        void unfreezeIndividually();
        bool outputsToAnotherTrack() const;

        JUCE_DECLARE_NON_COPYABLE (AudioTrack)
    };
} // namespace ostrel::engine
