#include "ostrel_Edit.h"

#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/midi/ostrel_MidiList.h>
#include <ostrel_engine/midi/ostrel_PatternGenerator.h>
#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_OldEditConversion.h>
#include <ostrel_engine/model/edit/ostrel_PitchSetting.h>
#include <ostrel_engine/model/edit/ostrel_SourceFileRef.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/model/tracks/ostrel_TrackOutput.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/plugins/internal/ostrel_VolumeAndPanPlugin.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/utilities/ostrel_AudioUtilities.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier stateProperty ("state"), bpmProperty ("bpm"), proxyAllowedProperty ("proxyAllowed"),
            autoPitchProperty ("autoPitch"), autoTempoProperty ("autoTempo"), loopInfoType ("LOOPINFO");
        const juce::Identifier progressionType ("PROGRESSION"), bassPatternType ("BASSPATTERN"), chordPatternType ("CHORDPATTERN");

        constexpr double defaultBpm = 120.0;
        constexpr double minimumPresetBpm = 20.0;
        constexpr double previewBeats = 128.0;
        constexpr double defaultMidiFileLength = 2.0;
        constexpr auto matchTime = core::TimePosition::fromSeconds (0.01);

        core::TimeRange rangeFromZero (double seconds)
        {
            return core::TimeRange::between (core::TimePosition(), core::TimePosition::fromSeconds (seconds));
        }

        //==============================================================================
        // A stored value tree comes from outside (a preset file), so its counts are checked
        // against the bytes that are left before the framework's reader trusts them: a corrupt
        // count would otherwise make it reserve gigabytes or loop for billions of steps.
        class StoredTreeChecker
        {
        public:
            explicit StoredTreeChecker (const juce::MemoryBlock& block)
                : input (block, false)
            {
            }

            bool isWellFormed() { return checkTree (0) && ! failed; }

        private:
            static constexpr int maximumDepth = 128;
            juce::MemoryInputStream input;
            bool failed = false;

            juce::int64 remaining() { return input.getNumBytesRemaining(); }

            int readCount()
            {
                const auto n = input.readCompressedInt();

                if (n < 0 || n > remaining())
                    failed = true;

                return failed ? 0 : n;
            }

            bool checkTree (int depth)
            {
                if (depth > maximumDepth || input.readString().isEmpty())
                    return false;

                for (int i = readCount(); --i >= 0 && ! failed;)
                {
                    input.readString();
                    checkVar (depth + 1);
                }

                for (int i = readCount(); --i >= 0 && ! failed;)
                    if (! checkTree (depth + 1))
                        return false;

                return ! failed;
            }

            void checkVar (int depth)
            {
                if (depth > maximumDepth)
                {
                    failed = true;
                    return;
                }

                const auto numBytes = input.readCompressedInt();

                if (numBytes < 0 || numBytes > remaining())
                {
                    failed = true;
                    return;
                }

                if (numBytes == 0)
                    return;

                switch (input.readByte())
                {
                    case 1: input.readInt(); break;      // int
                    case 4: input.readDouble(); break;   // double
                    case 6: input.readInt64(); break;    // int64
                    case 2: case 3: break;               // bools

                    case 7: // array
                        for (int i = readCount(); --i >= 0 && ! failed;)
                            checkVar (depth + 1);
                        break;

                    default: // text, binary and anything unknown: the payload is skipped
                        input.skipNextBytes (numBytes - 1);
                        break;
                }
            }
        };

        /** The tree stored in the text as Base64, passed through the conversion of old edits;
            invalid when the text holds no well-formed tree. */
        juce::ValueTree decodeStoredClipState (const juce::String& base64)
        {
            juce::MemoryBlock block;

            if (! block.fromBase64Encoding (base64) || block.isEmpty())
                return {};

            if (! StoredTreeChecker (block).isWellFormed())
                return {};

            juce::MemoryInputStream in (block, false);
            auto tree = juce::ValueTree::readFromStream (in);

            if (! tree.isValid())
                return {};

            return OldEditConversion::convert (tree);
        }

        //==============================================================================
        struct PreviewTracks
        {
            AudioTrack* audio = nullptr;
            AudioTrack* melodic = nullptr;
            AudioTrack* drums = nullptr;
        };

        /** The edit to preview in, laid out and emptied; null when none can be had. */
        std::unique_ptr<Edit> prepareEdit (Engine& engine, std::unique_ptr<Edit> edit, bool* tempoMatched, PreviewTracks& tracks)
        {
            CRASH_TRACER;

            if (edit == nullptr)
                edit = Edit::createEdit (engine, Edit::forEditing);

            if (edit == nullptr)
                return {};

            edit->ensureNumberOfAudioTracks (3);
            edit->isPreviewEdit = true;
            edit->getTransport().setPosition (core::TimePosition());

            if (tempoMatched != nullptr)
                *tempoMatched = false;

            const auto audioTracks = getTracksOfType<AudioTrack> (*edit, true);

            if (audioTracks.size() < 3)
                return {};

            tracks = { audioTracks[0], audioTracks[1], audioTracks[2] };

            for (auto* t : audioTracks)
            {
                const auto clips = t->getClips();

                for (int i = clips.size(); --i >= 0;)
                    clips.getUnchecked (i)->removeFromParent();
            }

            auto& masterPlugins = edit->getMasterPluginList();

            for (auto plugins = masterPlugins.getPlugins(); ! plugins.isEmpty(); plugins = masterPlugins.getPlugins())
            {
                const auto numBefore = plugins.size();
                plugins.getFirst()->removeFromParent();

                if (masterPlugins.getPlugins().size() >= numBefore)
                    break; // a plugin that won't leave must not hold the preview up for ever
            }

            return edit;
        }

        /** Puts the instrument first on a track that has none yet (an audio track starts with
            two plugins). A copy of the state goes in, so the caller's tree never becomes part
            of an edit. */
        void addInstrumentIfNeeded (AudioTrack& track, const juce::ValueTree& instrumentState)
        {
            auto& list = track.pluginList;

            if (list.getPlugins().size() < 3 && instrumentState.isValid())
                list.insertPlugin (instrumentState.createCopy(), 0);
        }

        /** The tempo queries complete a pending rebuild of the table, which is why they are not
            const; the edit to match is only read. */
        TempoSetting& tempoToMatch (const Edit& editToMatch)
        {
            return const_cast<Edit&> (editToMatch).tempoSequence.getTempoAt (matchTime);
        }

        /** Sets the preview's first tempo, keeping its start and curve; the clips keep their beats. */
        void setFirstTempo (Edit& edit, double bpm)
        {
            if (auto* first = edit.tempoSequence.getTempo (0))
                first->set (first->startBeat.get(), bpm, first->curve.get(), true);
        }

        double firstTempoBpm (Edit& edit)
        {
            if (auto* first = edit.tempoSequence.getTempo (0))
                return first->bpm.get();

            return defaultBpm;
        }

        Clip* firstClipOf (ClipTrack& track)
        {
            return track.getClips().getFirst();
        }

        bool isDrumClip (Clip& clip, bool previewMidiAsDrums)
        {
            if (clip.type == TrackItem::Type::step)
                return true;

            if (auto* midi = dynamic_cast<MidiClip*> (&clip))
                return previewMidiAsDrums || midi->getSequence().getMidiChannel().getChannelNumber() == 10;

            return false;
        }

        void previewAudioFile (Edit& edit, const juce::File& file, const Edit* editToMatch, bool matchTempo, bool matchPitch,
                               bool* tempoMatched, AudioTrack& track)
        {
            CRASH_TRACER;

            auto length = AudioFile (edit.engine, file).getLength();

            auto* clip = dynamic_cast<WaveAudioClip*> (track.insertNewClip (TrackItem::Type::wave, TRANS ("New Audio Clip"),
                                                                            { rangeFromZero (1.0), {} }, nullptr));

            if (clip == nullptr)
                return;

            clip->state.setProperty (proxyAllowedProperty, false, nullptr);
            SourceFileRef (edit, clip->state).setToFile (file, false);
            clip->sourceReferenceChanged();

            if (editToMatch != nullptr)
            {
                auto& behaviour = edit.engine.getEngineBehaviour();
                auto* um = &edit.getUndoManager();
                clip->setTimeStretchMode (0);

                LoopInfo loopInfo (edit.engine, clip->state.getOrCreateChildWithName (loopInfoType, um), um);

                if (matchTempo || matchPitch)
                {
                    loopInfo.copyFrom (AudioFile (edit.engine, file).getInfo().loopInfo);
                    behaviour.newClipAdded (*clip, false);
                }

                if (matchTempo)
                {
                    setFirstTempo (edit, tempoToMatch (*editToMatch).bpm.get());
                    behaviour.newClipAdded (*clip, false);
                    edit.setTimecodeFormat (editToMatch->timecodeFormat.get());

                    const auto sourceInfo = clip->getAudioFile().getInfo();
                    const auto sourceLength = sourceInfo.sampleRate > 0.0 ? (double) sourceInfo.lengthInSamples / sourceInfo.sampleRate : 0.0;

                    if (sourceLength > 0.0 && loopInfo.getNumBeats() > 0.0)
                    {
                        length = length * (loopInfo.getBeatsPerSecond (sourceInfo) * 60.0) / firstTempoBpm (edit);
                        clip->setTimeStretchMode (6);

                        if (clip->canLoop() && ! clip->isLooping())
                            clip->setLoopRangeBeats (core::BeatRange::between ({}, core::BeatPosition::fromBeats (loopInfo.getNumBeats())));

                        clip->state.setProperty (autoTempoProperty, true, um);

                        if (tempoMatched != nullptr)
                            *tempoMatched = true;
                    }
                }

                if (matchPitch)
                {
                    if (auto* first = edit.pitchSequence.getPitch (0))
                        if (auto* other = editToMatch->pitchSequence.getPitch (0))
                            first->setPitch (other->pitch.get());

                    behaviour.newClipAdded (*clip, false);
                    edit.pitchSequence.copyFrom (editToMatch->pitchSequence);

                    if (loopInfo.getRootNote() != -1)
                    {
                        clip->setTimeStretchMode (6);

                        if (clip->canLoop() && ! clip->isLooping())
                            clip->setLoopRangeBeats (core::BeatRange::between ({}, core::BeatPosition::fromBeats (loopInfo.getNumBeats())));

                        clip->state.setProperty (autoPitchProperty, true, um);
                    }
                    else
                    {
                        clip->state.setProperty (autoPitchProperty, false, um);
                    }
                }
            }

            clip->setPosition ({ rangeFromZero (length), {} });
            edit.getTransport().setLoopRange (rangeFromZero (length));
        }

        /** The file read as a standard MIDI file with its times in seconds; false when it can't be
            opened or read, or gives no usable time unit. */
        bool readMidiFileInSeconds (const juce::File& file, juce::MidiFile& midiFile)
        {
            juce::FileInputStream in (file);

            if (! in.openedOk() || ! midiFile.readFrom (in, true))
                return false;

            const int timeFormat = midiFile.getTimeFormat();

            if (timeFormat == 0 || (timeFormat < 0 && (timeFormat & 0xff) == 0))
                return false;

            midiFile.convertTimestampTicksToSeconds();
            return true;
        }

        void previewMidiFile (Edit& edit, const juce::File& file, const Edit* editToMatch, bool matchTempo, bool* tempoMatched,
                              const juce::ValueTree& instrumentState, const juce::ValueTree& drumInstrumentState,
                              bool previewMidiAsDrums, const PreviewTracks& tracks)
        {
            CRASH_TRACER;

            juce::MidiFile midiFile;

            if (! readMidiFileInSeconds (file, midiFile))
                return;

            juce::MidiMessageSequence merged;

            for (int i = 0; i < midiFile.getNumTracks(); ++i)
                merged.addSequence (*midiFile.getTrack (i), 0.0, 0.0, 1000000.0);

            merged.updateMatchedPairs();

            int numNoteOns = 0, numDrumNoteOns = 0;

            for (auto* e : merged)
            {
                if (e->message.isNoteOn())
                {
                    ++numNoteOns;

                    if (e->message.getChannel() == 10)
                        ++numDrumNoteOns;
                }
            }

            const bool drums = previewMidiAsDrums || (numNoteOns > 0 && numDrumNoteOns * 10 > numNoteOns * 9);
            auto& track = drums ? *tracks.drums : *tracks.melodic;

            auto clip = insertMidiClip (track, TRANS ("New MIDI Clip"), rangeFromZero (1.0));

            if (clip == nullptr)
                return;

            addInstrumentIfNeeded (track, drums ? drumInstrumentState : instrumentState);

            double fileBpm = defaultBpm;

            for (auto* e : merged)
            {
                if (e->message.isTempoMetaEvent())
                {
                    if (const auto secondsPerQuarter = e->message.getTempoSecondsPerQuarterNote(); secondsPerQuarter > 0.0)
                        fileBpm = 240.0 / (4.0 * secondsPerQuarter);

                    break;
                }
            }

            setFirstTempo (edit, fileBpm);

            auto& sequence = clip->getSequence();

            if (const auto channel = sequence.getMidiChannel(); channel.isValid())
                for (auto* e : merged)
                    if (e->message.getRawDataSize() > 0 && e->message.getRawData()[0] < 0xf0)
                        e->message.setChannel (channel.getChannelNumber());

            const auto position = clip->getPosition();
            sequence.importMidiSequence (merged, &edit, (position.getStart() - position.getOffset()).inSeconds(), &edit.getUndoManager());
            clip->changed();

            const double lastTime = merged.getNumEvents() > 0 ? merged.getEventPointer (merged.getNumEvents() - 1)->message.getTimeStamp() : 0.0;

            if (matchTempo && editToMatch != nullptr)
            {
                setFirstTempo (edit, tempoToMatch (*editToMatch).bpm.get());

                if (tempoMatched != nullptr)
                    *tempoMatched = true;
            }

            auto length = (fileBpm / firstTempoBpm (edit)) * lastTime;

            if (! (length >= 0.001))
                length = defaultMidiFileLength;

            clip->setPosition ({ rangeFromZero (length), {} });
            edit.getTransport().setLoopRange (rangeFromZero (length));
        }
    } // namespace

    //==============================================================================
    std::unique_ptr<Edit> Edit::createEditForPreviewingPreset (Engine& engine, juce::ValueTree presetState, const Edit* editToMatch,
                                                               bool matchTempo, bool* tempoMatched, juce::ValueTree instrumentState,
                                                               juce::ValueTree drumInstrumentState, bool previewMidiAsDrums,
                                                               std::unique_ptr<Edit> editToReuse)
    {
        CRASH_TRACER;

        PreviewTracks tracks;
        auto edit = prepareEdit (engine, std::move (editToReuse), tempoMatched, tracks);

        if (edit == nullptr)
            return {};

        double sourceBpm = defaultBpm;
        bool hasClip = false;

        if (Clip::isClipState (presetState))
        {
            if (auto clipState = decodeStoredClipState (presetState.getProperty (stateProperty).toString()); clipState.isValid())
            {
                EditItemID::remapIDs (clipState, *edit);
                insertClipWithState (*tracks.melodic, clipState);

                sourceBpm = static_cast<double> (clipState.getProperty (bpmProperty, 0.0));

                if (! (sourceBpm >= minimumPresetBpm))
                    sourceBpm = defaultBpm;
            }

            hasClip = true;
        }

        auto* chosenTrack = tracks.melodic;
        bool drums = false;

        if (auto* clip = firstClipOf (*tracks.melodic); clip != nullptr && isDrumClip (*clip, previewMidiAsDrums))
        {
            clip->moveTo (*tracks.drums);
            chosenTrack = tracks.drums;
            drums = true;
        }

        addInstrumentIfNeeded (*chosenTrack, drums ? drumInstrumentState : instrumentState);

        const auto* firstClip = firstClipOf (*chosenTrack);
        const double clipLength = firstClip != nullptr ? firstClip->getPosition().getLength().inSeconds() : 1.0;

        double targetBpm = defaultBpm;

        if (matchTempo && editToMatch != nullptr)
        {
            targetBpm = tempoToMatch (*editToMatch).bpm.get();
            setFirstTempo (*edit, targetBpm);

            if (tempoMatched != nullptr)
                *tempoMatched = true;

            if (auto* pitch = editToMatch->pitchSequence.getPitchAt (matchTime))
            {
                if (auto* first = edit->pitchSequence.getPitch (0))
                {
                    first->setPitch (pitch->pitch.get());
                    first->scale = pitch->scale.get();
                }
            }
        }

        if (auto* clip = firstClipOf (*chosenTrack); hasClip && clip != nullptr)
        {
            const double newLength = clipLength * sourceBpm / targetBpm;
            clip->setStart (core::TimePosition(), false, true);
            clip->setLength (core::TimeDuration::fromSeconds (newLength));
            edit->getTransport().setLoopRange (rangeFromZero (newLength));
        }

        const auto type = presetState.getType();

        if (type == progressionType || type == bassPatternType || type == chordPatternType)
        {
            edit->tempoSequence.flushPendingUpdates();
            const auto end = edit->tempoSequence.toTime (core::BeatPosition::fromBeats (previewBeats));
            const auto range = core::TimeRange::between (core::TimePosition(), end);
            edit->getTransport().setLoopRange (range);

            const auto clip = type == progressionType ? insertMidiClip (*chosenTrack, TRANS ("New MIDI Clip"), range)
                                                      : chosenTrack->insertMidiClip (range, nullptr);

            // The clip's pattern generator plays the progression as held chords, or the
            // pattern over the key's first degree, two octaves above its default.
            if (auto* generator = clip != nullptr ? clip->getPatternGenerator() : nullptr)
            {
                generator->mode = type == bassPatternType ? PatternGenerator::Mode::bass : PatternGenerator::Mode::chords;
                generator->octave = 6;

                if (type == progressionType)
                {
                    generator->copyProgressionFrom (presetState.createCopy());
                }
                else
                {
                    generator->setChordProgression ({ "i" });

                    if (type == bassPatternType)
                        generator->setBassPattern (presetState.createCopy());
                    else
                        generator->setChordPattern (presetState.createCopy());
                }

                generator->generatePattern();
            }
        }

        return edit;
    }

    std::unique_ptr<Edit> Edit::createEditForPreviewingFile (Engine& engine, const juce::File& file, const Edit* editToMatch, bool matchTempo,
                                                             bool matchPitch, bool* tempoMatched, juce::ValueTree instrumentState,
                                                             juce::ValueTree drumInstrumentState, bool previewMidiAsDrums,
                                                             std::unique_ptr<Edit> editToReuse)
    {
        CRASH_TRACER;

        PreviewTracks tracks;
        auto edit = prepareEdit (engine, std::move (editToReuse), tempoMatched, tracks);

        if (edit == nullptr)
            return {};

        // Previews play at unity gain, not at the -3 dB a new edit starts with.
        if (auto* masterVolume = edit->getMasterVolumePlugin(); masterVolume != nullptr && masterVolume->volParam != nullptr)
            masterVolume->volParam->setParameter (dbToSliderPosition (0.0f), juce::sendNotification);

        if (file.hasFileExtension ("mid;midi"))
            previewMidiFile (*edit, file, editToMatch, matchTempo, tempoMatched, instrumentState, drumInstrumentState, previewMidiAsDrums, tracks);
        else
            previewAudioFile (*edit, file, editToMatch, matchTempo, matchPitch, tempoMatched, *tracks.audio);

        return edit;
    }

    std::unique_ptr<Edit> Edit::createEditForPreviewingClip (Clip& clip)
    {
        CRASH_TRACER;

        auto& sourceEdit = clip.edit;
        auto edit = createEdit (sourceEdit.engine, forEditing);

        if (edit == nullptr)
            return {};

        // The clip's renders and proxies live in the folder of its own edit.
        {
            const auto folder = sourceEdit.getTempDirectory (false);
            const juce::ScopedLock sl (edit->tempDirectoryLock);
            edit->tempDirectoryPath = folder.getFullPathName();
        }

        auto tempoState = edit->tempoSequence.getState();
        tempoState.copyPropertiesAndChildrenFrom (sourceEdit.tempoSequence.getState(), nullptr);
        edit->pitchSequence.copyFrom (sourceEdit.pitchSequence);
        edit->setTimecodeFormat (sourceEdit.timecodeFormat.get());

        edit->isPreviewEdit = true;

        if (auto audioTracks = getTracksOfType<AudioTrack> (*edit, true); ! audioTracks.isEmpty())
        {
            auto* track = audioTracks.getFirst();

            if (auto* newClip = insertClipWithState (*track, clip.state.createCopy()); dynamic_cast<MidiClip*> (newClip) != nullptr)
                track->getOutput().setOutputToDefaultDevice (true);
        }

        return edit;
    }
} // namespace ostrel::engine
