#pragma once

// File helpers of the plenk library.

#include <stdexcept>
#include <string>

namespace plenk::file
{
    /** The error of the library's file helpers. A failed write reports
        "Failed to write to file: " followed by the path and, when the cause is known,
        ": " and the cause.
    */
    class Error : public std::runtime_error
    {
    public:
        explicit Error (const std::string& message)
            : std::runtime_error (message)
        {
        }
    };
} // namespace plenk::file
