#pragma once

#include <memory>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/timestretch/ostrel_TimeStretch.h>

namespace ostrel::engine
{
    class AudioFileWriter;
    class AudioSegmentList;
    class ClipLevel;
    class LoopInfo;
    class WarpTimeManager;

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
        /** The "mute" of the clip's level settings. */
        bool isMuted() const override;
        void setMuted (bool) override;

        /** The clip's own plugins (its "PLUGIN" children). */
        PluginList* getPluginList() override { return &pluginList; }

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

        /** False for the Melodyne mode (5); otherwise whether the clip's loop information is a
            tempo loop. */
        bool canLoop() const override;

        /** With "autoTempo" on, converted to beats at the tempo of the clip start; otherwise the
            loop in seconds, its start kept within the source and its length within 50 times the
            source (both at the clip's speed). Nothing happens for a source without length. */
        void setLoopRange (core::TimeRange) override;

        /** The loop in beats of the source, its start within the source's beats and its length
            within twice them; switches "autoTempo" on and the speed back to 1. */
        void setLoopRangeBeats (core::BeatRange) override;

        /** Clears the loop and leaves the clip playing its first repetition. */
        void stopLooping() override;

        /** Clip effects apply only to a clip that is neither warped nor reversed. */
        bool canHaveEffects() const;

        /** The clip's current source file. */
        AudioFile getAudioFile() const { return getSourceFile(); }

        /** Stores "elastiqueMode" (undoable): 0 for no stretching; modes 1 to 4, 10 and 11 are
            stored as 6. A looping clip that can't loop in the new mode stops looping. */
        void setTimeStretchMode (int mode);
        int getTimeStretchMode() const { return state.getProperty ("elastiqueMode", 0); }

        /** The file before any rendering: the file "source" names. */
        virtual juce::File getOriginalFile() const;

        /** The length of the source material in seconds: of the original file when the clip is
            reversed, else of the file it plays. */
        virtual double getSourceLength() const;

        /** The information of the file the clip plays. */
        virtual AudioFileInfo getWaveInfo() const;

        /** The project items of the clip's takes, in order; none in the base. */
        virtual juce::Array<ProjectItemID> getTakes() const { return {}; }

        /** The clip's warp markers, made on first use (or found again in the engine's registry);
            null for clips that are not wave clips. */
        juce::ReferenceCountedObjectPtr<WarpTimeManager> getWarpTimeManager();

        /** A snapshot of what a stretched render of the clip needs, taken on the message thread
            and rendered on a job thread. */
        struct ProxyRenderingInfo
        {
            ProxyRenderingInfo();
            ~ProxyRenderingInfo();

            std::unique_ptr<AudioSegmentList> audioSegmentList;
            core::TimeRange clipTime;
            double speedRatio = 1.0;
            TimeStretcher::Mode mode = TimeStretcher::disabled;
            TimeStretcher::ElastiqueProOptions options;

            /** Renders the segments of the source, stretched, into the writer in blocks of 1024
                frames, updating the progress. False when there is nothing to render, a write
                fails or the job is asked to stop. */
            bool render (Engine&, const AudioFile& source, AudioFileWriter&, juce::ThreadPoolJob* jobToCheck,
                         std::atomic<float>& progress) const;

            JUCE_DECLARE_NON_COPYABLE (ProxyRenderingInfo)
        };

        /** Launch quantisation: the clip's own ("useClipLaunchQuantisation", undoable) or the edit's. */
        void setUsesGlobalLaunchQuantisation (bool);
        bool usesGlobalLaunchQuantisation() const;

        juce::CachedValue<bool> isReversed;

        /** Gain ("gain"), pan and mute, shared with the playback graph. */
        const std::shared_ptr<ClipLevel> level;

        PluginList pluginList;

    private:
        juce::File sourceFile;
        juce::ReferenceCountedObjectPtr<WarpTimeManager> warpTimeManager;

        /** A copy of the clip's "LOOPINFO", for reading. */
        LoopInfo readLoopInfo() const;
        double beatsPerSecondAtStart() const;

        JUCE_DECLARE_NON_COPYABLE (AudioClipBase)
    };
} // namespace ostrel::engine
