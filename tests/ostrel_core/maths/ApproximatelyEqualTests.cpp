#include <gtest/gtest.h>
#include <limits>
#include <ostrel_core/maths/ostrel_ApproximatelyEqual.h>

using ostrel::core::approximatelyEqual;

TEST (ApproximatelyEqual, DoublesWithinTheDefaultTolerances)
{
    const auto minNormal = std::numeric_limits<double>::min();
    const auto eps = std::numeric_limits<double>::epsilon();

    EXPECT_TRUE (approximatelyEqual (0.25, 0.25));
    EXPECT_TRUE (approximatelyEqual (0.0, -0.0));
    EXPECT_TRUE (approximatelyEqual (1.0, 1.0 + eps)) << "one epsilon relative to the larger";
    EXPECT_FALSE (approximatelyEqual (1.0, 1.0 + 4 * eps));
    EXPECT_TRUE (approximatelyEqual (1.0 / 3.0, 0.3333333333333333));
    EXPECT_FALSE (approximatelyEqual (0.3, 1.0 / 3.0));

    // Near zero only the absolute tolerance helps.
    EXPECT_TRUE (approximatelyEqual (0.0, minNormal));
    EXPECT_FALSE (approximatelyEqual (0.0, 2.5 * minNormal));

    // The relative tolerance follows the larger magnitude.
    EXPECT_TRUE (approximatelyEqual (1.0e20, 1.0e20 + 1.0e4));
    EXPECT_FALSE (approximatelyEqual (1.0e20, 1.0e20 * (1.0 + 4 * eps)));
}

TEST (ApproximatelyEqual, NonFiniteValuesCompareExactly)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    EXPECT_TRUE (approximatelyEqual (inf, inf));
    EXPECT_FALSE (approximatelyEqual (inf, -inf));
    EXPECT_FALSE (approximatelyEqual (inf, std::numeric_limits<double>::max()));
    EXPECT_FALSE (approximatelyEqual (nan, nan));
    EXPECT_FALSE (approximatelyEqual (nan, 0.0));
}

TEST (ApproximatelyEqual, FloatsCustomTolerancesAndIntegers)
{
    EXPECT_TRUE (approximatelyEqual (1.0f, 1.0f + std::numeric_limits<float>::epsilon()));
    EXPECT_FALSE (approximatelyEqual (1.0f, 1.0001f));
    EXPECT_TRUE (approximatelyEqual (1.0f, 1.0001f, 0.001f, 0.0f));
    EXPECT_TRUE (approximatelyEqual (100.0, 101.0, 0.0, 0.01));
    EXPECT_FALSE (approximatelyEqual (100.0, 102.0, 0.0, 0.01));

    EXPECT_TRUE (approximatelyEqual (3, 3));
    EXPECT_FALSE (approximatelyEqual (3, 4));
}
