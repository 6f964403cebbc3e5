#pragma once

// Internal to the JSON writer: the shortest decimal digits of a double.

namespace plenk::json::detail
{
    /** Writes the decimal digits of a positive, finite, non-zero double, chosen with
        the Grisu2 algorithm so that they read back to the same double, into the
        buffer (at least 18 characters, not terminated). Sets numDigits and the
        decimal exponent K: the value is digits x 10^K.
    */
    void grisu2 (double value, char* buffer, int& numDigits, int& K) noexcept;
} // namespace plenk::json::detail
