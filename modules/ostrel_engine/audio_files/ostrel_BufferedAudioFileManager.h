#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace ostrel::engine
{
    class Engine;

    /** Decodes compressed audio files into memory on its own thread, one shared reader per file. */
    class BufferedAudioFileManager
    {
    public:
        explicit BufferedAudioFileManager (Engine&);
        ~BufferedAudioFileManager();

        Engine& engine;

    private:
        juce::TimeSliceThread thread { "Audio file decompressing" };

        JUCE_DECLARE_NON_COPYABLE (BufferedAudioFileManager)
    };
} // namespace ostrel::engine
