#include "ostrel_AudioClipBase.h"

#include <ostrel_engine/audio_files/ostrel_LoopInfo.h>
#include <ostrel_engine/model/clips/ostrel_ClipLevel.h>
#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManager.h>
#include <ostrel_engine/model/clips/ostrel_WarpTimeManagerRegistry.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_SourceFileRef.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier muteProperty ("mute"), isReversedProperty ("isReversed"), autoTempoProperty ("autoTempo"),
            loopStartProperty ("loopStart"), loopLengthProperty ("loopLength"), loopStartBeatsProperty ("loopStartBeats"),
            loopLengthBeatsProperty ("loopLengthBeats"), loopInfoType ("LOOPINFO");

        constexpr int melodyneMode = 5;
    } // namespace

    AudioClipBase::AudioClipBase (const juce::ValueTree& v, EditItemID id, Type type, ClipOwner& owner)
        : Clip (v, owner, id, type)
        , level (std::make_shared<ClipLevel> (state, &edit.getUndoManager(), "gain", "pan", muteProperty))
        , pluginList (edit)
    {
        auto* um = &edit.getUndoManager();
        isReversed.referTo (state, isReversedProperty, um, false);
        pluginList.setTrackAndClip (nullptr, this);
        pluginList.initialise (state);
        sourceFile = SourceFileRef::findFile (edit, sourceText.get());
    }

    AudioClipBase::~AudioClipBase() = default;

    bool AudioClipBase::canBeAddedTo (ClipOwner& owner)
    {
        return isAudioTrackOwner (owner);
    }

    bool AudioClipBase::isMuted() const
    {
        return level->mute.get();
    }

    void AudioClipBase::setMuted (bool shouldBeMuted)
    {
        level->mute = shouldBeMuted;
    }

    void AudioClipBase::sourceReferenceChanged()
    {
        sourceFile = SourceFileRef::findFile (edit, sourceText.get());
    }

    void AudioClipBase::setTimeStretchMode (int mode)
    {
        if ((mode >= 1 && mode <= 4) || mode == 10 || mode == 11)
            mode = 6;

        state.setProperty ("elastiqueMode", mode, &edit.getUndoManager());

        if (isLooping() && ! canLoop())
            stopLooping();
    }

    AudioFile AudioClipBase::getSourceFile() const
    {
        return AudioFile (edit.engine, sourceFile);
    }

    AudioFile AudioClipBase::getProxyFile()
    {
        const auto settings = sourceFile.getFullPathName() + "|" + (isReversed.get() ? "reversed" : "forwards");
        return AudioFile (edit.engine, TemporaryFileManager::makeClipRenderFile (edit, itemID.getRawID(), "clip_", settings.hashCode64()));
    }

    bool AudioClipBase::isUsingFile (const AudioFile& file)
    {
        return file.getHash() == getProxyFile().getHash() || file.getHash() == getSourceFile().getHash();
    }

    bool AudioClipBase::isLooping() const
    {
        if (state.getProperty ("autoTempo"))
            return (double) state.getProperty ("loopLengthBeats") > 0.0;

        return (double) state.getProperty ("loopLength") > 0.0;
    }

    bool AudioClipBase::loopsInBeats() const
    {
        return isLooping() && (bool) state.getProperty ("autoTempo");
    }

    bool AudioClipBase::canLoop() const
    {
        return getTimeStretchMode() != melodyneMode && readLoopInfo().isLoopable();
    }

    LoopInfo AudioClipBase::readLoopInfo() const
    {
        return LoopInfo (edit.engine, state.getChildWithName (loopInfoType).createCopy(), nullptr);
    }

    double AudioClipBase::beatsPerSecondAtStart() const
    {
        return edit.tempoSequence.getBpmAt (getPosition().getStart()) / 60.0;
    }

    void AudioClipBase::setLoopRange (core::TimeRange range)
    {
        if (state.getProperty (autoTempoProperty))
        {
            auto& tempo = edit.tempoSequence;
            const auto clipStart = getPosition().getStart();
            const auto startBeat = core::BeatPosition::fromBeats (range.getStart().inSeconds() * beatsPerSecondAtStart());
            const auto lengthInBeats = tempo.toBeats (clipStart + range.getLength()) - tempo.toBeats (clipStart);
            setLoopRangeBeats (core::BeatRange::between (startBeat, startBeat + lengthInBeats));
            return;
        }

        const auto sourceLength = getSourceLength();

        if (! (sourceLength > 0.0))
            return;

        const auto playedLength = sourceLength / getSpeedRatio();
        const auto start = juce::jlimit (0.0, playedLength, range.getStart().inSeconds());
        const auto loopLength = juce::jlimit (0.0, 50.0 * playedLength, range.getLength().inSeconds());

        if (start == (double) state.getProperty (loopStartProperty) && loopLength == (double) state.getProperty (loopLengthProperty))
            return;

        auto* um = &edit.getUndoManager();
        state.setProperty (loopStartProperty, start, um);
        state.setProperty (loopLengthProperty, loopLength, um);
    }

    void AudioClipBase::setLoopRangeBeats (core::BeatRange range)
    {
        const auto numBeats = std::max (0.0, readLoopInfo().getNumBeats());
        const auto start = juce::jlimit (0.0, numBeats, range.getStart().inBeats());
        const auto loopLength = juce::jlimit (0.0, 2.0 * numBeats, range.getLength().inBeats());

        if (start == (double) state.getProperty (loopStartBeatsProperty)
            && loopLength == (double) state.getProperty (loopLengthBeatsProperty))
            return;

        if (getSpeedRatio() != 1.0)
            setSpeedRatio (1.0);

        auto* um = &edit.getUndoManager();
        state.setProperty (autoTempoProperty, true, um);
        state.setProperty (loopStartBeatsProperty, start, um);
        state.setProperty (loopLengthBeatsProperty, loopLength, um);
    }

    void AudioClipBase::stopLooping()
    {
        // A clip that doesn't loop keeps its place: the repetition below would be empty.
        if (! isLooping())
            return;

        const auto position = getPosition();
        const auto start = position.getStart();
        auto newEnd = start;
        core::TimeDuration newOffset;

        if (state.getProperty (autoTempoProperty))
        {
            auto& tempo = edit.tempoSequence;
            const auto startBeat = tempo.toBeats (start);
            const auto loopStartBeats = core::BeatDuration::fromBeats (state.getProperty (loopStartBeatsProperty));
            const auto loopLengthBeats = core::BeatDuration::fromBeats (state.getProperty (loopLengthBeatsProperty));
            newEnd = tempo.toTime (startBeat + loopLengthBeats);
            newOffset = tempo.toTime (startBeat + loopStartBeats) - std::min (start, newEnd);
        }
        else
        {
            newEnd = start + core::TimeDuration::fromSeconds (state.getProperty (loopLengthProperty));
            newOffset = core::TimeDuration::fromSeconds (state.getProperty (loopStartProperty));
        }

        const auto newStart = std::min (start, newEnd);

        setLoopRange ({});

        // Without a source the seconds range can't be set, but the loop must still go.
        if (isLooping() && ! (bool) state.getProperty (autoTempoProperty))
        {
            auto* um = &edit.getUndoManager();
            state.setProperty (loopStartProperty, 0.0, um);
            state.setProperty (loopLengthProperty, 0.0, um);
        }

        setPosition ({ core::TimeRange::between (newStart, newEnd), newOffset });

        const auto maximum = getMaximumLength();

        if (getPosition().getLength() > maximum)
            setEnd (getPosition().getStart() + maximum, true);
    }

    bool AudioClipBase::canHaveEffects() const
    {
        return ! ((bool) state.getProperty ("warpTime") || isReversed.get());
    }

    void AudioClipBase::setUsesGlobalLaunchQuantisation (bool useGlobal)
    {
        state.setProperty ("useClipLaunchQuantisation", ! useGlobal, &edit.getUndoManager());
    }

    bool AudioClipBase::usesGlobalLaunchQuantisation() const
    {
        return ! (bool) state.getProperty ("useClipLaunchQuantisation");
    }

    juce::File AudioClipBase::getOriginalFile() const
    {
        return sourceFile;
    }

    double AudioClipBase::getSourceLength() const
    {
        if (isReversed.get())
            return AudioFile (edit.engine, getOriginalFile()).getLength();

        return getAudioFile().getLength();
    }

    AudioFileInfo AudioClipBase::getWaveInfo() const
    {
        return getAudioFile().getInfo();
    }

    juce::ReferenceCountedObjectPtr<WarpTimeManager> AudioClipBase::getWarpTimeManager()
    {
        if (warpTimeManager != nullptr)
            return warpTimeManager;

        {
            auto& registry = edit.engine.getWarpTimeManagerRegistry();
            const juce::ScopedLock sl (registry.lock);

            for (auto* manager : registry.warpTimeManagers)
                if (manager->clip == this)
                    warpTimeManager = manager;
        }

        if (warpTimeManager == nullptr && dynamic_cast<WaveAudioClip*> (this) != nullptr)
            warpTimeManager = new WarpTimeManager (*this);

        return warpTimeManager;
    }
} // namespace ostrel::engine
