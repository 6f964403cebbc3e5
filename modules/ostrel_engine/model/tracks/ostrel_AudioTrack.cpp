#include "ostrel_AudioTrack.h"

#include <optional>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>

#include <ostrel_engine/midi/ostrel_MidiProgramManager.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/clips/ostrel_ClipSlot.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_SceneList.h>
#include <ostrel_engine/model/export/ostrel_Renderer.h>
#include <ostrel_engine/model/tracks/ostrel_FolderTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/playback/devices/ostrel_EditInputDevices.h>
#include <ostrel_engine/playback/devices/ostrel_InputDeviceInstance.h>
#include <ostrel_engine/playback/devices/ostrel_MidiOutputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_VirtualMidiInputDevice.h>
#include <ostrel_engine/playback/devices/ostrel_WaveInputDevice.h>
#include <ostrel_engine/playback/ostrel_DeviceManager.h>
#include <ostrel_engine/playback/ostrel_EditPlaybackContext.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/internal/ostrel_FreezePointPlugin.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeAllEventListener.h>

namespace ostrel::engine
{
    namespace
    {
        namespace IDs
        {
            const juce::Identifier mute ("mute"), solo ("solo"), soloIsolate ("soloIsolate"), frozen ("frozen"),
                frozenIndividually ("frozenIndividually"), maxInputs ("maxInputs"), compGroup ("compGroup"),
                ghostTracks ("ghostTracks"), midiNoteMap ("midiNoteMap"), playSlotClips ("playSlotClips"),
                midiVProp ("midiVProp"), midiVOffset ("midiVOffset"), name ("name"), start ("start"), length ("length"),
                processMidiWhenMuted ("processMidiWhenMuted"), CLIPSLOTS ("CLIPSLOTS"), MIDICLIP ("MIDICLIP"),
                SCENES ("SCENES");
        } // namespace IDs

        /** The function of the asynchronous caller that updates the automatic crossfades. */
        constexpr int updateCrossfadesFunction = 1;

        constexpr int maxPreviewChordNotes = 7;
        constexpr int previewAutoStopMs = 100;

        /** 0 acts as channel 1, anything above 16 as channel 16. */
        int toMidiChannel (int channel)
        {
            return juce::jlimit (1, 16, channel);
        }

        bool isTrackNamePrefix (const juce::String& name)
        {
            return name.startsWithIgnoreCase (TRANS ("Track") + " ");
        }

        /** The destination chain of a track, without the track itself, stopping before any track
            met twice. */
        juce::Array<AudioTrack*> getDestinationChain (const AudioTrack& track)
        {
            juce::Array<AudioTrack*> chain;

            for (auto* dest = track.getOutput().getDestinationTrack(); dest != nullptr && dest != &track && ! chain.contains (dest);
                 dest = dest->getOutput().getDestinationTrack())
                chain.add (dest);

            return chain;
        }

        /** The output of a submix folder: that of the first audio track inside it. */
        TrackOutput* getSubmixOutput (const FolderTrack& folder)
        {
            if (! folder.isSubmixFolder())
                return nullptr;

            auto audioTracks = folder.getAllAudioSubTracks (true);
            return audioTracks.isEmpty() ? nullptr : &audioTracks.getFirst()->getOutput();
        }

        /** The end of the track's clips, raised to that of every track whose output goes
            straight into it, recursively; each track is counted once. */
        core::TimePosition getEndIncludingInputs (const AudioTrack& track, juce::Array<const AudioTrack*>& visited)
        {
            visited.add (&track);
            core::TimePosition end;

            for (auto* c : track.getClips())
                end = std::max (end, c->getPosition().getEnd());

            for (auto* other : getTracksOfType<AudioTrack> (track.edit, true))
                if (! visited.contains (other) && other->getOutput().getDestinationTrack() == &track)
                    end = std::max (end, getEndIncludingInputs (*other, visited));

            return end;
        }
    } // namespace

    //==============================================================================
    class AudioTrack::TrackMuter : public juce::AsyncUpdater
    {
    public:
        explicit TrackMuter (AudioTrack& t)
            : track (t)
        {
        }

        ~TrackMuter() override { cancelPendingUpdate(); }

        void handleAsyncUpdate() override
        {
            for (int channel = 1; channel <= 16; ++channel)
                track.injectLiveMidi (juce::MidiMessage::controllerEvent (channel, 123, 0), 0);

            track.trackMuter.reset(); // deletes this: nothing of it is touched afterwards
        }

        AudioTrack& track;

    private:
        JUCE_DECLARE_NON_COPYABLE (TrackMuter)
    };

    //==============================================================================
    class AudioTrack::FreezeUpdater : public ValueTreeAllEventListener
        , public juce::AsyncUpdater
    {
    public:
        /** Listens to the track's element at once, or once the edit has finished loading. */
        explicit FreezeUpdater (AudioTrack& t)
            : track (t)
            , state (t.state)
        {
            if (track.edit.isLoading())
                loadCallback = std::make_unique<Edit::LoadFinishedCallback<FreezeUpdater>> (*this, track.edit);
            else
                state.addListener (this);
        }

        ~FreezeUpdater() override
        {
            state.removeListener (this);
            cancelPendingUpdate();
        }

        void editFinishedLoading() { state.addListener (this); }

        void requestFreeze()
        {
            freezeRequested = true;
            triggerAsyncUpdate();
        }

        void valueTreeChanged() override
        {
            unfreezeCheckRequested = true;
            triggerAsyncUpdate();
        }

        void handleAsyncUpdate() override
        {
            if (std::exchange (freezeRequested, false))
                if (! track.isFrozen (FreezeKind::group))
                    track.setFrozen (true, FreezeKind::individual);

            if (std::exchange (unfreezeCheckRequested, false))
                if (track.isFrozen (FreezeKind::individual) && ! track.hasFreezePointPlugin())
                    track.setFrozen (false, FreezeKind::individual);
        }

        AudioTrack& track;
        juce::ValueTree state;
        std::unique_ptr<Edit::LoadFinishedCallback<FreezeUpdater>> loadCallback;
        bool freezeRequested = false, unfreezeCheckRequested = false;

    private:
        JUCE_DECLARE_NON_COPYABLE (FreezeUpdater)
    };

    //==============================================================================
    AudioTrack::AudioTrack (Edit& e, const juce::ValueTree& v)
        : ClipTrack (e, v, true)
    {
        CRASH_TRACER;

        playSlotClips.referTo (state, IDs::playSlotClips, nullptr, false);
        muted.referTo (state, IDs::mute, nullptr, false);
        soloed.referTo (state, IDs::solo, nullptr, false);
        soloIsolated.referTo (state, IDs::soloIsolate, nullptr, false);
        frozen.referTo (state, IDs::frozen, nullptr, false);
        frozenIndividually.referTo (state, IDs::frozenIndividually, nullptr, false);
        maxInputs.referTo (state, IDs::maxInputs, nullptr, 1);
        compGroup.referTo (state, IDs::compGroup, &edit.getUndoManager(), -1);
        ghostTracks.referTo (state, IDs::ghostTracks, nullptr);
        midiNoteMap.referTo (state, IDs::midiNoteMap, nullptr);

        updateMidiNoteNames();

        // The devices are made on the message thread, even for a track built on a loader thread.
        runOnMessageThreadAndWait ([this]
                                   {
                                       const auto idText = itemID.toString();

                                       WaveDeviceDescription description;
                                       description.name = idText;
                                       description.channels = { { 0, juce::AudioChannelSet::left }, { 1, juce::AudioChannelSet::right } };
                                       description.enabled = true;

                                       waveInputDevice = std::make_unique<WaveInputDevice> (edit.engine, TRANS ("Track Wave Input"), description, InputDevice::trackWaveDevice);
                                       midiInputDevice = std::make_unique<VirtualMidiInputDevice> (edit.engine, idText, InputDevice::trackMidiDevice, "KxvMIDI_" + idText, false);

                                       auto& inputs = edit.getEditInputDevices();
                                       waveInputDevice->setEnabled (inputs.isInputDeviceAssigned (*waveInputDevice));
                                       midiInputDevice->setEnabled (inputs.isInputDeviceAssigned (*midiInputDevice)); });

        trackOutput = std::make_unique<TrackOutput> (*this);

        const double storedOffset = state.getProperty (IDs::midiVOffset, defaultMidiViewOffset);
        const double storedProportion = state.getProperty (IDs::midiVProp, defaultMidiViewProportion);

        if (storedOffset < 0.0 || storedOffset > 0.99 || storedProportion < 0.1 || storedProportion > 1.0)
            resetMidiViewRange();

        freezeUpdater = std::make_unique<FreezeUpdater> (*this);
    }

    AudioTrack::~AudioTrack()
    {
        freezeUpdater.reset();

        if (waveInputDevice->isEnabled() || midiInputDevice->isEnabled())
        {
            edit.getTransport().freePlaybackContext();

            for (auto* t : getTracksOfType<AudioTrack> (edit, true))
            {
                edit.getEditInputDevices().clearInputsOfDevice (*t, *waveInputDevice, &edit.getUndoManager());
                edit.getEditInputDevices().clearInputsOfDevice (*t, *midiInputDevice, &edit.getUndoManager());
            }
        }

        notifyListenersOfDeletion();
        stopTimer();

        clipSlotList.reset();
        trackMuter.reset();
    }

    //==============================================================================
    juce::String AudioTrack::getName() const
    {
        auto stored = Track::getName();
        return stored.isNotEmpty() ? stored : getNameWithNumber();
    }

    juce::String AudioTrack::getNameWithNumber() const
    {
        return TRANS ("Track") + " " + juce::String (getAudioTrackNumber());
    }

    int AudioTrack::getAudioTrackNumber() const
    {
        int number = 1;

        edit.forEachTrackRecursive ([&] (Track& t)
                                    {
                                        if (&t == this)
                                            return false;

                                        if (t.isAudioTrack())
                                            ++number;

                                        return true; });

        return number;
    }

    juce::String AudioTrack::getSelectableDescription()
    {
        auto description = getNameWithNumber();
        auto name = getName();

        if (! isTrackNamePrefix (name))
            description << " (" << name << ")";

        return description;
    }

    bool AudioTrack::canContainPlugin (Plugin* p) const
    {
        if (p == nullptr)
            return false;

        const auto type = p->getPluginType();

        if (type == "vca")
            return false;

        if (type == "freezePoint" && ! containsPlugin (p) && hasFreezePointPlugin())
            return false;

        return true;
    }

    void AudioTrack::initialise()
    {
        CRASH_TRACER;

        ClipTrack::initialise();

        // A freeze file that went while the edit was closed leaves nothing to play.
        if (frozenIndividually.get() && ! getFreezeFile().existsAsFile())
            setFrozen (false, FreezeKind::individual);

        // A track that an undo or redo brings back comes with the slots and the output it had;
        // nothing may be added to the undo history meanwhile.
        if (edit.getUndoManager().isPerformingUndoRedo())
            return;

        // An edit that has never had scenes has none: its scene list isn't made just to say so.
        if (! edit.isLoading())
            getClipSlotList().ensureNumberOfSlots (edit.state.getChildWithName (IDs::SCENES).isValid() ? edit.getSceneList().getNumScenes() : 0);

        if (trackOutput->getOutputName().isEmpty() && trackOutput->getDestinationTrack() == nullptr)
            trackOutput->setOutputToDefaultDevice (false);
    }

    void AudioTrack::sanityCheckName()
    {
        const auto stored = Track::getName();

        if ((stored.startsWithIgnoreCase ("Track ") || isTrackNamePrefix (stored)) && stored.substring (6).trim().containsOnly ("0123456789"))
        {
            state.removeProperty (IDs::name, &edit.getUndoManager());
            changed();
        }

        updateInputDeviceAliases();
    }

    void AudioTrack::updateInputDeviceAliases()
    {
        const auto displayName = getName();
        waveInputDevice->setAlias (displayName);
        midiInputDevice->setAlias (displayName);
    }

    Clip* AudioTrack::findClipForID (EditItemID id) const
    {
        if (auto* c = ClipTrack::findClipForID (id))
            return c;

        if (clipSlotList != nullptr)
            for (auto* slot : clipSlotList->getClipSlots())
                for (auto* c : slot->getClips())
                    if (c->itemID == id)
                        return c;

        return nullptr;
    }

    //==============================================================================
    ClipSlotList& AudioTrack::getClipSlotList()
    {
        if (clipSlotList == nullptr)
        {
            auto& um = edit.getUndoManager();
            auto slotsState = state.getOrCreateChildWithName (IDs::CLIPSLOTS, um.isPerformingUndoRedo() ? nullptr : &um);
            clipSlotList = std::make_unique<ClipSlotList> (slotsState, *this);
        }

        return *clipSlotList;
    }

    VolumeAndPanPlugin* AudioTrack::getLastVolumePlugin() const
    {
        const auto plugins = pluginList.getPlugins();

        for (int i = plugins.size(); --i >= 0;)
            if (auto* p = dynamic_cast<VolumeAndPanPlugin*> (plugins.getUnchecked (i).get()))
                return p;

        return nullptr;
    }

    //==============================================================================
    bool AudioTrack::isMuted (bool includeEnclosing) const
    {
        if (muted.get())
            return true;

        if (! includeEnclosing)
            return false;

        if (auto* folder = getParentFolderTrack())
            return folder->isMuted (true);

        if (auto* dest = trackOutput->getDestinationTrack())
            return dest->isMuted (true);

        return false;
    }

    bool AudioTrack::isSolo (bool includeIndirect) const
    {
        if (soloed.get())
            return true;

        if (! includeIndirect)
            return false;

        for (auto* folder = getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
            if (folder->isSolo (false))
                return true;

        if (isPartOfSubmix())
            return false;

        if (auto* dest = trackOutput->getDestinationTrack())
            return dest->isSolo (true);

        return false;
    }

    bool AudioTrack::isSoloIsolate (bool includeIndirect) const
    {
        if (soloIsolated.get())
            return true;

        if (! includeIndirect)
            return false;

        for (auto* folder = getParentFolderTrack(); folder != nullptr; folder = folder->getParentFolderTrack())
            if (folder->isSoloIsolate (false))
                return true;

        if (isPartOfSubmix())
            return false;

        if (auto* dest = trackOutput->getDestinationTrack())
            return dest->isSoloIsolate (true);

        return false;
    }

    void AudioTrack::setMute (bool shouldMute) { muted = shouldMute; }
    void AudioTrack::setSolo (bool shouldSolo) { soloed = shouldSolo; }
    void AudioTrack::setSoloIsolate (bool shouldIsolate) { soloIsolated = shouldIsolate; }

    bool AudioTrack::isAudibleWithSolos (bool anyTrackSoloed) const
    {
        if (anyTrackSoloed)
        {
            for (auto* input : getInputTracks())
                if (input->isSolo (true))
                    return true;

            if (! isSolo (true) && ! isSoloIsolate (true))
                return false;
        }

        return ! isMuted (true);
    }

    bool AudioTrack::isSidechainSource() const
    {
        if (edit.engine.getEngineBehaviour().trackQueryOverride())
            return true;

        for (auto* p : edit.getPluginCache().getPlugins())
            if (p->sidechainSourceID.get() == itemID)
                return true;

        return false;
    }

    juce::Array<Track*> AudioTrack::getInputTracks() const
    {
        juce::Array<Track*> inputs;

        for (auto* t : getTracksOfType<AudioTrack> (edit, true))
            if (t != this && ! t->isPartOfSubmix() && t->getOutput().feedsInto (this))
                inputs.add (t);

        for (auto* folder : getTracksOfType<FolderTrack> (edit, true))
        {
            if (folder->isPartOfSubmix())
                continue;

            if (auto* output = getSubmixOutput (*folder))
                if (auto* dest = output->getDestinationTrack(); dest == this || (dest != nullptr && dest->getOutput().feedsInto (this)))
                    inputs.add (folder);
        }

        return inputs;
    }

    bool AudioTrack::isFedByOtherTracks() const
    {
        for (auto* t : getTracksOfType<AudioTrack> (edit, true))
            if (t != this && t->getOutput().feedsInto (this))
                return true;

        return false;
    }

    bool AudioTrack::hasArmedLiveInput() const
    {
        if (auto* context = edit.getTransport().getCurrentPlaybackContext())
            for (auto* instance : context->getAllInputs())
                if (instance->isRecordingEnabled (itemID))
                    return true;

        return false;
    }

    //==============================================================================
    void AudioTrack::setMaximumInputCount (int newMaximum)
    {
        for (auto* instance : edit.getEditInputDevices().getDevicesForTargetTrack (*this))
        {
            if (instance->isRecording())
            {
                edit.engine.getUIBehaviour().showInfoMessage (TRANS ("Can't change tracks whilst recording is active"));
                return;
            }
        }

        maxInputs = newMaximum;
    }

    //==============================================================================
    juce::Array<AudioTrack*> AudioTrack::getGhostTrackList() const
    {
        juce::Array<AudioTrack*> result;

        if (ghostTracks.get().isEmpty())
            return result;

        for (auto id : EditItemID::parseStringList (ghostTracks.get()))
            if (auto* t = dynamic_cast<AudioTrack*> (findTrackForID (edit, id)))
                result.add (t);

        return result;
    }

    void AudioTrack::setGhostTrackShown (AudioTrack* other, bool shouldShow)
    {
        if (other == nullptr)
            return;

        auto ids = ghostTracks.get().isEmpty() ? juce::Array<EditItemID>() : EditItemID::parseStringList (ghostTracks.get());

        if (ids.contains (other->itemID) == shouldShow)
            return;

        if (shouldShow)
            ids.add (other->itemID);
        else
            ids.removeAllInstancesOf (other->itemID);

        ghostTracks = EditItemID::listToString (ids);
    }

    //==============================================================================
    void AudioTrack::updateMidiNoteNames()
    {
        midiNoteNames.clear();

        for (auto& line : juce::StringArray::fromLines (midiNoteMap.get()))
        {
            if (line.startsWith ("//"))
                continue;

            const auto digits = line.initialSectionContainingOnly ("0123456789");

            if (digits.isEmpty())
                continue;

            midiNoteNames[digits.getIntValue()] = line.substring (digits.length()).trim();
        }
    }

    juce::String AudioTrack::getMidiNoteName (int note, int midiChannel, bool useSharps) const
    {
        if (! midiNoteNames.empty())
        {
            auto found = midiNoteNames.find (note);
            return found != midiNoteNames.end() ? found->second : juce::String();
        }

        juce::String name;

        for (auto* p : pluginList.getPlugins())
            if (p->getMidiNoteName (note, midiChannel, name))
                return name;

        if (auto* dest = trackOutput->getDestinationTrack())
            return dest->getMidiNoteName (note, midiChannel, useSharps);

        for (auto* p : edit.getMasterPluginList().getPlugins())
            if (p->getMidiNoteName (note, midiChannel, name))
                return name;

        if (midiChannel == 10)
        {
            if (note >= 35 && note <= 81)
                return TRANS (juce::MidiMessage::getRhythmInstrumentName (note));

            return {};
        }

        return juce::MidiMessage::getMidiNoteName (note, useSharps, true, edit.engine.getEngineBehaviour().getMiddleCOctave());
    }

    juce::String AudioTrack::getMidiProgramName (int program, int bank) const
    {
        juce::String name;

        for (auto* p : pluginList.getPlugins())
            if (p->getMidiProgramName (program, bank, name))
                return name;

        if (auto* dest = trackOutput->getDestinationTrack())
            return dest->getMidiProgramName (program, bank);

        for (auto* p : edit.getMasterPluginList().getPlugins())
            if (p->getMidiProgramName (program, bank, name))
                return name;

        if (auto* device = dynamic_cast<MidiOutputDevice*> (trackOutput->getOutputDevice (false)))
            return edit.engine.getMidiProgramManager().getProgramName (device->getProgramNameSetIndex(), bank, program);

        if (juce::isPositiveAndBelow (program, 128))
            return TRANS (juce::MidiMessage::getGMInstrumentName (program));

        return {};
    }

    juce::String AudioTrack::getMidiBankName (int bank) const
    {
        juce::String name;

        for (auto* p : pluginList.getPlugins())
            if (p->getMidiBankName (bank, name))
                return name;

        if (auto* dest = trackOutput->getDestinationTrack())
            return dest->getMidiBankName (bank);

        for (auto* p : edit.getMasterPluginList().getPlugins())
            if (p->getMidiBankName (bank, name))
                return name;

        auto& programs = edit.engine.getMidiProgramManager();

        if (auto* device = dynamic_cast<MidiOutputDevice*> (trackOutput->getOutputDevice (false)))
            return programs.getBankName (device->getProgramNameSetIndex(), bank);

        return programs.getBankName (0, bank);
    }

    AudioTrack* AudioTrack::getFinalDestinationTrack() const
    {
        auto chain = getDestinationChain (*this);
        return chain.isEmpty() ? const_cast<AudioTrack*> (this) : chain.getLast();
    }

    int AudioTrack::getProgramSetIndexOfFinalDevice() const
    {
        auto* device = dynamic_cast<MidiOutputDevice*> (getFinalDestinationTrack()->getOutput().getOutputDevice (false));
        return device != nullptr ? device->getProgramNameSetIndex() : 0;
    }

    int AudioTrack::getMidiBankNumber (int bank) const
    {
        const auto setIndex = getProgramSetIndexOfFinalDevice();

        if (setIndex > 0 && juce::isPositiveAndBelow (bank, 16))
            if (auto* set = edit.engine.getMidiProgramManager().getProgramSets()[setIndex - 1])
                return set->banks[(size_t) bank].id;

        return bank;
    }

    bool AudioTrack::isMidiProgramSetZeroBased() const
    {
        return edit.engine.getMidiProgramManager().isZeroBased (getProgramSetIndexOfFinalDevice());
    }

    //==============================================================================
    double AudioTrack::getMidiViewProportion() const
    {
        return state.getProperty (IDs::midiVProp, defaultMidiViewProportion);
    }

    double AudioTrack::getMidiViewOffset() const
    {
        return state.getProperty (IDs::midiVOffset, defaultMidiViewOffset);
    }

    void AudioTrack::resetMidiViewRange()
    {
        auto numNotes = 12 * static_cast<int> (edit.engine.getPropertyStorage().getProperty (SettingID::midiEditorOctaves, 3));

        if (numNotes <= 0)
            numNotes = 1;
        else if ((numNotes >= 125 && numNotes <= 127) || numNotes > 128)
            numNotes = 128;

        defaultMidiViewProportion = numNotes / 128.0;
        defaultMidiViewOffset = (1.0 - numNotes / 128.0) * 0.5;

        state.removeProperty (IDs::midiVOffset, nullptr);
        state.removeProperty (IDs::midiVProp, nullptr);
    }

    //==============================================================================
    void AudioTrack::injectLiveMidi (const juce::MidiMessage& message, int /*sourceID*/)
    {
        const juce::MidiMessage copy (message);
        bool wasUsed = false;

        listeners.call ([&] (Listener& l)
                        { l.liveMidiInjected (*this, copy, wasUsed); });

        if (! wasUsed)
            edit.warnOfWastedMidiMessages (nullptr, this);
    }

    void AudioTrack::playPreviewNote (int note, juce::uint8 midiChannel, juce::uint8 velocity, bool stopOthersFirst, bool force, bool autoStop)
    {
        if (stopOthersFirst)
            stopPreviewNotes (midiChannel);

        if (note < 0)
            return;

        if (! force && ! edit.engine.getEngineBehaviour().shouldPlayMidiGuideNotes())
            return;

        note = std::min (note, 127);

        if (! heldPreviewNotes.contains (note))
        {
            heldPreviewNotes.add (note);
            injectLiveMidi (juce::MidiMessage::noteOn (toMidiChannel (midiChannel), note, (juce::uint8) std::min<int> (velocity, 127)), 0);
        }

        if (autoStop)
            startTimer (previewAutoStopMs);
    }

    void AudioTrack::playPreviewChord (const juce::Array<int>& notes, juce::uint8 midiChannel, const juce::Array<int>& velocities)
    {
        stopPreviewNotes (midiChannel);

        if (notes.size() > maxPreviewChordNotes || ! edit.engine.getEngineBehaviour().shouldPlayMidiGuideNotes())
            return;

        for (int i = 0; i < notes.size(); ++i)
        {
            const auto note = juce::jlimit (0, 127, notes.getUnchecked (i));

            if (heldPreviewNotes.contains (note))
                continue;

            heldPreviewNotes.add (note);
            const auto velocity = std::min (velocities[i] & 0xff, 127);
            injectLiveMidi (juce::MidiMessage::noteOn (toMidiChannel (midiChannel), note, (juce::uint8) velocity), 0);
        }
    }

    void AudioTrack::stopPreviewNotes (juce::uint8 midiChannel)
    {
        const auto notes = heldPreviewNotes;
        heldPreviewNotes.clear();

        for (auto note : notes)
            injectLiveMidi (juce::MidiMessage::noteOff (toMidiChannel (midiChannel), note, (juce::uint8) 0), 0);
    }

    void AudioTrack::timerCallback()
    {
        stopTimer();

        for (int channel = 1; channel <= 16; ++channel)
            stopPreviewNotes ((juce::uint8) channel);
    }

    //==============================================================================
    bool AudioTrack::audioReachesOutput() const
    {
        if (! trackOutput->canPlayAudio())
            return false;

        for (auto* p : pluginList.getPlugins())
            if (! p->takesAudioInput())
                return false;

        return true;
    }

    bool AudioTrack::midiReachesOutput() const
    {
        auto* device = trackOutput->getOutputDevice (false);

        if (device != nullptr && device->isMidi())
            return true;

        auto* dest = trackOutput->getDestinationTrack();

        if (dest != nullptr && dest->midiReachesOutput())
            return true;

        bool pluginTakesMidi = false;

        for (auto* p : pluginList.getPlugins())
            pluginTakesMidi = pluginTakesMidi || p->takesMidiInput();

        if (! pluginTakesMidi && isPartOfSubmix())
            for (auto* folder = getParentFolderTrack(); folder != nullptr && ! pluginTakesMidi; folder = folder->getParentFolderTrack())
                for (auto* p : folder->getAllPlugins())
                    pluginTakesMidi = pluginTakesMidi || p->takesMidiInput();

        if (pluginTakesMidi)
            return (device != nullptr && ! device->isMidi()) || (dest != nullptr && dest->audioReachesOutput());

        return false;
    }

    juce::String AudioTrack::getWarning (const juce::Array<Clip*>& clips) const
    {
        bool hasMidi = false, hasWave = false;

        for (auto* c : clips)
        {
            hasMidi = hasMidi || c->type == TrackItem::Type::midi || c->type == TrackItem::Type::step;
            hasWave = hasWave || c->type == TrackItem::Type::wave;
        }

        const auto destinationHint = "\n\n" + TRANS ("To change a track's destination, select the track and use its destination list.");

        if (hasMidi && ! midiReachesOutput())
            return TRANS ("This track contains MIDI-generating clips which may be inaudible as it doesn't output to a MIDI device or a plugin synthesiser.") + destinationHint;

        if (hasWave && ! audioReachesOutput())
        {
            auto* device = trackOutput->getOutputDevice (false);
            auto* dest = trackOutput->getDestinationTrack();

            if ((device != nullptr && ! device->isMidi()) || (dest != nullptr && dest->audioReachesOutput()))
                return TRANS ("This track contains wave clips which may be inaudible as the audio will be blocked by some of the track's plugins.");

            return TRANS ("This track contains wave clips which may be inaudible as it doesn't output to an audio device.") + destinationHint;
        }

        return {};
    }

    juce::String AudioTrack::getClipsWarning() const
    {
        return getWarning (getClips());
    }

    juce::String AudioTrack::getClipSlotsWarning() const
    {
        if (clipSlotList == nullptr)
            return {};

        juce::Array<Clip*> firstClips;

        for (auto* slot : clipSlotList->getClipSlots())
            if (auto* c = slot->getClips().getFirst())
                firstClips.add (c);

        return getWarning (firstClips);
    }

    //==============================================================================
    bool AudioTrack::isFrozen (FreezeKind kind) const
    {
        switch (kind)
        {
            case FreezeKind::group:
                return frozen.get();
            case FreezeKind::individual:
                return frozenIndividually.get();
            case FreezeKind::either:
                return frozen.get() || frozenIndividually.get();
        }

        return false;
    }

    bool AudioTrack::outputsToAnotherTrack() const
    {
        return trackOutput->getDestinationTrack() != nullptr;
    }

    void AudioTrack::setFrozen (bool shouldBeFrozen, FreezeKind kind)
    {
        const auto refuse = [this]
        {
            edit.engine.getUIBehaviour().showInfoMessage (TRANS ("Tracks which output to another track can't themselves be frozen; instead, you should freeze the track they input into."));
        };

        if (kind == FreezeKind::individual)
        {
            if (frozenIndividually.get() == shouldBeFrozen)
                return;

            if (shouldBeFrozen && outputsToAnotherTrack())
            {
                refuse();
                return;
            }

            frozenIndividually = shouldBeFrozen;
            return;
        }

        if (frozen.get() == shouldBeFrozen || edit.isLoading())
            return;

        if (shouldBeFrozen)
        {
            auto* folder = getParentFolderTrack();

            if (outputsToAnotherTrack() || (folder != nullptr && folder->isSubmixFolder()))
            {
                refuse();
                return;
            }
        }

        frozen = shouldBeFrozen;
    }

    void AudioTrack::requestFreeze()
    {
        if (freezeUpdater != nullptr)
            freezeUpdater->requestFreeze();
    }

    int AudioTrack::indexOfFreezePoint() const
    {
        const auto plugins = pluginList.getPlugins();

        for (int i = 0; i < plugins.size(); ++i)
            if (dynamic_cast<FreezePointPlugin*> (plugins.getUnchecked (i).get()) != nullptr)
                return i;

        return -1;
    }

    int AudioTrack::defaultFreezePointIndex() const
    {
        const int setting = edit.engine.getPropertyStorage().getProperty (SettingID::freezePoint, 1);

        if (setting == 0)
            return 0;

        if (setting == 1 || setting == 2)
        {
            const auto plugins = pluginList.getPlugins();

            for (int i = 0; i < plugins.size(); ++i)
                if (dynamic_cast<VolumeAndPanPlugin*> (plugins.getUnchecked (i).get()) != nullptr)
                    return setting == 1 ? i : i + 1;
        }

        return -1;
    }

    void AudioTrack::insertFreezePointAfter (Plugin* p)
    {
        if (p == nullptr || pluginList.indexOf (p) < 0)
            return;

        removeFreezePoints();
        pluginList.insertPlugin (FreezePointPlugin::create(), pluginList.indexOf (p) + 1);
        edit.carryOutPendingRestart();
    }

    void AudioTrack::removeFreezePoints()
    {
        const auto plugins = pluginList.getPlugins();

        for (int i = plugins.size(); --i >= 0;)
            if (dynamic_cast<FreezePointPlugin*> (plugins.getUnchecked (i).get()) != nullptr)
                plugins.getUnchecked (i)->removeFromParent();
    }

    void AudioTrack::setPluginsFrozen (juce::Range<int> indices)
    {
        const auto plugins = pluginList.getPlugins();

        for (int i = 0; i < plugins.size(); ++i)
        {
            auto p = plugins.getUnchecked (i);
            p->state.setProperty (IDs::frozen, indices.contains (i), p->getUndoManager());
        }
    }

    core::TimePosition AudioTrack::lengthIncludingInputTracks() const
    {
        juce::Array<const AudioTrack*> visited;
        return getEndIncludingInputs (*this, visited);
    }

    juce::File AudioTrack::getFreezeFile() const
    {
        return TemporaryFileManager::getFreezeFile (edit, itemID.getRawID());
    }

    void AudioTrack::freezeIndividually()
    {
        CRASH_TRACER;

        if (! hasFreezePointPlugin())
        {
            if (auto point = pluginList.insertPlugin (FreezePointPlugin::create(), defaultFreezePointIndex()))
                if (auto* freezePoint = dynamic_cast<FreezePointPlugin*> (point.get()))
                    freezePoint->updateFreezePosition();

            // Placing the point asks for a freeze, which is this one: dropping that request keeps
            // a render that leaves no file from starting itself again and again.
            if (freezeUpdater != nullptr)
                freezeUpdater->freezeRequested = false;

            edit.carryOutPendingRestart();
        }

        // Everything from the freeze point on keeps running live, so it stays out of the file.
        const ScopedPluginDisabler laterPlugins (*this, std::max (0, indexOfFreezePoint()), pluginList.getPlugins().size());

        // The track is rendered as if heard on its own, muted or not.
        struct MuteRestorer
        {
            explicit MuteRestorer (AudioTrack& t)
                : track (t)
                , wasMuted (t.isMuted (false))
            {
                track.setMute (false);
            }

            ~MuteRestorer() { restore(); }

            void restore()
            {
                if (std::exchange (pending, false))
                    track.setMute (wasMuted);
            }

            AudioTrack& track;
            const bool wasMuted;
            bool pending = true;
        };

        MuteRestorer mute (*this);
        const ScopedSoloSuspender solos (edit);

        Renderer::Parameters params (edit);
        params.tracksToRender.setBit (getIndexInEditTrackList());
        params.destinationFile = getFreezeFile();
        params.destinationFile.deleteFile();
        params.audioFormat = edit.engine.getAudioFileFormatManager().getFloatFormat();
        params.blockSize = 256;
        params.sampleRate = 44100.0;

        if (auto* device = edit.engine.getDeviceManager().deviceManager.getCurrentAudioDevice())
        {
            params.blockSize = device->getCurrentBufferSizeSamples();
            params.sampleRate = device->getCurrentSampleRate();
        }

        params.timeRange = core::TimeRange::between ({}, lengthIncludingInputTracks());

        juce::Array<EditItemID> tailTracks { itemID };

        for (auto* input : getInputTracks())
            tailTracks.addIfNotAlreadyThere (input->itemID);

        params.tailAllowance = getTrackEndAllowance (edit, tailTracks).inSeconds();

        {
            auto& transport = edit.getTransport();
            const Edit::RenderGuard renderGuard (edit, transport.getCurrentPlaybackContext() != nullptr);
            transport.freePlaybackContext();

            const auto description = TRANS ("Creating track freeze for \"XDVX\"").replace ("XDVX", getName()) + "...";
            const auto projectID = edit.getProjectItemID().getProjectID();

            if (projectID != 0 && edit.engine.getProjectManager().getProject (projectID) != nullptr)
                Renderer::renderToProjectItem (description, params, static_cast<int> (ProjectItem::Category::frozen));
            else
                Renderer::renderToFile (description, params);

            setPluginsFrozen ({ 0, std::max (0, indexOfFreezePoint()) });
            mute.restore();

            if (params.destinationFile != juce::File() && params.destinationFile.existsAsFile())
            {
                changed();
            }
            else
            {
                edit.engine.getUIBehaviour().showInfoMessage (TRANS ("Nothing to freeze"));
                setFrozen (false, FreezeKind::individual);
            }
        }
    }

    void AudioTrack::unfreezeIndividually()
    {
        CRASH_TRACER;

        // Where an automatically placed freeze point stands, for each setting.
        const int setting = edit.engine.getPropertyStorage().getProperty (SettingID::freezePoint, 0);
        auto automaticIndex = defaultFreezePointIndex();

        if (setting != 2)
            automaticIndex = std::max (0, automaticIndex - 1);

        if (automaticIndex >= 0 && indexOfFreezePoint() == automaticIndex && freezePointChangeDepth == 0)
            if (auto point = pluginList.getPlugins()[automaticIndex])
                point->removeFromParent();

        setPluginsFrozen ({});
        changed();
    }

    //==============================================================================
    void AudioTrack::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& property)
    {
        if (v == state)
        {
            if (property == IDs::maxInputs)
            {
                maxInputs.forceUpdateOfCachedValue();
                edit.getEditInputDevices().clearAllInputs (*this, &edit.getUndoManager());
            }
            else if (property == IDs::ghostTracks)
            {
                if (state.getProperty (IDs::ghostTracks).toString().isEmpty())
                    state.removeProperty (IDs::ghostTracks, nullptr);

                changed();
            }
            else if (property == IDs::playSlotClips)
            {
                // Stopping the slot clips that play needs their launch handles, which clips
                // don't keep yet.
                playSlotClips.forceUpdateOfCachedValue();
            }
            else if (property == IDs::compGroup || property == IDs::frozen)
            {
                compGroup.forceUpdateOfCachedValue();
                frozen.forceUpdateOfCachedValue();
                changed();
            }
            else if (property == IDs::frozenIndividually)
            {
                frozenIndividually.forceUpdateOfCachedValue();

                if (frozenIndividually.get())
                    freezeIndividually();
                else
                    unfreezeIndividually();
            }
            else if (property == IDs::name)
            {
                updateInputDeviceAliases();
            }
            else if (property == IDs::midiNoteMap)
            {
                midiNoteMap.forceUpdateOfCachedValue();
                updateMidiNoteNames();
            }
        }
        else if (Clip::isClipState (v))
        {
            clipPropertyChanged (v, property);
        }

        Track::valueTreePropertyChanged (v, property);
    }

    void AudioTrack::clipPropertyChanged (const juce::ValueTree& clipState, const juce::Identifier& property)
    {
        if (property == IDs::start || property == IDs::length)
        {
            // Runs the recalculation of the automatic crossfades of the track's audio clips, once
            // audio clips register it.
            asyncCaller.updateAsync (updateCrossfadesFunction);
        }
        else if (property == IDs::mute)
        {
            if (static_cast<bool> (clipState.getProperty (IDs::mute)) && trackMuter == nullptr && ! static_cast<bool> (clipState.getProperty (IDs::processMidiWhenMuted, false)) && clipState.hasType (IDs::MIDICLIP))
            {
                trackMuter = std::make_unique<TrackMuter> (*this);
                trackMuter->triggerAsyncUpdate();
            }
        }
    }

    void AudioTrack::valueTreeParentChanged (juce::ValueTree& v)
    {
        ClipTrack::valueTreeParentChanged (v);

        // An undo or redo that brings the track back brings the scenes back too.
        if (v == state && state.getParent().isValid() && clipSlotList != nullptr && ! edit.getUndoManager().isPerformingUndoRedo())
            if (const auto numSlots = clipSlotList->getClipSlots().size(); numSlots > 0)
                edit.getSceneList().growToCount (numSlots);
    }
} // namespace ostrel::engine
