#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/clips/ostrel_ClipPosition.h>
#include <ostrel_engine/model/clips/ostrel_Exportable.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/model/tracks/ostrel_TrackItem.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <ostrel_engine/utilities/ostrel_ColourConverter.h>

namespace ostrel::engine
{
    class ClipOwner;
    class ClipTrack;
    class CollectionClip;
    class PatternGenerator;
    class PluginList;

    /** The base of every clip: a typed view of one clip element of the edit's tree.

        Clips are made only by the clip factory (findOrCreateClip), which the clip lists of the
        owners use; every persistent property lives in the element and is written through the
        edit's undo manager. A clip stays registered under its identifier while it exists, so
        an element that comes back (an undo, a move between owners) finds its object again.
        Message thread only.
    */
    class Clip : public TrackItem
        , public Exportable
        , public juce::ValueTree::Listener
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Clip>;

        /** How a clip follows tempo changes; stored as "sync". */
        enum SyncType : int
        {
            syncBarsBeats = 0, ///< keeps its beats
            syncAbsolute = 1   ///< keeps its times
        };

        /** How a clip's follow-action duration is measured; stored as "beats" or "loops". */
        enum class FollowActionDurationType : int
        {
            beats = 0,
            loops = 1
        };

        /** The latest start or end a clip can have: 48 hours. */
        static constexpr double maximumStartTime = 172800.0;

        Clip (const juce::ValueTree&, ClipOwner&, EditItemID, Type);
        ~Clip() override;

        /** True for the eight clip element types ("AUDIOCLIP", "MIDICLIP" ...); false for
            anything else, the old "CLIP" included. */
        static bool isClipState (const juce::ValueTree&);
        static bool isClipState (const juce::Identifier&);

        //==============================================================================
        juce::String getName() const override;

        /** The owner when it is a track, else null. */
        Track* getTrack() const override;

        /** True while "groupID" is set. */
        bool isGrouped() const override;

        /** The group of the clip's clip track that holds it. */
        CollectionClip* getGroupClip() const override;

        ClipPosition getPosition() const override;

        /** The second step of making a clip, run once by the factory. */
        virtual void initialise();

        /** Lets every plugin of the clip write its state into its element. */
        virtual void flushStateToValueTree();

        /** Told when the tempo, key or chord context of the edit changed. */
        virtual void musicalContextChanged() {}

        /** Told that the edit's source files may have moved: a clip that plays a file looks its
            "source" up again. */
        virtual void sourceReferenceChanged() {}

        virtual bool isMidi() const = 0;

        /** Whether the clip may be put into the owner. */
        virtual bool canBeAddedTo (ClipOwner&) = 0;

        virtual core::TimeDuration getMaximumLength() { return core::TimeDuration::fromSeconds (maximumStartTime); }

        /** The start, the start plus each mark time, the end. */
        virtual juce::Array<core::TimePosition> getBoundaryAndMarkTimes();

        virtual bool canLoop() const { return false; }
        virtual bool isLooping() const { return false; }
        virtual bool loopsInBeats() const { return false; }
        virtual core::BeatPosition getLoopStartBeats() const { return {}; }
        virtual core::BeatDuration getLoopLengthBeats() const { return {}; }
        virtual core::TimeDuration getLoopLength() const { return {}; }

        /** Looping: none in the base, so these do nothing. */
        virtual void stopLooping() {}
        virtual void setLoopRange (core::TimeRange) {}
        virtual void setLoopRangeBeats (core::BeatRange) {}

        virtual bool isMuted() const = 0;
        virtual void setMuted (bool) {}

        virtual void setSyncType (SyncType);
        SyncType getSyncType() const { return static_cast<SyncType> (sync.get()); }

        /** Whether the clip's takes are shown; not undoable. */
        void setShowingTakes (bool shouldShow) { showingTakes = shouldShow; }
        bool isShowingTakes() const { return showingTakes.get(); }

        /** Takes: none in the base. */
        virtual bool hasTakes() const { return false; }
        virtual void setCurrentTake (int) {}
        virtual int getCurrentTake() const { return 0; }
        virtual int getNumTakes (bool /*includeComps*/) { return 0; }

        /** Stores the speed limited to 0.01..20. */
        virtual void setSpeedRatio (double);
        double getSpeedRatio() const { return speedRatio.get(); }

        /** The clip's own colour while it has one, else its kind's default colour. */
        virtual juce::Colour getColour() const;
        virtual juce::Colour getDefaultColour() const = 0;

        /** The clip's plugins; none in the base. */
        virtual Plugin::Array getAllPlugins() { return {}; }

        /** Passes a changed plugin to the plugins of the clip that mirror it. */
        virtual void sendMirrorUpdateToAllPlugins (Plugin&) {}

        /** The clip's plugin list, or null for clips without one. */
        virtual PluginList* getPluginList() { return nullptr; }

        /** Moves the clip to another owner's list (or none). */
        virtual void setParent (ClipOwner*);

        /** The times of the marks of the clip's source, relative to the clip start. */
        virtual juce::Array<core::TimePosition> getMarkTimesInClip() { return {}; }

        /** The clip's pattern generator; none in the base. */
        virtual PatternGenerator* getPatternGenerator() { return nullptr; }

        //==============================================================================
        void changed() override;

        /** Stores the name when it differs (undoable). */
        void setName (const juce::String&);

        /** A colour with zero alpha removes the clip's own colour. */
        void setColour (juce::Colour);

        /** Sets "groupID", or removes it for an invalid identifier. */
        void setGroup (EditItemID);
        EditItemID getGroupID() const { return groupID.get(); }

        /** The collection clip of the clip's clip track that holds this clip, while grouped. */
        CollectionClip* findGroupClip() const;

        /** The owner when it is a clip track, else null. */
        ClipTrack* getClipTrack() const;

        ClipOwner* getParent() const noexcept { return parent; }

        /** Moves the clip to a clip track; false when it can't go there. */
        bool moveTo (ClipOwner&);

        /** Takes the element out of its parent (undoable). */
        void removeFromParent();

        //==============================================================================
        /** Stores start, length and offset: the start within 0..172800 s, the end not before the
            start and not after 172800 s, the offset not negative. */
        void setPosition (ClipPosition);

        /** Moves the start; with keepLength the end moves along, with preserveSync the offset
            follows so that the content stays in place. */
        void setStart (core::TimePosition, bool preserveSync, bool keepLength);

        /** Moves the end; without preserveSync the content keeps its place relative to the end. */
        void setEnd (core::TimePosition, bool preserveSync);

        void setLength (core::TimeDuration);
        void setOffset (core::TimeDuration);

        /** Shortens the clip so that it no longer overlaps the range. */
        void trimAwayOverlap (core::TimeRange);

        //==============================================================================
        juce::ValueTree state;

        juce::CachedValue<juce::String> clipName;
        juce::CachedValue<core::TimePosition> clipStart;
        juce::CachedValue<core::TimeDuration> length, offset;
        juce::CachedValue<juce::Colour> colour;
        juce::CachedValue<bool> disabled;
        juce::CachedValue<double> speedRatio;
        juce::CachedValue<int> sync;
        juce::CachedValue<bool> showingTakes;
        juce::CachedValue<EditItemID> groupID;
        juce::CachedValue<juce::String> linkID;
        juce::CachedValue<juce::String> sourceText;

    protected:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeParentChanged (juce::ValueTree&) override;

        /** Finds the owner again after the element moved. */
        void updateParent();

        bool isInitialised() const noexcept { return initialised; }

    private:
        ClipOwner* parent = nullptr;
        bool initialised = false;

        JUCE_DECLARE_NON_COPYABLE (Clip)
    };

    //==============================================================================
    /** The clip object of a clip element: the live object already registered under its
        identifier, else a new, initialised one of the element's kind (null for an element of
        no known clip kind). An element without "id" gets a new one. */
    Clip::Ptr findOrCreateClip (const juce::ValueTree&, ClipOwner&);

    /** Makes the clip object of the class the element's type names (for an old "CLIP", its
        "type" keyword); null for other elements. */
    Clip::Ptr createClipObject (const juce::ValueTree&, EditItemID, ClipOwner&);
} // namespace ostrel::engine

namespace juce
{
    /** Exact, case-sensitive reading: any text but "loops" reads as beats; any value but loops writes "beats". */
    template <>
    struct VariantConverter<ostrel::engine::Clip::FollowActionDurationType>
    {
        using Type = ostrel::engine::Clip::FollowActionDurationType;

        static Type fromVar (const var& v) { return v.toString() == "loops" ? Type::loops : Type::beats; }
        static var toVar (Type t) { return t == Type::loops ? "loops" : "beats"; }
    };
} // namespace juce
