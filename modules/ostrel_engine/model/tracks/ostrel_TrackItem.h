#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/clips/ostrel_ClipPosition.h>
#include <ostrel_engine/model/edit/ostrel_EditItem.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class CollectionClip;
    class TempoSections;
    class TempoSequence;
    class Track;

    /** The base of everything that sits on a track's timeline: clips, key changes, the
        collection clips that stand for groups of clips. Shared through counted pointers. */
    class TrackItem : public EditItem
        , public Selectable
        , public juce::ReferenceCountedObject
    {
    public:
        /** The kinds of track item; the numbers are stored. */
        enum class Type : int
        {
            unknown = 0,
            wave = 1,
            midi = 2,
            edit = 3,
            step = 4,
            marker = 5,
            pitch = 6,
            timeSig = 7,
            collection = 8,
            video = 9,
            recording = 10,
            chord = 11,
            arranger = 12,
            container = 13
        };

        using Ptr = juce::ReferenceCountedObjectPtr<TrackItem>;

        TrackItem (Edit&, EditItemID, Type);
        ~TrackItem() override;

        //==============================================================================
        /** The track the item sits on, or null. */
        virtual Track* getTrack() const = 0;

        /** Whether the item belongs to a group of clips. */
        virtual bool isGrouped() const { return false; }

        /** The collection clip that stands for the item's group, or null. */
        virtual CollectionClip* getGroupClip() const { return nullptr; }

        /** The item's start and end in seconds, and the offset of its content. */
        virtual ClipPosition getPosition() const = 0;

        //==============================================================================
        /** The kind whose keyword is exactly this text (case matters, no trimming); unknown when
            none is. An old "CLIP" element keeps its kind in its "type" attribute this way. */
        static Type stringToType (const juce::String& keyword);

        /** The element type of an item of the kind ("AUDIOCLIP", "MIDICLIP" ...); a null
            identifier for the kinds that have no element of their own. */
        static juce::Identifier typeToIdentifier (Type);

        /** The translated default name of a new item of the kind; empty for kinds without one. */
        static juce::String getSuggestedNameForNewItem (Type);

        //==============================================================================
        // Beat positions, converted through the edit's tempo sequence after its pending updates.

        core::BeatPosition getStartBeat() const;
        core::BeatPosition getEndBeat() const;
        core::BeatRange getEditBeatRange() const;
        core::BeatDuration getLengthInBeats() const;

        /** The content offset in seconds times the tempo at the start (bpm / 60). */
        core::BeatDuration getOffsetInBeats() const;

        /** The time of the beat that lies this many beats after the start. */
        core::TimePosition getTimeOfRelativeBeat (core::BeatDuration) const;

        const Type type;

    private:
        JUCE_DECLARE_NON_COPYABLE (TrackItem)
    };

    //==============================================================================
    // Edit time in seconds and in beats, converted through a tempo sequence (which first applies
    // its pending updates) or through a given table of tempo sections.

    core::TimePosition toTimeWithTempo (core::BeatPosition, TempoSequence&);
    core::TimeRange toTimeWithTempo (core::BeatRange, TempoSequence&);
    core::BeatRange toBeatsWithTempo (core::TimeRange, TempoSequence&);
    core::BeatRange toBeatsWithSections (core::TimeRange, const TempoSections&);
} // namespace ostrel::engine
