#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace ostrel::core
{
    /** True when two numbers are equal up to rounding.

        Floating-point values count as equal when they are exactly equal, when they differ by
        no more than the absolute tolerance, or when they differ by no more than the relative
        tolerance times the larger of their magnitudes. The default tolerances are the smallest
        normal value of the type and the type's epsilon. Infinities and NaNs are compared
        exactly, so a NaN never equals anything. Other types compare with ==.
    */
    template <typename Type>
    bool approximatelyEqual (Type a, Type b,
                             Type absoluteTolerance = std::numeric_limits<Type>::min(),
                             Type relativeTolerance = std::numeric_limits<Type>::epsilon())
    {
        if constexpr (std::is_floating_point_v<Type>)
        {
            if (! (std::isfinite (a) && std::isfinite (b)))
                return a == b;

            const auto difference = std::abs (a - b);

            return difference <= absoluteTolerance
                   || difference <= relativeTolerance * std::max (std::abs (a), std::abs (b));
        }
        else
        {
            (void) absoluteTolerance;
            (void) relativeTolerance;
            return a == b;
        }
    }
} // namespace ostrel::core
