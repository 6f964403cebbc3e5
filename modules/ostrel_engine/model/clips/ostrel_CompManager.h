#pragma once

#include <memory>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeAllEventListener.h>

namespace ostrel::engine
{
    class AudioFile;
    class Clip;
    class CompManagerRegistry;
    class Engine;
    class MidiClip;
    class WaveAudioClip;

    /** The comping model of one clip with takes.

        The takes and the comps (takes built from sections of the recorded takes) live in a
        child of the clip's state, one "TAKE" per take, the recorded takes first. The manager
        reads and edits that tree and keeps a few values derived from it: the length of the
        longest recorded take and the ratio between edit time and source time. Managers are
        shared through the engine's registry; message thread only.
    */
    class CompManager : public juce::SingleThreadedReferenceCountedObject
        , private juce::ValueTree::Listener
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<CompManager>;

        /** Registers the manager and starts watching the takes tree. Call initialise() next. */
        CompManager (Clip&, const juce::ValueTree& takesTree);
        ~CompManager() override;

        /** Works out the take lengths and the current take, then listens to the takes tree
            (and to the clip while it has takes). */
        virtual void initialise();

        /** The starting value of a take's hash. */
        virtual juce::int64 getBaseTakeHash (int takeIndex) const = 0;
        /** The length of a recorded take in source seconds. */
        virtual double getTakeLength (int takeIndex) const = 0;
        /** The clip's offset in seconds. */
        virtual double getOffset() const = 0;
        /** The clip's loop length in seconds. */
        virtual double getLoopLength() const = 0;
        /** Whether the clip follows the edit's tempo. */
        virtual bool getAutoTempo() const = 0;
        /** The tempo of the source material in beats per minute. */
        virtual double getSourceTempo() const = 0;
        /** Drops data derived from the clip before a refresh. */
        virtual void clearCaches() {}
        /** Brings the comp output up to date. */
        virtual void triggerCompRender() = 0;

        //==============================================================================
        /** The "TAKE" of the clip's current take; invalid when out of range. */
        juce::ValueTree getCurrentTakeState() const;

        /** Whether the take at the index is a comp (false when there is none). */
        bool isTakeComp (int takeIndex) const;
        static bool isComp (const juce::ValueTree& take);

        /** The number of recorded takes: the index of the first comp, else the number of takes. */
        int getNumTakes() const;

        /** Makes a valid take index current and asks for the comp output when it is a comp. */
        void setActiveTakeIndex (int takeIndex);

        /** Identifies the content of a take's comp output; -1 for a take that does not exist. */
        juce::int64 getTakeHash (int takeIndex) const;

        /** Recomputes the longest take, the time ratio and whether the tempo changes within it. */
        void refreshCompLength();

        /** Moves the section ends after the clip's offset or time ratio changed. */
        void applyOffsetAndSpeedChange();

        /** Listens to the clip's state only while the clip has takes. */
        void updateClipStateListener();

        double getMaxCompLength() const noexcept { return maxCompLength; }
        double getTimeRatio() const noexcept { return timeRatio; }
        bool hasTempoChangesWithinComp() const noexcept { return tempoChangesWithinComp; }

        Clip& clip;
        juce::ValueTree takesTree;

    protected:
        int lastRenderedTake = -1;
        juce::int64 lastHash = 0;
        double maxCompLength = 0.0;
        double timeRatio = 1.0;
        double lastOffset = 0.0;
        double lastTimeRatio = 1.0;
        bool tempoChangesWithinComp = false;

    private:
        /** Asks for the comp output once the takes tree has stopped changing and the mouse is up. */
        struct RenderTrigger : public ValueTreeAllEventListener
            , private juce::Timer
        {
            explicit RenderTrigger (CompManager& o) : owner (o) {}
            void valueTreeChanged() override { startTimer (10); }
            void timerCallback() override;

            CompManager& owner;
        };

        std::unique_ptr<RenderTrigger> renderTrigger;

        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void takesChanged (const juce::ValueTree& parent);

        JUCE_DECLARE_NON_COPYABLE (CompManager)
    };

    //==============================================================================
    /** The comp manager of a wave clip: its takes are the "TAKES" child, each naming a project
        item in its "source". */
    class WaveCompManager : public CompManager
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<WaveCompManager>;

        /** Makes the clip's "TAKES" child when it has none (undoable). */
        explicit WaveCompManager (WaveAudioClip&);

        /** The item number of the take's project item; 0 for a take that does not exist. */
        juce::int64 getBaseTakeHash (int takeIndex) const override;
        /** The length of the take's file; 0 when it can't be read. */
        double getTakeLength (int takeIndex) const override;
        double getOffset() const override;
        double getLoopLength() const override;
        /** The clip's "autoTempo". */
        bool getAutoTempo() const override;
        /** The tempo of take 0's file. */
        double getSourceTempo() const override;
        void triggerCompRender() override;

        /** The file of the take's project item; the empty file when there is none. */
        AudioFile getTakeAudioFile (int takeIndex) const;

        /** What a render of the current comp works from, copied on the message thread. */
        struct CompRenderContext
        {
            explicit CompRenderContext (Engine& e) : engine (e) {}

            Engine& engine;
            juce::Array<ProjectItemID> takes;
            juce::ValueTree comp;  ///< a deep copy of the current take
            int takeIndex = 0;
            double timeRatio = 1.0;
            double offset = 0.0;   ///< seconds
            double length = 0.0;   ///< source seconds: the longest recorded take
            double crossfadeLength = 0.0;  ///< seconds
        };

        std::unique_ptr<CompRenderContext> createRenderContext() const;

        WaveAudioClip& waveClip;

    private:
        JUCE_DECLARE_NON_COPYABLE (WaveCompManager)
    };

    //==============================================================================
    /** The comp manager of a MIDI clip: its takes are the "COMPS" child, one "TAKE" per MIDI take
        of the clip. Its times and lengths are beats. */
    class MidiCompManager : public CompManager
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<MidiCompManager>;

        /** Makes the clip's "COMPS" child when it has none (undoable). */
        explicit MidiCompManager (MidiClip&);

        /** Brings "COMPS" to one "TAKE" per MIDI take, then does the base initialisation with a
            comp hash that forces the current comp to be rebuilt. */
        void initialise() override;

        /** The take index mixed with the clip's loop range. */
        juce::int64 getBaseTakeHash (int takeIndex) const override;
        /** The loop length in beats while the clip loops, else the last beat of the take's list. */
        double getTakeLength (int takeIndex) const override;
        double getOffset() const override { return 0.0; }
        /** The length of take 0. */
        double getLoopLength() const override { return getTakeLength (0); }
        bool getAutoTempo() const override { return false; }
        double getSourceTempo() const override { return 1.0; }
        void triggerCompRender() override;

        MidiClip& midiClip;

    private:
        JUCE_DECLARE_NON_COPYABLE (MidiCompManager)
    };

    //==============================================================================
    /** The registered manager of the clip (for its current state), else a new one of the clip's
        kind; null for clips that are neither wave nor MIDI clips. */
    CompManager::Ptr getOrCreateCompManager (CompManagerRegistry&, Clip&);
} // namespace ostrel::engine
