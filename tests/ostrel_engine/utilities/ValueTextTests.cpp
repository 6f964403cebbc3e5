#include <gtest/gtest.h>

#include <ostrel_engine/utilities/ostrel_ValueTexts.h>

using namespace ostrel::engine;

TEST (ValueTexts, DbStringToDbReadsTypedDecibels)
{
    const std::pair<const char*, float> cases[] = {
        { "-12.5 dB", -12.5f },
        { "-INF", -100.0f },
        { "-INF dB", -100.0f },
        { "inf", 0.0f }, // only "INF" in capitals means silence
        { "+3dB", 3.0f },
        { "0", 0.0f },
        { "", 0.0f },
        { "dB", 0.0f },
        { "gain: 6.02 dB", 6.02f },
        { "1,5", 15.0f }, // the comma is dropped with the other characters
    };

    for (auto [text, expected] : cases)
        EXPECT_FLOAT_EQ (dbStringToDb (text), expected) << text;
}

TEST (ValueTexts, PanStringShowsTheSide)
{
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "Centre" },
        { 0.0009f, "Centre" },
        { -0.0009f, "Centre" },
        { -1.0f, "-1.000 Left" },
        { -0.5f, "-0.500 Left" },
        { 0.25f, "+0.250 Right" },
        { 1.0f, "+1.000 Right" },
        { 0.001f, "+0.001 Right" },
    };

    for (auto [pan, expected] : cases)
        EXPECT_EQ (getPanString (pan), juce::String (expected)) << pan;
}

TEST (ValueTexts, SemitonesAsStringUsesTheSingularOnlyForExactlyOne)
{
    const std::pair<double, const char*> cases[] = {
        { 2.0, "+2 semitones" },
        { 1.0, "+1 semitone" },
        { -1.0, "-1 semitone" },
        { 0.0, "0 semitones" },
        { 0.5, "+0.50 semitones" },
        { 1.004, "+1 semitones" },
        { 12.0, "+12 semitones" },
        { -12.003, "-12 semitones" },
        { -0.25, "-0.25 semitones" },
        { 0.999, "+1.00 semitones" },
    };

    for (auto [semitones, expected] : cases)
        EXPECT_EQ (getSemitonesAsString (semitones), juce::String (expected)) << semitones;
}

TEST (ValueTexts, TextsAreTranslated)
{
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
        "language: Test\n"
        "\"Centre\" = \"Mitte\"\n"
        "\"Left\" = \"Links\"\n"
        "\"1 semitone\" = \"1 Halbton\"\n"
        "\"33 semitones\" = \"33 Halbtoene\"\n",
        false));

    EXPECT_EQ (getPanString (0.0f), "Mitte");
    EXPECT_EQ (getPanString (-0.5f), "-0.500 Links");
    EXPECT_EQ (getSemitonesAsString (-1.0), "-1 Halbton");
    EXPECT_EQ (getSemitonesAsString (7.0), "+7 Halbtoene");

    juce::LocalisedStrings::setCurrentMappings (nullptr);
}
