#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's registry of audio-file information and thumbnails. */
    class AudioFileManager
    {
    public:
        explicit AudioFileManager (Engine&);
        ~AudioFileManager();

        Engine& engine;

    private:
        JUCE_DECLARE_NON_COPYABLE (AudioFileManager)
    };
} // namespace ostrel::engine
