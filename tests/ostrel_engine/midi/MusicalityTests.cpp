#include <gtest/gtest.h>
#include <ostrel_engine/midi/ostrel_Musicality.h>

using namespace ostrel::engine;

namespace
{
    juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
}

TEST (MusicalityTests, ChordStepsAndInversions)
{
    struct Case
    {
        Chord::ChordType type;
        int inversion;
        juce::Array<int> steps;
    };

    const Case cases[] = {
        { Chord::majorTriad, 0, { 0, 4, 7 } },    { Chord::majorTriad, 1, { 4, 7, 12 } },
        { Chord::majorTriad, -1, { -5, 0, 4 } },  { Chord::majorTriad, 3, { 12, 16, 19 } },
        { Chord::majorTriad, 4, { 16, 19, 24 } }, { Chord::majorTriad, -4, { -17, -12, -8 } },
        { Chord::powerChord, 1, { 7, 12 } },      { Chord::diminishedMinorNinthChord, 0, { 0, 3, 6, 9, 13 } },
        { Chord::invalidChord, 2, { 24 } },
    };

    for (auto& c : cases)
        EXPECT_EQ (Chord (c.type).getSteps (c.inversion), c.steps) << (int) c.type << " inversion " << c.inversion;

    // A stored inversion of any size is answered at once.
    EXPECT_EQ (Chord (Chord::powerChord).getSteps (2000000000), (juce::Array<int> { 12 * 524288, 7 + 12 * 524288 }));
}

TEST (MusicalityTests, ChordTextFormRoundTripsAndRejectsShortText)
{
    EXPECT_EQ (Chord (Chord::majorSeventhChord).toString(), "7||");

    auto builtIn = Chord::fromString ("7||");
    EXPECT_EQ (builtIn.getType(), Chord::majorSeventhChord);
    EXPECT_EQ (builtIn.getSymbol(), "M7");

    auto custom = Chord::fromString (Chord ({ 0, 4, 7 }, "mine").toString());
    EXPECT_EQ (custom.getType(), Chord::customChord);
    EXPECT_EQ (custom.getSteps(), (juce::Array<int> { 0, 4, 7 }));
    EXPECT_EQ (custom.getName(), "mine");

    EXPECT_EQ (Chord::fromString ("5").getType(), Chord::invalidChord);
    EXPECT_EQ (Chord::fromString ("5|").getType(), Chord::minorSixthChord);
}

TEST (MusicalityTests, ChordNamesAreTakenApart)
{
    EXPECT_EQ (Chord::getRootName ("Ebm7"), "Eb");
    EXPECT_EQ (Chord::getTypeText ("F#M7"), "M7");
    EXPECT_EQ (Chord::getTypeText ("IV7"), "IV7");
    EXPECT_TRUE (Chord::nameHasType ("Bbm", "m"));
    EXPECT_FALSE (Chord::nameHasType ("vi", ""));

    EXPECT_EQ (Chord::convertLongTypeName ("Bbmaj7"), "BbM7");
    EXPECT_EQ (Chord::convertLongTypeName ("C#dim"), "C#o");
    EXPECT_EQ (Chord::convertLongTypeName ("Dmin7"), "Dm7");
    EXPECT_EQ (Chord::convertLongTypeName ("IVmaj7"), "IVmaj7");
    EXPECT_EQ (Chord::convertLongTypeName ("Am"), "Am");
    EXPECT_EQ (Chord::convertLongTypeName (utf8 ("E\xc3\xb8")), utf8 ("E\xc3\xb8" "7"));
    EXPECT_EQ (Chord::convertLongTypeName (utf8 ("C\xc3\xb8" "7")), utf8 ("C\xc3\xb8" "7"));
}

TEST (MusicalityTests, ScalesGiveTheirDegreesChordsAndNumerals)
{
    EXPECT_EQ (Scale (Scale::major).getSteps(), (juce::Array<int> { 0, 2, 4, 5, 7, 9, 11 }));
    EXPECT_EQ (Scale (Scale::harmonicMinor).getSteps(), (juce::Array<int> { 0, 2, 3, 5, 7, 8, 11 }));
    EXPECT_EQ (Scale (Scale::major).getSteps (2).size(), 14);
    EXPECT_EQ (Scale (Scale::major).getSteps (2)[7], 12);

    const auto triadTypes = [] (Scale::ScaleType t)
    {
        juce::Array<int> types;

        for (auto& c : Scale (t).triads)
            types.add (c.getType());

        return types;
    };

    EXPECT_EQ (triadTypes (Scale::locrian), (juce::Array<int> { 2, 0, 1, 1, 0, 0, 1 }));
    EXPECT_EQ (triadTypes (Scale::dorian), (juce::Array<int> { 1, 1, 0, 0, 1, 2, 0 }));
    EXPECT_EQ (Scale (Scale::melodicMinor).sevenths[0].getType(), Chord::minorMajorSeventhChord);
    EXPECT_EQ (Scale (Scale::major).sixths[2].getType(), Chord::invalidChord);

    juce::StringArray numerals;

    for (int d = 0; d < 7; ++d)
        numerals.add (Scale (Scale::harmonicMinor).getRomanNumeral (d));

    const juce::StringArray expected { juce::String ("i"), utf8 ("ii\xc2\xb0"), juce::String ("III+"), juce::String ("iv"),
                                       juce::String ("V"), juce::String ("VI"), utf8 ("vii\xc2\xb0") };
    EXPECT_EQ (numerals, expected);

    EXPECT_EQ (Scale::getTypeFromName ("dorian"), Scale::major);
    EXPECT_EQ (Scale::getTypeFromName ("Aeolian"), Scale::aeolian);
    EXPECT_TRUE (Scale (static_cast<Scale::ScaleType> (42)).getSteps().isEmpty());
}
