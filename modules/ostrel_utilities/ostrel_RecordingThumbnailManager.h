#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's list of live thumbnails of files being recorded. */
    class RecordingThumbnailManager
    {
    public:
        explicit RecordingThumbnailManager (Engine&);
        ~RecordingThumbnailManager();

        class Thumbnail;

        Engine& engine;

    private:
        juce::Array<Thumbnail*> thumbs;
        juce::CriticalSection lock;

        JUCE_DECLARE_NON_COPYABLE (RecordingThumbnailManager)
    };
} // namespace ostrel::engine
