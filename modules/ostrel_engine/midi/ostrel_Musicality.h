#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** One chord quality, independent of its root: one of the 26 built-in types, or a custom
        chord with steps and a symbol of its own. Intervals are semitones above the root. */
    class Chord
    {
    public:
        /** The stored numbers of the chord types. */
        enum ChordType : int
        {
            invalidChord = -1,
            customChord = -2,
            majorTriad = 0,
            minorTriad,
            diminishedTriad,
            augmentedTriad,
            majorSixthChord,
            minorSixthChord,
            dominantSeventhChord,
            majorSeventhChord,
            minorSeventhChord,
            augmentedSeventhChord,
            diminishedSeventhChord,
            halfDiminishedSeventhChord,
            minorMajorSeventhChord,
            suspendedSecond,
            suspendedFourth,
            powerChord,
            majorNinthChord,
            dominantNinthChord,
            minorMajorNinthChord,
            minorDominantNinthChord,
            augmentedMajorNinthChord,
            augmentedDominantNinthChord,
            halfDiminishedNinthChord,
            halfDiminishedMinorNinthChord,
            diminishedNinthChord,
            diminishedMinorNinthChord
        };

        /** A built-in chord of the type (a major triad by default). */
        Chord (ChordType = majorTriad);

        /** A custom chord. */
        Chord (juce::Array<int> steps, juce::String symbol);

        ChordType getType() const noexcept { return type; }
        bool isValid() const noexcept { return type != invalidChord; }

        /** 0 to 25 in order. */
        static juce::Array<int> getAllChordTypes();

        juce::String getName() const;
        juce::String getShortName() const;
        juce::String getSymbol() const;
        juce::Array<int> getSteps() const;

        /** The steps with a positive inversion raising the lowest an octave that many times, a
            negative one lowering the highest. */
        juce::Array<int> getSteps (int inversion) const;

        /** type|symbol|step|step... */
        juce::String toString() const;
        static Chord fromString (const juce::String&);

        //==============================================================================
        // Chord names: a root letter, an optional "b" or "#", and a type text (Ebm7). A name that
        // starts with I, V, i or v is a roman numeral and is left alone.

        static bool isRomanNumeral (const juce::String& name);
        static juce::String getRootName (const juce::String& name);
        static juce::String getTypeText (const juce::String& name);
        static bool nameHasType (const juce::String& name, const juce::String& typeText);

        /** A long type text (maj7, min, dim ...) rewritten as its symbol; other names unchanged. */
        static juce::String convertLongTypeName (const juce::String& name);

    private:
        ChordType type;
        juce::Array<int> steps;
        juce::String symbol;
    };

    //==============================================================================
    /** A musical scale: its type, the step pattern of its degrees and the chords they carry. */
    class Scale
    {
    public:
        /** The scale types, stored as their numbers. A number outside 0 to 10 is kept as it is. */
        enum ScaleType : int
        {
            major = 0,
            minor = 1,
            ionian = 2,
            dorian = 3,
            phrygian = 4,
            lydian = 5,
            mixolydian = 6,
            aeolian = 7,
            locrian = 8,
            melodicMinor = 9,
            harmonicMinor = 10
        };

        /** A scale of an unknown type has no steps and no chords. */
        Scale (ScaleType = major);

        ScaleType getType() const noexcept { return type; }

        static juce::Array<ScaleType> getAllScaleTypes();
        static juce::String getNameForType (ScaleType);
        static juce::StringArray getAllScaleNames();

        /** The type with exactly this name; major when none has it. */
        static ScaleType getTypeFromName (const juce::String&);

        /** The semitone offsets of the degrees over the given number of octaves (at least one). */
        juce::Array<int> getSteps (int octaves = 1) const;

        /** "i" ... "vii". */
        static juce::StringArray getRomanNumerals();

        /** The degree's numeral: upper case over a major triad, "°" after a diminished one, upper
            case and "+" over an augmented one, lower case otherwise. Empty outside 0 to 6. */
        juce::String getRomanNumeral (int degree) const;

        /** Steps to the next degree: 0 a whole tone, 1 a half tone, 2 an augmented second. */
        juce::Array<int> stepCodes;
        juce::Array<Chord> triads, sixths, sevenths;

    private:
        ScaleType type;
    };
} // namespace ostrel::engine

namespace juce
{
    /** A scale type is stored as its number; a value that is not a number reads as 0 (major). */
    template <>
    struct VariantConverter<ostrel::engine::Scale::ScaleType>
    {
        static ostrel::engine::Scale::ScaleType fromVar (const var& v) { return static_cast<ostrel::engine::Scale::ScaleType> (static_cast<int> (v)); }
        static var toVar (ostrel::engine::Scale::ScaleType t) { return static_cast<int> (t); }
    };
} // namespace juce
