#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    class EditSnapshotList;
    class Engine;
    class ProjectItem;

    /** A read-only summary of a stored edit, named by its project item: its tree as last saved
        or read, and the facts that are wanted without loading it (tracks, flags, nested edits,
        sources, tempo, time signature, key, loop range, markers, length and the time of its
        last significant change).

        There is at most one snapshot per project item in the process (getEditSnapshot). Used on
        the thread that owns the edits (the message thread in normal use).
    */
    class EditSnapshot : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<EditSnapshot>;

        /** The snapshot of the item, made and read from its file when there is none yet; null for
            a null identifier. */
        static Ptr getEditSnapshot (Engine&, ProjectItemID);

        ~EditSnapshot() override;

        /** Told by refreshAndNotify(). */
        struct Listener
        {
            virtual ~Listener() = default;
            virtual void editSnapshotChanged (EditSnapshot&) = 0;
        };

        /** A listener is added once only. */
        void addListener (Listener*);
        void removeListener (Listener*);

        struct Marker
        {
            juce::String name;
            juce::uint32 colour = 0; // ARGB
            core::TimeRange range;
        };

        //==============================================================================
        /** Takes a copy of the tree (as it is now) and the length; re-reads nothing, tells nobody. */
        void setState (const juce::ValueTree&, core::TimeDuration length);

        /** Reads the summary from the state again. */
        void rebuildCache();

        /** rebuildCache(), then tells every listener. */
        void refreshAndNotify();

        /** Reads the file of the project item again, when the item is found. */
        void reloadFromProjectItem();

        /** Reads the item's file into the state and the summary. Only an XML "EDIT" document
            replaces the state; anything else leaves the summary empty. */
        void reloadFrom (ProjectItem&);

        /** This snapshot and every snapshot it nests through edit clips, directly or not, each
            once, depth-first. */
        juce::ReferenceCountedArray<EditSnapshot> getNestedEditObjects();

        /** The track number of the n-th audio track (from 0), or -1. */
        int getTrackIndexOfAudioTrack (int n) const;

        //==============================================================================
        ProjectItemID getID() const noexcept { return itemID; }
        const juce::File& getSourceFile() const noexcept { return sourceFile; }
        const juce::ValueTree& getState() const noexcept { return state; }
        juce::int64 getLastSaveTime() const noexcept { return lastSaveTime; }
        const juce::String& getName() const noexcept { return name; }
        int getNumTracks() const noexcept { return numTracks; }
        int getNumAudioTracks() const noexcept { return numAudioTracks; }
        const juce::StringArray& getTrackNames() const noexcept { return trackNames; }
        bool isAudioTrack (int track) const noexcept { return audioTrackFlags[track]; }
        bool isTrackMuted (int track) const noexcept { return muteFlags[track]; }
        bool isTrackSolo (int track) const noexcept { return soloFlags[track]; }
        bool isTrackSoloIsolate (int track) const noexcept { return soloIsolateFlags[track]; }
        const juce::Array<juce::int64>& getTrackIDs() const noexcept { return trackIDs; }
        const juce::Array<ProjectItemID>& getEditClipSources() const noexcept { return editClipSources; }
        const juce::Array<ProjectItemID>& getAllSources() const noexcept { return allSources; }
        core::TimeDuration getLength() const noexcept { return length; }
        core::TimeRange getLoopRange() const noexcept { return loopRange; }
        bool hasLoopRange() const noexcept { return loopRangeSet; }
        double getTempo() const noexcept { return tempo; }
        int getTimeSigNumerator() const noexcept { return timeSigNumerator; }
        int getTimeSigDenominator() const noexcept { return timeSigDenominator; }
        int getPitch() const noexcept { return pitch; }
        const juce::Array<Marker>& getMarkers() const noexcept { return markers; }

        Engine& engine;

    private:
        EditSnapshot (Engine&, ProjectItemID);

        std::shared_ptr<EditSnapshotList> list;
        const ProjectItemID itemID;
        juce::File sourceFile;
        juce::ValueTree state;
        juce::int64 lastSaveTime = 0;
        juce::String name;
        int numTracks = 0, numAudioTracks = 0;
        juce::StringArray trackNames;
        juce::BigInteger audioTrackFlags, muteFlags, soloFlags, soloIsolateFlags;
        juce::Array<juce::int64> trackIDs;
        juce::Array<ProjectItemID> editClipSources, allSources;
        core::TimeDuration length;
        core::TimeRange loopRange;
        bool loopRangeSet = false;
        double tempo = 0.0;
        int timeSigNumerator = 4, timeSigDenominator = 4, pitch = 60;
        juce::Array<Marker> markers;
        juce::ListenerList<Listener> listeners;

        void clearSummary();
        void readSummary (const juce::ValueTree& root);
        void readTracks (const juce::ValueTree& parent, int& audioTrackNumber);
        void readMarkers (const juce::ValueTree& markerTrack);

        JUCE_DECLARE_NON_COPYABLE (EditSnapshot)
    };
} // namespace ostrel::engine
