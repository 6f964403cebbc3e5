#include "ostrel_AudioClipBase.h"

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
        const juce::Identifier muteProperty ("mute"), isReversedProperty ("isReversed");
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
