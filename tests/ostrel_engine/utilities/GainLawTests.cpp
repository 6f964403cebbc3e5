#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <juce_audio_basics/juce_audio_basics.h>
#include <ostrel_engine/utilities/ostrel_AudioUtilities.h>
#include <ostrel_engine/utilities/ostrel_PanLaw.h>

using namespace ostrel::engine;

namespace
{
    const float unityPosition = std::exp (-0.3f); // 0 dB on the fader

    std::int32_t intAt (const juce::AudioBuffer<float>& buffer, int channel, int index)
    {
        std::int32_t value;
        std::memcpy (&value, buffer.getReadPointer (channel) + index, sizeof (value));
        return value;
    }
} // namespace

TEST (FaderLaw, MapsPositionsToDecibelsAndGains)
{
    EXPECT_FLOAT_EQ (sliderPositionToDb (1.0f), 6.0f);
    EXPECT_NEAR (sliderPositionToDb (unityPosition), 0.0f, 1.0e-5f);
    EXPECT_NEAR (sliderPositionToDb (0.5f), 20.0f * std::log (0.5f) + 6.0f, 1.0e-5f);
    EXPECT_EQ (sliderPositionToDb (0.0f), -100.0f);
    EXPECT_EQ (sliderPositionToDb (-0.5f), -100.0f);

    EXPECT_FLOAT_EQ (dbToSliderPosition (6.0f), 1.0f);
    EXPECT_NEAR (dbToSliderPosition (0.0f), 0.7408182f, 1.0e-6f);
    EXPECT_EQ (dbToSliderPosition (-100.0f), 0.0f);
    EXPECT_EQ (dbToSliderPosition (-120.0f), 0.0f);

    EXPECT_NEAR (sliderPositionToGain (1.0f), 1.9952623f, 1.0e-5f);
    EXPECT_NEAR (sliderPositionToGain (unityPosition), 1.0f, 1.0e-5f);
    EXPECT_EQ (sliderPositionToGain (0.0f), 0.0f);
    EXPECT_EQ (sliderPositionToGain (-1.0f), 0.0f);

    for (auto db : { -60.0f, -12.5f, 0.0f, 3.0f, 6.0f })
        EXPECT_NEAR (sliderPositionToDb (dbToSliderPosition (db)), db, 1.0e-4f) << db;
}

TEST (PanLawGains, FollowEachLaw)
{
    struct Case
    {
        PanLaw law;
        float position, pan, left, right;
    };

    const auto g = 1.0f;
    const auto half = 0.5f;
    const auto sqrtHalf = std::sqrt (0.5f);

    const Case cases[] = {
        // The linear law keeps both sides at the centre and doubles one side at a hard pan.
        { PanLaw::linear, unityPosition, 0.0f, g, g },
        { PanLaw::linear, unityPosition, -1.0f, 2.0f * g, 0.0f },
        { PanLaw::linear, unityPosition, 0.5f, 0.5f * g, 1.5f * g },
        { PanLaw::linear, dbToSliderPosition (-6.0206f), -1.0f, 1.0f, 0.0f },
        // The sine laws at the centre: -2.5, -3, -4.5 and -6 dB.
        { PanLaw::minus2_5dBCenter, unityPosition, 0.0f, std::pow (sqrtHalf, 0.8333333f), std::pow (sqrtHalf, 0.8333333f) },
        { PanLaw::minus3dBCenter, unityPosition, 0.0f, sqrtHalf, sqrtHalf },
        { PanLaw::minus4_5dBCenter, unityPosition, 0.0f, std::pow (sqrtHalf, 1.5f), std::pow (sqrtHalf, 1.5f) },
        { PanLaw::minus6dBCenter, unityPosition, 0.0f, half, half },
        { PanLaw::minus6dBCenter, 1.0f, 0.0f, 0.5f * 1.9952623f, 0.5f * 1.9952623f },
        { PanLaw::minus6dBCenter, unityPosition, 1.0f, 0.0f, g },
        { PanLaw::minus3dBCenter, unityPosition, -1.0f, g, 0.0f },
        { PanLaw::minus3dBCenter, unityPosition, 0.5f, std::sin (0.25f * juce::MathConstants<float>::halfPi), std::sin (0.75f * juce::MathConstants<float>::halfPi) },
        // useDefault passed unresolved, and unknown values, act as -3 dB.
        { PanLaw::useDefault, unityPosition, 0.0f, sqrtHalf, sqrtHalf },
        { static_cast<PanLaw> (17), unityPosition, 0.0f, sqrtHalf, sqrtHalf },
        // Silence.
        { PanLaw::minus3dBCenter, 0.0f, 0.3f, 0.0f, 0.0f },
        { PanLaw::linear, -1.0f, 0.3f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        float left = -1.0f, right = -1.0f;
        getGainsFromSliderPositionAndPan (c.position, c.pan, c.law, left, right);
        EXPECT_NEAR (left, c.left, 1.0e-5f) << "law " << static_cast<int> (c.law) << " pan " << c.pan;
        EXPECT_NEAR (right, c.right, 1.0e-5f) << "law " << static_cast<int> (c.law) << " pan " << c.pan;
    }

    // The centre levels in decibels.
    const std::pair<PanLaw, float> centres[] = {
        { PanLaw::minus2_5dBCenter, -2.51f },
        { PanLaw::minus3dBCenter, -3.01f },
        { PanLaw::minus4_5dBCenter, -4.52f },
        { PanLaw::minus6dBCenter, -6.02f },
    };

    for (auto [law, expectedDb] : centres)
    {
        float left, right;
        getGainsFromSliderPositionAndPan (unityPosition, 0.0f, law, left, right);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (left), expectedDb, 0.01f);
    }
}

TEST (PanLawGains, PansJustOutsideTheRangeGiveNoNaN)
{
    for (auto law : { PanLaw::minus2_5dBCenter, PanLaw::minus4_5dBCenter })
    {
        float left, right;
        getGainsFromSliderPositionAndPan (1.0f, 1.0000001f, law, left, right);
        EXPECT_FALSE (std::isnan (left));
        EXPECT_FALSE (std::isnan (right));
        EXPECT_NEAR (left, 0.0f, 1.0e-6f);
    }
}

TEST (PanLawChoices, ListTheLawsWithAndWithoutTheDefaultEntry)
{
    const juce::StringArray expected { "Linear", "-2.5 dB Center", "-3.0 dB Center", "-4.5 dB Center", "-6.0 dB Center" };
    EXPECT_EQ (getPanLawChoices (false), expected);

    auto withDefault = getPanLawChoices (true);
    ASSERT_EQ (withDefault.size(), 6);
    EXPECT_EQ (withDefault[0], "(Use Default)");

    for (int law = 0; law <= 4; ++law)
        EXPECT_EQ (withDefault[law + 1], expected[law]);
}

TEST (PanLawChoices, DefaultPanLawStartsLinearAndCanBeSet)
{
    EXPECT_EQ (defaultPanLaw.load(), PanLaw::linear);
    defaultPanLaw = PanLaw::minus3dBCenter;
    EXPECT_EQ (defaultPanLaw.load(), PanLaw::minus3dBCenter);
    defaultPanLaw = PanLaw::linear;
}

TEST (SanitiseBuffer, ClampsAndZapsTheRangeOnly)
{
    const float input[] = { 5.0f, -7.0f, 1.0e-7f, -1.0e-7f, 0.5f, -2.0f, 3.0f, std::numeric_limits<float>::quiet_NaN(), 9.0f };
    const float expected[] = { 3.0f, -3.0f, 0.0f, 0.0f, 0.5f, -2.0f, 3.0f, 0.0f };
    const int count = 8;

    juce::AudioBuffer<float> buffer (2, count + 1);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < count + 1; ++i)
            buffer.setSample (ch, i, input[i]);

    sanitiseBuffer (buffer, 0, count, 3.0f, 3.814697e-6f);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (buffer.getSample (ch, i), expected[i]) << "channel " << ch << " sample " << i;

        EXPECT_EQ (buffer.getSample (ch, count), 9.0f) << "outside the range";
    }

    buffer.clear();
    sanitiseBuffer (buffer, 0, 4, 3.0f, 1.0e-6f);
    EXPECT_FALSE (buffer.hasBeenCleared());
}

TEST (ConvertToInt32InPlace, ScalesClampsAndRoundsToEven)
{
    const std::pair<float, std::int32_t> cases[] = {
        { 0.5f, 1'073'741'824 }, // 1073741823.5, a tie, goes to the even neighbour
        { -0.5f, -1'073'741'824 },
        { 0.25f, 536'870'912 }, // 536870911.75
        { 0.0f, 0 },
        { 1.0f, std::numeric_limits<std::int32_t>::max() },
        { 2.0f, std::numeric_limits<std::int32_t>::max() },
        { -1.0f, std::numeric_limits<std::int32_t>::min() },
        { -3.0f, std::numeric_limits<std::int32_t>::min() },
        { 0.99999994f, 2'147'483'519 }, // the largest float below 1
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    const auto count = static_cast<int> (std::size (cases));
    juce::AudioBuffer<float> buffer (3, count);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < count; ++i)
            buffer.setSample (ch, i, cases[i].first);

    convertToInt32InPlace (buffer);

    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (intAt (buffer, ch, i), cases[i].second) << "channel " << ch << " input " << cases[i].first;

    EXPECT_FALSE (buffer.hasBeenCleared());
}
