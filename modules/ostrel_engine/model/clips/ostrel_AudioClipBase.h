#pragma once

#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    /** The base of the clips that play an audio file. The file is named by the clip's "source";
        a clip that must be played through a rendered copy (a reversed clip, for one) plays its
        proxy file, a "clip_" render in the edit's temporary folder. */
    class AudioClipBase : public Clip
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<AudioClipBase>;

        AudioClipBase (const juce::ValueTree&, EditItemID, Type, ClipOwner&);
        ~AudioClipBase() override;

        bool isMidi() const override { return false; }
        bool canBeAddedTo (ClipOwner&) override;
        bool isMuted() const override { return mute.get(); }
        void setMuted (bool) override;

        /** Looks the file up again from "source". */
        void sourceReferenceChanged() override;

        /** The file "source" names, as last looked up. */
        AudioFile getSourceFile() const;

        /** The render the clip plays in place of its source when it needs one; its name holds
            the clip's identifier and a hash of the source and the settings it is rendered with. */
        virtual AudioFile getProxyFile();

        /** True when the file is the clip's source or its proxy. */
        virtual bool isUsingFile (const AudioFile&);

        /** With "autoTempo" on, a loop length in beats above 0; otherwise a loop length in seconds above 0. */
        bool isLooping() const override;
        /** Looping, and in beats ("autoTempo"). */
        bool loopsInBeats() const override;

        /** Clip effects apply only to a clip that is neither warped nor reversed. */
        bool canHaveEffects() const;

        /** The clip's current source file. */
        AudioFile getAudioFile() const { return getSourceFile(); }

        /** Stores "elastiqueMode" (undoable): 0 for no stretching; modes 1 to 4, 10 and 11 are
            stored as 6. */
        void setTimeStretchMode (int mode);
        int getTimeStretchMode() const { return state.getProperty ("elastiqueMode", 0); }

        /** Launch quantisation: the clip's own ("useClipLaunchQuantisation", undoable) or the edit's. */
        void setUsesGlobalLaunchQuantisation (bool);
        bool usesGlobalLaunchQuantisation() const;

        juce::CachedValue<bool> mute, isReversed;

    private:
        juce::File sourceFile;

        JUCE_DECLARE_NON_COPYABLE (AudioClipBase)
    };
} // namespace ostrel::engine
