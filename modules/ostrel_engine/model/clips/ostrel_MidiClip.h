#pragma once

#include <memory>
#include <ostrel_engine/model/clips/ostrel_Clip.h>

namespace ostrel::engine
{
    class ClipLevel;
    class MidiCompManager;
    class MidiList;
    class PatternGenerator;
    class QuantisationType;

    /** A clip of MIDI notes, controllers and sysex; its element is a "MIDICLIP". MIDI clips sit
        only on audio tracks.

        The content is one MidiList per take, each over a "SEQUENCE" child (the single one, or
        those under "TAKES"); the current take is what the clip plays. A looping clip also hands
        out its take unrolled over the loop, built on demand and kept until something that
        changes it happens.
    */
    class MidiClip : public Clip
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MidiClip>;

        MidiClip (const juce::ValueTree&, EditItemID, ClipOwner&);
        ~MidiClip() override;

        /** Makes the take lists; a clip without content gets an empty "SEQUENCE". */
        void initialise() override;

        bool isMidi() const override { return true; }
        bool canBeAddedTo (ClipOwner&) override;

        /** The "mute" of the clip's level settings. */
        bool isMuted() const override;
        void setMuted (bool) override;

        bool canLoop() const override { return true; }
        bool isLooping() const override { return loopLengthBeats.get() > core::BeatDuration(); }
        bool loopsInBeats() const override { return isLooping(); }
        core::BeatPosition getLoopStartBeats() const override { return loopStartBeats.get(); }
        core::BeatDuration getLoopLengthBeats() const override { return loopLengthBeats.get(); }

        /** True when the clip holds more than one take. */
        bool hasAnyTakes() const { return takeLists.size() > 1; }

        /** The index of the take the clip plays ("currentTake"). */
        int getCurrentTake() const override { return currentTake.get(); }

        /** More than one take list. */
        bool hasTakes() const override { return takeLists.size() > 1; }

        /** Sets "currentTake" (undoable) to an index of a take list other than the current one. */
        void setCurrentTake (int takeIndex) override;

        /** With comps, the number of take lists; without, the recorded takes before the first comp. */
        int getNumTakes (bool includeComps) override;

        /** The list of the take at the index, or null. */
        MidiList* getTakeList (int takeIndex) const { return takeLists[takeIndex]; }

        /** The clip's comp manager, made (and initialised) on first use. */
        MidiCompManager& getCompManager();

        /** Launch quantisation: the clip's own ("useClipLaunchQuantisation", undoable) or the edit's. */
        void setUsesGlobalLaunchQuantisation (bool);
        bool usesGlobalLaunchQuantisation() const;

        /** Opaque pure green. */
        juce::Colour getDefaultColour() const override;

        juce::String getSelectableDescription() override;

        /** The clip's generator, made over a new "PATTERNGENERATOR" child (undoable) when the
            clip has none. */
        PatternGenerator* getPatternGenerator() override;

        //==============================================================================
        /** The list of the current take; one shared empty list while the clip has no take. */
        MidiList& getSequence() const;

        /** The current take, unrolled over the loop while the clip loops. Valid until the next
            change of the clip. */
        MidiList& getSequenceLooped();

        /** The list's events repeated over the clip's loop: beat 0 of the result is the loop
            start, a note crossing a repetition's edge is cut there. */
        static std::unique_ptr<MidiList> createLoopedSequence (const MidiClip&, const MidiList&);

        /** Drops the unrolled sequence and tells the clip's listeners it changed. */
        void clearCachedLoopedSequence();

        //==============================================================================
        QuantisationType& getQuantisation() const { return *quantisation; }

        /** Takes over the other setting's grid and strength, unless its grid is already this one. */
        void setQuantisation (const QuantisationType&);

        //==============================================================================
        /** Gain ("volDb") and mute, shared with the playback graph. */
        const std::shared_ptr<ClipLevel> level;

        juce::CachedValue<core::BeatPosition> loopStartBeats;
        juce::CachedValue<core::BeatDuration> loopLengthBeats;
        juce::CachedValue<int> currentTake;

        /** The name of the groove template applied ("current" of the "GROOVE" child). */
        juce::CachedValue<juce::String> grooveTemplate;

    protected:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

    private:
        std::unique_ptr<QuantisationType> quantisation;
        juce::OwnedArray<MidiList> takeLists;
        std::unique_ptr<MidiList> cachedLoopedSequence;
        std::unique_ptr<PatternGenerator> patternGenerator;
        juce::ReferenceCountedObjectPtr<MidiCompManager> compManager;

        void addTakeList (const juce::ValueTree& sequenceState);

        JUCE_DECLARE_NON_COPYABLE (MidiClip)
    };
} // namespace ostrel::engine
