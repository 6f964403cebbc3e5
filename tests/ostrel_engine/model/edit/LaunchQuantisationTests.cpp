#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/edit/ostrel_LaunchQuantisation.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    class LaunchQuantisationTests : public TracksFixture
    {
    protected:
        std::unique_ptr<Edit> loadWithTimeSig (int numerator, const juce::String& rootAttributes = {})
        {
            return loadEdit ("<EDIT " + rootAttributes + "><TEMPOSEQUENCE><TEMPO startBeat='0' bpm='120' curve='1'/>"
                             + "<TIMESIG startBeat='0' numerator='" + juce::String (numerator) + "' denominator='4'/>"
                             + "</TEMPOSEQUENCE></EDIT>");
        }

        static double next (LaunchQType type, Edit& edit, double beat)
        {
            return getNextLaunchPosition (type, edit.tempoSequence, core::BeatPosition::fromBeats (beat)).inBeats();
        }
    };
} // namespace

TEST_F (LaunchQuantisationTests, ValuesHaveNamesAndLengthsInBars)
{
    const auto names = getLaunchQTypeNames();
    ASSERT_EQ (names.size(), 23);
    EXPECT_EQ (names[0], "None");
    EXPECT_EQ (names[1], "8 Bars");
    EXPECT_EQ (names[4], "1 Bar");
    EXPECT_EQ (names[5], "1/2 T");
    EXPECT_EQ (names[13], "1/8 D");
    EXPECT_EQ (names[22], "1/64 D");

    EXPECT_EQ (launchQTypeToBars (LaunchQType::halfT), 0.3333333333333333);
    EXPECT_EQ (launchQTypeToBars (LaunchQType::sixtyFourthT), 0.010416666666666666);
    EXPECT_EQ (launchQTypeToBars (LaunchQType::quarterD), 0.375);
    EXPECT_EQ (launchQTypeToBars (LaunchQType::eightBars), 8.0);
    EXPECT_EQ (launchQTypeToBars (LaunchQType::none), 0.0);
    EXPECT_EQ (launchQTypeToBars (LaunchQType::bar), 1.0);
    EXPECT_EQ (launchQTypeToBars (static_cast<LaunchQType> (99)), 1.0);
    EXPECT_EQ (launchQTypeToBars (static_cast<LaunchQType> (-1)), 1.0);

    for (int i = 0; i < 23; ++i)
        EXPECT_EQ (launchQTypeFromBars (launchQTypeToBars (static_cast<LaunchQType> (i)), LaunchQType::none), static_cast<LaunchQType> (i)) << i;

    EXPECT_EQ (launchQTypeFromBars (0.25, LaunchQType::bar), LaunchQType::quarter);
    EXPECT_EQ (launchQTypeFromBars (0.3, LaunchQType::bar), LaunchQType::bar);
    EXPECT_EQ (launchQTypeFromBars (0.0, LaunchQType::bar), LaunchQType::none);
    EXPECT_EQ (launchQTypeFromBars (2.0 / 6.0, LaunchQType::none), LaunchQType::halfT) << "equal up to rounding";
    EXPECT_EQ (launchQTypeFromBars (0.25 + 1.0e-12, LaunchQType::bar), LaunchQType::bar);
}

TEST_F (LaunchQuantisationTests, LaunchPositionsRoundUpInFourFour)
{
    auto edit = loadWithTimeSig (4);

    EXPECT_NEAR (next (LaunchQType::quarter, *edit, 5.2), 6.0, 1e-9);
    EXPECT_NEAR (next (LaunchQType::quarter, *edit, 6.0), 6.0, 1e-9);
    EXPECT_NEAR (next (LaunchQType::quarter, *edit, 6.0 + 1.0e-12), 6.0, 1e-9) << "a hair past a point stays on it";
    EXPECT_NEAR (next (LaunchQType::eighthT, *edit, 0.1), 1.0 / 3.0, 1e-9);
    EXPECT_NEAR (next (LaunchQType::bar, *edit, 5.2), 8.0, 1e-9);
    EXPECT_NEAR (next (LaunchQType::fourBars, *edit, 17.0), 32.0, 1e-9);
    EXPECT_NEAR (next (LaunchQType::twoBars, *edit, 8.0), 8.0, 1e-9);
    EXPECT_NEAR (next (LaunchQType::eightBars, *edit, 0.0), 0.0, 1e-9);
    EXPECT_EQ (next (LaunchQType::none, *edit, 5.2), 5.2);
    EXPECT_EQ (next (LaunchQType::none, *edit, -3.0), -3.0);
}

TEST_F (LaunchQuantisationTests, NoteValuesStepWithinTheBarInThreeFour)
{
    auto edit = loadWithTimeSig (3);

    // A quarter of a 3/4 bar is 0.75 beats; the second bar starts at beat 3.
    EXPECT_NEAR (next (LaunchQType::quarter, *edit, 4.0), 4.5, 1e-9);
    EXPECT_NEAR (next (LaunchQType::quarter, *edit, 5.5), 6.0, 1e-9) << "the bar's end is the next bar's first beat";
    EXPECT_NEAR (next (LaunchQType::bar, *edit, 3.5), 6.0, 1e-9);
    EXPECT_NEAR (next (LaunchQType::twoBars, *edit, 3.5), 6.0, 1e-9);
}

TEST_F (LaunchQuantisationTests, TheEditsChoiceIsStoredInBars)
{
    struct Case
    {
        const char* attributes;
        LaunchQType expected;
    };

    for (auto c : { Case { "", LaunchQType::bar }, Case { "launchQuantisation='0.5'", LaunchQType::half },
                    Case { "launchQuantisation='0'", LaunchQType::none }, Case { "launchQuantisation='0.3'", LaunchQType::bar },
                    Case { "launchQuantisation='quarter'", LaunchQType::bar } })
    {
        auto edit = loadWithTimeSig (4, c.attributes);
        EXPECT_EQ (edit->getLaunchQuantisation().type.get(), c.expected) << c.attributes;
    }

    auto edit = loadWithTimeSig (4);
    auto& um = edit->getUndoManager();
    auto& choice = edit->getLaunchQuantisation();
    EXPECT_EQ (&choice, &edit->getLaunchQuantisation());

    um.beginNewTransaction();
    choice.type = LaunchQType::quarterT;
    EXPECT_DOUBLE_EQ (static_cast<double> (edit->state.getProperty ("launchQuantisation")), 1.0 / 6.0);

    um.undo();
    EXPECT_EQ (choice.type.get(), LaunchQType::bar);
    um.redo();
    EXPECT_EQ (choice.type.get(), LaunchQType::quarterT);
}
