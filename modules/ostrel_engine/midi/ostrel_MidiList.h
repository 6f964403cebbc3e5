#pragma once

namespace ostrel::engine
{
    /** The notes, controllers and system-exclusive events of a MIDI clip. */
    class MidiList
    {
    public:
        /** The unit of the time stamps of a playback sequence. */
        enum class TimeBase
        {
            seconds,
            beats,
            beatsRaw
        };
    };
} // namespace ostrel::engine
