#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <memory>
#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_engine/midi/ostrel_Musicality.h>
#include <ostrel_engine/model/edit/ostrel_AtomicWrapper.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeAllEventListener.h>

namespace ostrel::engine
{
    class ChordClip;
    class Clip;
    class Edit;
    class MidiList;
    class MidiNote;

    /** Turns a chord progression into the notes of its clip: an arpeggio, block chords played to
        a rhythm, a grid of candidate melody notes, or a bass line played to a rhythm.

        It is the view of a clip's "PATTERNGENERATOR" element. The progression is its
        "PROGRESSION" child (one "PROGRESSIONITEM" per chord); the rhythms of the chord and bass
        patterns are the "CHORDPATTERN" and "BASSPATTERN" children, bars holding notes. Every
        change goes through the edit's undo manager. Only a generator of a MIDI clip writes
        notes; the key and scale come from the generator itself, the edit's key track or the
        chord clips of the chord track. Message thread only.
    */
    class PatternGenerator : public ValueTreeAllEventListener
    {
    public:
        /** The pattern that is generated, stored as "mode". */
        enum class Mode : int
        {
            off = 0,
            arpeggio = 1,
            chords = 2,
            bass = 3,
            melody = 4
        };

        /** One chord of a progression: the view of a "PROGRESSIONITEM". */
        class ProgressionItem
        {
        public:
            /** Binds the item's values, to the edit's undo manager unless withoutUndo is set, and
                turns an older "name" into "chordName". */
            ProgressionItem (PatternGenerator&, const juce::ValueTree&, bool withoutUndo);

            /** Stores the name (a numeral in its stored form) and empties "pitches". */
            void setChordName (const juce::String&);

            /** Replaces the root of a named chord, keeping its type. */
            void setRootNote (int noteNumber);

            /** The root's name followed by the type's symbol; "pitches" is emptied. */
            void setChord (int rootNoteNumber, Chord::ChordType);

            bool isRomanNumeral() const;

            /** The chord that the item plays in the scale; invalid for an unknown symbol. */
            Chord getChord (const Scale&) const;

            /** The chord's root: the key root plus the degree's offset for a numeral, the pitch
                class of the named root otherwise. */
            int getRootNote (int keyRoot, const Scale&) const;

            juce::String getDisplayName() const;

            /** The chord as a note name and a symbol, in the accidentals of the key where it plays. */
            juce::String getSpelledName() const;

            PatternGenerator& generator;
            juce::ValueTree state;

            juce::CachedValue<juce::String> chordName, pitches;
            juce::CachedValue<core::BeatDuration> lengthInBeats;
            juce::CachedValue<int> octave, inversion;

        private:
            JUCE_DECLARE_NON_COPYABLE (ProgressionItem)
        };

        PatternGenerator (Clip&, juce::ValueTree);
        ~PatternGenerator() override;

        //==============================================================================
        /** The scale at a beat of the clip's content. */
        Scale getScale (double contentBeat) const;

        /** The key root at a beat of the clip's content, normally a pitch class 0 to 11. */
        int getRootNote (double contentBeat) const;

        /** The first chord clip of the edit's chord track that covers the time and has a generator. */
        ChordClip* findChordClipAt (core::TimePosition) const;

        //==============================================================================
        juce::StringArray getDegreeNames() const;
        juce::StringArray getSeventhDegreeNames() const;
        juce::String formatChordName (const juce::String&) const;

        /** One name per item; with storedForm the names as stored. */
        juce::StringArray getChordNames (bool storedForm) const;

        //==============================================================================
        // Editing the progression (through the edit's undo manager).

        /** At most 64 names are kept. */
        void setChordProgression (const juce::StringArray& names);
        void addChord (const juce::String& name);
        void addChord (const juce::String& name, const juce::String& pitchesText);
        void duplicateItem (int index);
        void removeItem (int index);
        void removeItems (int firstIndex, int count);
        void moveItem (int fromIndex, int toIndex);
        void clearProgression();

        /** Replaces the progression by copies of the tree's children. */
        void copyProgressionFrom (const juce::ValueTree&);

        /** Replaces the "CHORDPATTERN" / "BASSPATTERN" child by the tree itself. */
        void setChordPattern (const juce::ValueTree&);
        void setBassPattern (const juce::ValueTree&);

        /** Keeps every item at most 1024 beats long. */
        void limitItemLengths();

        /** The items of the progression, in playing order. */
        const juce::Array<ProgressionItem*>& getItems() const;

        //==============================================================================
        // Automatic regeneration after the clip moves, while its notes are as generated.

        void setAutoUpdate (bool);
        bool isUnchangedSinceGenerated() const;
        void updateHash();

        /** A value that changes with any note of the list; form 2 is the stored one. */
        static juce::int64 getNotesHash (const MidiList&, int form);

        //==============================================================================
        /** Replaces the clip's notes by the pattern of the current mode and stores their hash. */
        void generatePattern();

        /** Removes every event of the clip's current sequence. */
        void clearPattern();

        void generateArpPattern();
        void generateChordPattern();
        void generateMelodyPattern();
        void generateBassPattern();

        /** The progression a generation walks, as working items bound to no undo manager, and
            how far into the first of them the clip's content starts. With keepWholeProgression
            a progression taken from the chord track is not trimmed to the clip's start. */
        void getProgressionItems (double& startOffset, juce::OwnedArray<ProgressionItem>& items, bool keepWholeProgression);

        /** Adds the note, cut to the clip; null for a note outside 0 to 127 or the clip. */
        MidiNote* addPatternNote (MidiList&, int noteNumber, double startBeat, double lengthInBeats, int velocity, int colour,
                                  juce::UndoManager*);

        /** Every arpeggio style for the current step count and direction, the ascending one first. */
        juce::StringArray getArpStyles() const;

        //==============================================================================
        Clip& clip;
        Edit& edit;
        juce::ValueTree state;

        juce::CachedValue<Mode> mode;
        juce::CachedValue<Scale::ScaleType> scaleType;
        juce::CachedValue<bool> autoUpdate, arpUpDown, arpPlayroot, allNotes, octaveUp, octaveDown, spread;
        juce::CachedValue<float> arpPatternLength, velocity, gate;
        juce::CachedValue<core::BeatDuration> melodyNoteLength;
        juce::CachedValue<juce::String> arpStyle;
        juce::CachedValue<int> scaleRoot, arpSteps, octave;
        juce::CachedValue<juce::int64> hash;

        static constexpr int maximumNumberOfItems = 64;

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChanged() override {}

        /** Called once when the edit has finished loading. */
        void editFinishedLoading();

    private:
        class ProgressionList;
        class AutoUpdateManager;

        std::unique_ptr<ProgressionList> progressionList;
        std::unique_ptr<juce::Timer> loadFinishedCallback;
        std::unique_ptr<AutoUpdateManager> autoUpdateManager;

        juce::UndoManager* getUndoManager() const;
        juce::ValueTree getProgressionState();
        core::TimePosition timeOfContentBeat (double contentBeat) const;
        double contentBeatOf (const Clip&, core::TimePosition) const;
        int keyTrackRootAt (double contentBeat) const;
        Scale::ScaleType keyTrackScaleAt (core::TimePosition) const;
        void addProgressionItemTree (const juce::String& name, const juce::String& pitchesText);

        JUCE_DECLARE_NON_COPYABLE (PatternGenerator)
    };

    /** The generator of a clip, over its "PATTERNGENERATOR" tree. */
    std::unique_ptr<PatternGenerator> createPatternGenerator (Clip&, const juce::ValueTree&);
} // namespace ostrel::engine

namespace juce
{
    /** A mode is stored as its number. */
    template <>
    struct VariantConverter<ostrel::engine::PatternGenerator::Mode>
    {
        static ostrel::engine::PatternGenerator::Mode fromVar (const var& v)
        {
            return static_cast<ostrel::engine::PatternGenerator::Mode> (static_cast<int> (v));
        }

        static var toVar (ostrel::engine::PatternGenerator::Mode m) { return static_cast<int> (m); }
    };
} // namespace juce
