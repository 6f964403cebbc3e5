#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableEditItem.h>
#include <ostrel_engine/model/automation/ostrel_DiscreteLabelledParameter.h>
#include <ostrel_engine/model/automation/ostrel_SuffixedParameter.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    struct ParameterOwner : public AutomatableEditItem
    {
        using AutomatableEditItem::AutomatableEditItem;
        juce::String getName() const override { return "owner"; }
    };

    class ParameterKindTests : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            TracksFixture::SetUp();
            edit = loadEdit ("<EDIT/>");
            owner = std::make_unique<ParameterOwner> (*edit, juce::ValueTree ("ITEM"));
        }

        void TearDown() override
        {
            owner.reset();
            edit.reset();
            TracksFixture::TearDown();
        }

        juce::ReferenceCountedObjectPtr<DiscreteLabelledParameter> discrete (float start, float end, int states, juce::StringArray labels = {})
        {
            return new DiscreteLabelledParameter ("p", "P", *owner, start, end, states, std::move (labels));
        }

        std::unique_ptr<Edit> edit;
        std::unique_ptr<ParameterOwner> owner;
    };
} // namespace

TEST_F (ParameterKindTests, AnOnOffSwitchLabelsItsTwoStates)
{
    auto p = discrete (0.0f, 1.0f, 2, DiscreteLabelledParameter::getEnabledDisabledLabels());

    EXPECT_TRUE (p->isQuantised());
    EXPECT_TRUE (p->hasStateLabels());
    EXPECT_EQ (p->labelOfValue (0.4f), "Disabled");
    EXPECT_EQ (p->labelOfValue (0.6f), "Enabled");
    EXPECT_EQ (p->labelOfValue (1.7f), "");   // state 2 is beyond the states
    EXPECT_EQ (p->labelOfValue (-0.8f), "");  // so is a negative state
    EXPECT_FLOAT_EQ (p->valueOfState (1), 1.0f);
    EXPECT_EQ (p->getStateLabels(), (juce::StringArray { "Disabled", "Enabled" }));
}

TEST_F (ParameterKindTests, StatesRoundHalvesToEvenAndSnappingStaysWithinTheStates)
{
    auto p = discrete (0.0f, 3.0f, 4, { "a", "b" });

    EXPECT_EQ (p->stateOfValue (1.5f), 2);
    EXPECT_EQ (p->stateOfValue (0.5f), 0);
    EXPECT_EQ (p->stateOfValue (2.5f), 2);
    EXPECT_FLOAT_EQ (p->snapValue (7.2f), 3.0f);
    EXPECT_FLOAT_EQ (p->snapValue (-1.0f), 0.0f);
    EXPECT_FLOAT_EQ (p->valueOfState (2), 2.0f);
    EXPECT_EQ (p->labelOfValue (2.0f), "");  // a state past the end of the labels
}

TEST_F (ParameterKindTests, NoStatesAndOneStateGiveTheRangeStartAndStateZero)
{
    auto none = discrete (2.0f, 5.0f, 0);
    EXPECT_FALSE (none->isQuantised());
    EXPECT_EQ (none->countStates(), 0);
    EXPECT_FALSE (none->hasStateLabels());

    for (auto v : { -3.0f, 0.0f, 4.0f })
    {
        EXPECT_EQ (none->stateOfValue (v), 0);
        EXPECT_FLOAT_EQ (none->snapValue (v), 0.0f);
        EXPECT_EQ (none->labelOfValue (v), "");
    }

    EXPECT_FLOAT_EQ (none->valueOfState (3), 0.0f);

    // One state: no division by zero, the single state sits at the range start.
    auto one = discrete (2.0f, 5.0f, 1, { "only" });
    EXPECT_FLOAT_EQ (one->valueOfState (0), 2.0f);
    EXPECT_EQ (one->stateOfValue (4.0f), 0);
    EXPECT_FLOAT_EQ (one->snapValue (9.0f), 2.0f);
    EXPECT_EQ (one->labelOfValue (3.0f), "only");
}

TEST_F (ParameterKindTests, SuffixedValuesShowWholeNumbersOnlyForAUnitStep)
{
    juce::ReferenceCountedObjectPtr<SuffixedParameter> stepped (new SuffixedParameter ("s", "S", *owner, { 1.0f, 16.0f, 1.0f }, "voices"));
    stepped->valueToStringFunction = [] (float v) { return "fn " + juce::String (v, 2); };
    EXPECT_EQ (stepped->formatValue (3.6f), "4");
    EXPECT_EQ (stepped->getUnitLabel(), "voices");

    juce::ReferenceCountedObjectPtr<SuffixedParameter> halves (new SuffixedParameter ("h", "H", *owner, { 1.0f, 16.0f, 0.5f }, "dB"));
    halves->valueToStringFunction = [] (float v) { return "fn " + juce::String (v, 2); };
    EXPECT_EQ (halves->formatValue (3.6f), "fn 3.60");
    EXPECT_EQ (halves->formatCurrentValue(), "fn 0.00");
}
