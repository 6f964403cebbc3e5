#include "ostrel_Musicality.h"

namespace ostrel::engine
{
    namespace
    {
        struct ChordTypeInfo
        {
            const char* name;
            const char* shortName;
            const char* symbol; // UTF-8
            std::initializer_list<int> steps;
        };

        // "\xc3\xb8" is the half-diminished sign (U+00F8).
        const ChordTypeInfo chordTypes[] = {
            { "Major Triad", "major", "M", { 0, 4, 7 } },
            { "Minor Triad", "minor", "m", { 0, 3, 7 } },
            { "Diminished Triad", "dim", "o", { 0, 3, 6 } },
            { "Augmented Triad", "aug", "+", { 0, 4, 8 } },
            { "Major Sixth", "major 6", "6", { 0, 4, 7, 9 } },
            { "Minor Sixth", "minor 6", "m6", { 0, 3, 7, 9 } },
            { "Dominant Seventh", "dom 7", "7", { 0, 4, 7, 10 } },
            { "Major Seventh", "major 7", "M7", { 0, 4, 7, 11 } },
            { "Minor Seventh", "minor 7", "m7", { 0, 3, 7, 10 } },
            { "Augmented Seventh", "aug 7", "+7", { 0, 4, 8, 10 } },
            { "Diminished Seventh", "dim 7", "o7", { 0, 3, 6, 9 } },
            { "Half Diminished Seventh", "half dim 7", "\xc3\xb8" "7", { 0, 3, 6, 10 } },
            { "Minor Major Seventh", "min maj 7", "mM7", { 0, 3, 7, 11 } },
            { "Suspended Second", "sus 2", "sus2", { 0, 2, 7 } },
            { "Suspended Fourth", "sus 4", "sus4", { 0, 5, 7 } },
            { "Power", "power", "5", { 0, 7 } },
            { "Major Ninth", "major 9", "M9", { 0, 4, 7, 11, 14 } },
            { "Dominant Ninth", "dom 9", "9", { 0, 4, 7, 10, 14 } },
            { "Minor Major Ninth", "min maj 9", "mM9", { 0, 3, 7, 11, 14 } },
            { "Minor Dominant Ninth", "min dom 9", "m9", { 0, 3, 7, 10, 14 } },
            { "Augmented Major Ninth", "aug maj 9", "+M9", { 0, 4, 8, 11, 14 } },
            { "Augmented Dominant Ninth", "aug dom 9", "+9", { 0, 4, 8, 10, 14 } },
            { "Half Diminished Ninth", "half dim 9", "\xc3\xb8" "9", { 0, 3, 6, 10, 14 } },
            { "Half Diminished Minor Ninth", "half dim min 9", "\xc3\xb8" "b9", { 0, 3, 6, 10, 13 } },
            { "Diminished Ninth", "dim 9", "o9", { 0, 3, 6, 9, 14 } },
            { "Diminished Minor Ninth", "dim min 9", "ob9", { 0, 3, 6, 9, 13 } },
        };

        constexpr int numChordTypes = (int) std::size (chordTypes);

        const ChordTypeInfo* infoFor (Chord::ChordType t)
        {
            return juce::isPositiveAndBelow ((int) t, numChordTypes) ? &chordTypes[(int) t] : nullptr;
        }

        juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

        /** The text split at every separator, empty pieces kept. */
        juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator)
        {
            juce::StringArray parts;
            int start = 0;

            for (;;)
            {
                const auto next = text.indexOfChar (start, separator);

                if (next < 0)
                {
                    parts.add (text.substring (start));
                    return parts;
                }

                parts.add (text.substring (start, next));
                start = next + 1;
            }
        }

        bool isAccidental (juce::juce_wchar c) { return c == 'b' || c == '#'; }

        //==============================================================================
        const char* const scaleNames[] = { "Major",    "Minor",   "Ionian",  "Dorian",        "Phrygian",      "Lydian",
                                           "Mixolydian", "Aeolian", "Locrian", "Melodic Minor", "Harmonic Minor" };

        constexpr int numScaleTypes = (int) std::size (scaleNames);

        const int scaleStepCodes[numScaleTypes][7] = {
            { 0, 0, 1, 0, 0, 0, 1 }, { 0, 1, 0, 0, 1, 0, 0 }, { 0, 0, 1, 0, 0, 0, 1 }, { 0, 1, 0, 0, 0, 1, 0 },
            { 1, 0, 0, 0, 1, 0, 0 }, { 0, 0, 0, 1, 0, 0, 1 }, { 0, 0, 1, 0, 0, 1, 0 }, { 0, 1, 0, 0, 1, 0, 0 },
            { 1, 0, 0, 1, 0, 0, 0 }, { 0, 1, 0, 0, 0, 0, 1 }, { 0, 1, 0, 0, 1, 2, 1 },
        };

        // The chords of the major scale's degrees; the modes rotate them.
        const int majorTriads[7] = { 0, 1, 1, 0, 0, 1, 2 };
        const int majorSixths[7] = { 4, 5, -1, 4, 4, -1, -1 };
        const int majorSevenths[7] = { 7, 8, 8, 7, 6, 8, 11 };
        const int modeRotations[numScaleTypes] = { 0, 5, 0, 1, 2, 3, 4, 5, 6, -1, -1 };

        const int melodicMinorTriads[7] = { 1, 1, 3, 0, 0, 2, 2 };
        const int melodicMinorSevenths[7] = { 12, 8, 9, 6, 6, 11, 11 };
        const int harmonicMinorTriads[7] = { 1, 2, 3, 1, 0, 0, 2 };
        const int harmonicMinorSevenths[7] = { 12, 11, 9, 8, 6, 7, 10 };

        Chord chordOfType (int t) { return Chord (static_cast<Chord::ChordType> (t)); }
    } // namespace

    //==============================================================================
    Chord::Chord (ChordType t)
        : type (t)
    {
    }

    Chord::Chord (juce::Array<int> s, juce::String sym)
        : type (customChord)
        , steps (std::move (s))
        , symbol (std::move (sym))
    {
    }

    juce::Array<int> Chord::getAllChordTypes()
    {
        juce::Array<int> types;

        for (int i = 0; i < numChordTypes; ++i)
            types.add (i);

        return types;
    }

    juce::String Chord::getName() const
    {
        if (type == customChord)
            return symbol;

        auto* info = infoFor (type);
        return info != nullptr ? juce::String (info->name) : juce::String();
    }

    juce::String Chord::getShortName() const
    {
        if (type == customChord)
            return symbol;

        auto* info = infoFor (type);
        return info != nullptr ? juce::String (info->shortName) : juce::String();
    }

    juce::String Chord::getSymbol() const
    {
        if (type == customChord)
            return symbol;

        auto* info = infoFor (type);
        return info != nullptr ? utf8 (info->symbol) : juce::String();
    }

    juce::Array<int> Chord::getSteps() const
    {
        if (type == customChord)
            return steps;

        juce::Array<int> result;

        if (auto* info = infoFor (type))
            for (auto s : info->steps)
                result.add (s);

        return result;
    }

    juce::Array<int> Chord::getSteps (int inversion) const
    {
        auto result = getSteps();

        // A stored inversion may be any number: n inversions of n steps raise every step an
        // octave, so whole cycles are applied at once instead of one by one.
        constexpr int maximumInversion = 1 << 20;
        inversion = juce::jlimit (-maximumInversion, maximumInversion, inversion);

        if (inversion == 0)
            return result;

        const int direction = inversion > 0 ? 1 : -1;
        int remaining = std::abs (inversion);

        if (result.isEmpty())
        {
            result.add (12 * direction);
            --remaining;
        }

        const int n = result.size();
        const int cycles = remaining / n;

        for (int i = remaining % n; --i >= 0;)
        {
            if (direction > 0)
            {
                const auto first = result.getFirst();
                result.remove (0);
                result.add (first + 12);
            }
            else
            {
                const auto last = result.getLast();
                result.removeLast();
                result.insert (0, last - 12);
            }
        }

        for (auto& s : result)
            s += 12 * cycles * direction;

        return result;
    }

    juce::String Chord::toString() const
    {
        juce::StringArray stepTexts;

        for (auto s : steps)
            stepTexts.add (juce::String (s));

        return juce::String ((int) type) + "|" + symbol + "|" + stepTexts.joinIntoString ("|");
    }

    Chord Chord::fromString (const juce::String& text)
    {
        const auto parts = splitKeepingEmpty (text, '|');

        if (parts.size() < 2)
            return Chord (invalidChord);

        juce::Array<int> s;

        for (int i = 2; i < parts.size(); ++i)
            if (parts[i].isNotEmpty())
                s.add (parts[i].getIntValue());

        Chord c (std::move (s), parts[1]);
        c.type = static_cast<ChordType> (parts[0].getIntValue());
        return c;
    }

    //==============================================================================
    bool Chord::isRomanNumeral (const juce::String& name)
    {
        const auto c = name[0];
        return c == 'I' || c == 'V' || c == 'i' || c == 'v';
    }

    juce::String Chord::getRootName (const juce::String& name)
    {
        if (isRomanNumeral (name))
            return name;

        return name.substring (0, isAccidental (name[1]) ? 2 : 1);
    }

    juce::String Chord::getTypeText (const juce::String& name)
    {
        if (isRomanNumeral (name))
            return name;

        return name.substring (isAccidental (name[1]) ? 2 : 1);
    }

    bool Chord::nameHasType (const juce::String& name, const juce::String& typeText)
    {
        if (isRomanNumeral (name))
            return false;

        auto rest = name;

        if (juce::String ("ABCDEFG").containsChar (rest[0]))
            rest = rest.substring (1);

        if (isAccidental (rest[0]))
            rest = rest.substring (1);

        return rest == typeText;
    }

    juce::String Chord::convertLongTypeName (const juce::String& name)
    {
        struct LongName
        {
            const char* text;
            ChordType chordType;
        };

        static const LongName longNames[] = {
            { "maj", majorTriad },          { "min", minorTriad },           { "dim", diminishedTriad },
            { "aug", augmentedTriad },      { "maj6", majorSixthChord },     { "min6", minorSixthChord },
            { "dom7", dominantSeventhChord }, { "maj7", majorSeventhChord }, { "min7", minorSeventhChord },
            { "aug7", augmentedSeventhChord }, { "dim7", diminishedSeventhChord },
            { "\xc3\xb8", halfDiminishedSeventhChord }, { "\xc3\xb8" "7", halfDiminishedSeventhChord },
        };

        for (auto& l : longNames)
            if (nameHasType (name, utf8 (l.text)))
                return getRootName (name) + Chord (l.chordType).getSymbol();

        return name;
    }

    //==============================================================================
    Scale::Scale (ScaleType t)
        : type (t)
    {
        if (! juce::isPositiveAndBelow ((int) t, numScaleTypes))
            return;

        for (int i = 0; i < 7; ++i)
            stepCodes.add (scaleStepCodes[(int) t][i]);

        for (int d = 0; d < 7; ++d)
        {
            if (const auto rotation = modeRotations[(int) t]; rotation >= 0)
            {
                const auto m = (d + rotation) % 7;
                triads.add (chordOfType (majorTriads[m]));
                sixths.add (chordOfType (majorSixths[m]));
                sevenths.add (chordOfType (majorSevenths[m]));
            }
            else
            {
                const bool melodic = t == melodicMinor;
                triads.add (chordOfType (melodic ? melodicMinorTriads[d] : harmonicMinorTriads[d]));
                sixths.add (Chord (Chord::invalidChord));
                sevenths.add (chordOfType (melodic ? melodicMinorSevenths[d] : harmonicMinorSevenths[d]));
            }
        }
    }

    juce::Array<Scale::ScaleType> Scale::getAllScaleTypes()
    {
        juce::Array<ScaleType> types;

        for (int i = 0; i < numScaleTypes; ++i)
            types.add (static_cast<ScaleType> (i));

        return types;
    }

    juce::String Scale::getNameForType (ScaleType t)
    {
        return juce::isPositiveAndBelow ((int) t, numScaleTypes) ? juce::String (scaleNames[(int) t]) : juce::String();
    }

    juce::StringArray Scale::getAllScaleNames()
    {
        juce::StringArray names;

        for (auto* n : scaleNames)
            names.add (n);

        return names;
    }

    Scale::ScaleType Scale::getTypeFromName (const juce::String& name)
    {
        for (int i = 0; i < numScaleTypes; ++i)
            if (name == scaleNames[i])
                return static_cast<ScaleType> (i);

        return major;
    }

    juce::Array<int> Scale::getSteps (int octaves) const
    {
        juce::Array<int> offsets;

        if (stepCodes.isEmpty())
            return offsets;

        offsets.add (0);
        int sum = 0;

        for (int i = 0; i < stepCodes.size() - 1; ++i)
        {
            const auto code = stepCodes[i];
            sum += code == 0 ? 2 : code == 1 ? 1 : code == 2 ? 3 : 0;
            offsets.add (sum);
        }

        const auto oneOctave = offsets;

        for (int k = 1; k < octaves; ++k)
            for (auto o : oneOctave)
                offsets.add (12 * k + o);

        return offsets;
    }

    juce::StringArray Scale::getRomanNumerals()
    {
        return { "i", "ii", "iii", "iv", "v", "vi", "vii" };
    }

    juce::String Scale::getRomanNumeral (int degree) const
    {
        if (! juce::isPositiveAndBelow (degree, 7) || ! juce::isPositiveAndBelow (degree, triads.size()))
            return {};

        const auto numeral = getRomanNumerals()[degree];

        switch (triads[degree].getType())
        {
            case Chord::majorTriad: return numeral.toUpperCase();
            case Chord::diminishedTriad: return numeral + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
            case Chord::augmentedTriad: return numeral.toUpperCase() + "+";
            default: return numeral;
        }
    }
} // namespace ostrel::engine
