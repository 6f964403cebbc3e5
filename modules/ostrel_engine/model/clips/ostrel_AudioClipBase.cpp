#include "ostrel_AudioClipBase.h"

#include <ostrel_engine/model/clips/ostrel_ClipOwner.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_SourceFileRef.h>
#include <ostrel_engine/utilities/ostrel_TemporaryFileManager.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier muteProperty ("mute"), isReversedProperty ("isReversed");
    } // namespace

    AudioClipBase::AudioClipBase (const juce::ValueTree& v, EditItemID id, Type type, ClipOwner& owner)
        : Clip (v, owner, id, type)
    {
        auto* um = &edit.getUndoManager();
        mute.referTo (state, muteProperty, um, false);
        isReversed.referTo (state, isReversedProperty, um, false);
        sourceFile = SourceFileRef::findFile (edit, sourceText.get());
    }

    AudioClipBase::~AudioClipBase() = default;

    bool AudioClipBase::canBeAddedTo (ClipOwner& owner)
    {
        return isAudioTrackOwner (owner);
    }

    void AudioClipBase::setMuted (bool shouldBeMuted)
    {
        mute = shouldBeMuted;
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
} // namespace ostrel::engine
