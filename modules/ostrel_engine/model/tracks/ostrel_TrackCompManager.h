#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/model/edit/ostrel_EditItemID.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/utilities/ostrel_ColourConverter.h>

namespace ostrel::engine
{
    class Edit;
    class Track;

    /** The comp groups of an edit, kept in its "TRACKCOMPS" element.

        A comp group builds one performance out of takes on several audio tracks: it is a row of
        contiguous sections along the timeline, each naming the one track heard during it (or
        none, a gap). A track joins a group through its "compGroup" index. Every change goes
        through the edit's undo manager. Message thread only.
    */
    class TrackCompManager
    {
    public:
        explicit TrackCompManager (Edit&);
        ~TrackCompManager();

        /** Binds the manager to the edit's "TRACKCOMPS" element and builds its groups. */
        void initialise (const juce::ValueTree& trackComps);

        //==============================================================================
        /** One section of a group: a "COMPSECTION" element, whose cached values follow it. */
        class CompSection : public juce::ReferenceCountedObject
        {
        public:
            explicit CompSection (const juce::ValueTree&);

            /** Reads "track" and "end" again. */
            void updateFrom (const juce::Identifier& property);

            juce::ValueTree state;

            /** The track heard during the section; invalid for a gap. */
            EditItemID track;

            /** Where the section ends, in the group's unit; it starts where the one before ends. */
            double end = 0.0;

        private:
            JUCE_DECLARE_WEAK_REFERENCEABLE (CompSection)
            JUCE_DECLARE_NON_COPYABLE (CompSection)
        };

        //==============================================================================
        /** One comp group: a "TRACKCOMP" element and its sections, in ascending order of end. */
        class TrackComp : public Selectable
            , public juce::ReferenceCountedObject
            , public ValueTreeObjectList<CompSection>
        {
        public:
            using Ptr = juce::ReferenceCountedObjectPtr<TrackComp>;

            /** The unit of the section ends; stored as the number. */
            enum class TimeFormat
            {
                seconds = 0,
                beats = 1
            };

            TrackComp (Edit&, const juce::ValueTree&);
            ~TrackComp() override;

            /** "Track Comp Group", translated. */
            juce::String getSelectableDescription() override;

            /** A section with its place in the row. */
            struct SectionRange
            {
                CompSection* section = nullptr;
                double start = 0.0, end = 0.0;
            };

            /** The sections that name the track (every section for null), each with its start
                and end in the group's unit. */
            juce::Array<SectionRange> getSectionsForTrack (const Track*) const;

            /** Where the track is heard, in seconds: its sections widened by half the crossfade
                on each side, neighbours meeting in the middle of their overlap. */
            juce::Array<core::TimeRange> getTimeRanges (const Track*, double crossfadeSeconds) const;

            /** The stretches between the heard ranges, the last one running on to the largest
                double. */
            static juce::Array<core::TimeRange> getMuteTimes (const juce::Array<core::TimeRange>& heardRanges);

            /** The span, in seconds, of every section that names a track, widened by half the
                engine's comp crossfade; the empty range at 0 when none does. */
            core::TimeRange getTimeRange() const;

            /** Adds a section ending at the time and sorts the sections by end. */
            juce::ValueTree addSection (EditItemID track, double endTime, juce::UndoManager*);
            CompSection* addSection (juce::ReferenceCountedObjectPtr<Track>, double endTime);

            /** Splits the section holding the time: a new section for its track ends there. */
            CompSection* splitSectionAtTime (double time);

            /** Takes the section out of the row, leaving a gap where a heard section follows. */
            void removeSection (CompSection*);

            /** Moves the section by the delta, keeping its length; sections it comes to cover go. */
            CompSection* moveSection (CompSection*, double delta);

            /** Moves the section's end; a section is never shorter than 0.01. */
            CompSection* moveSectionEndTime (CompSection*, double newEnd);

            /** Removes every section but the exception that lies wholly within the range; returns
                how many went. */
            int removeSectionsWithinRange (juce::Range<double>, CompSection* except);

            static void setSectionTrack (juce::ValueTree& section, EditItemID, juce::UndoManager*);

            /** Converts every stored end after the group's unit changed from one to the other.
                The caller stores the new unit first. */
            void convertSectionEnds (TimeFormat from, TimeFormat to);

            juce::Array<CompSection*> getSections() const { return objects; }

            juce::ValueTree state;
            Edit& edit;
            juce::CachedValue<juce::String> name;
            juce::CachedValue<juce::Colour> includedColour, excludedColour;
            juce::CachedValue<TimeFormat> timeFormat;

        private:
            bool isSuitableType (const juce::ValueTree&) const override;
            CompSection* createNewObject (const juce::ValueTree&) override;
            void deleteObject (CompSection*) override;
            void newObjectAdded (CompSection*) override {}
            void objectRemoved (CompSection*) override {}
            void objectOrderChanged() override {}
            void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

            double toSeconds (double timeInGroupUnit) const;
            void setSectionEnd (CompSection&, double newEnd);

            JUCE_DECLARE_NON_COPYABLE (TrackComp)
        };

        //==============================================================================
        /** The groups, in step with the children of "TRACKCOMPS". */
        class TrackCompList : public ValueTreeObjectList<TrackComp>
        {
        public:
            TrackCompList (Edit&, const juce::ValueTree&);
            ~TrackCompList() override;

            Edit& edit;

        private:
            bool isSuitableType (const juce::ValueTree&) const override;
            TrackComp* createNewObject (const juce::ValueTree&) override;
            void deleteObject (TrackComp*) override;
            void newObjectAdded (TrackComp*) override {}
            void objectRemoved (TrackComp*) override {}
            void objectOrderChanged() override {}

            JUCE_DECLARE_NON_COPYABLE (TrackCompList)
        };

        //==============================================================================
        int getNumGroups() const;

        /** The group at the index, or null. */
        TrackComp* getTrackComp (int index) const;

        /** Every group's name in order; one without a name is shown as "Comp Group" and its index. */
        juce::StringArray getCompNames() const;

        /** "<None>" for -1; else the group's name, or "Comp Group" and the index. */
        juce::String getCompName (int index) const;

        /** Renames the group at the index; nothing without a group there. */
        void setCompName (int index, const juce::String&);

        /** Appends a group with the name; returns its index. */
        int addGroup (const juce::String& name);

        Edit& edit;
        juce::ValueTree state;

    private:
        std::unique_ptr<TrackCompList> trackCompList;

        JUCE_DECLARE_NON_COPYABLE (TrackCompManager)
    };
} // namespace ostrel::engine

namespace juce
{
    /** Stored as its number; anything but 1 reads as seconds. */
    template <>
    struct VariantConverter<ostrel::engine::TrackCompManager::TrackComp::TimeFormat>
    {
        using Type = ostrel::engine::TrackCompManager::TrackComp::TimeFormat;

        static Type fromVar (const var& v) { return static_cast<int> (v) == 1 ? Type::beats : Type::seconds; }
        static var toVar (Type t) { return static_cast<int> (t); }
    };
} // namespace juce
