#pragma once

namespace ostrel::engine
{
    /** The base of every control surface. */
    class ControlSurface
    {
    public:
        ControlSurface() = default;
        virtual ~ControlSurface() = default;

        ControlSurface (const ControlSurface&) = delete;
        ControlSurface& operator= (const ControlSurface&) = delete;
    };
} // namespace ostrel::engine
