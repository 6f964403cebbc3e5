#pragma once

#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    /** Where an item sits in an edit: its time range in seconds, and how far into its content
        it starts. */
    struct ClipPosition
    {
        core::TimeRange time;
        core::TimeDuration offset;

        core::TimePosition getStart() const { return time.getStart(); }
        core::TimePosition getEnd() const { return time.getEnd(); }
        core::TimeDuration getLength() const { return time.getLength(); }
        core::TimeDuration getOffset() const { return offset; }

        bool operator== (const ClipPosition&) const = default;
    };
} // namespace ostrel::engine
