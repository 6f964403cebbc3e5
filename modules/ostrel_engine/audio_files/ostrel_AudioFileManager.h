#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/audio_files/ostrel_AudioProxyGenerator.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's registry of audio-file information and thumbnails. */
    class AudioFileManager
    {
    public:
        explicit AudioFileManager (Engine&);
        ~AudioFileManager();

        /** Looks at the file again soon, on the message thread, in case it changed. */
        void checkFileForChangesAsync (const AudioFile&);

        /** Has the cache look at the file again now; with updateInfo its information is read
            again too. Message thread. */
        void validateFile (const AudioFile&, bool updateInfo);

        Engine& engine;
        AudioProxyGenerator proxyGenerator;

    private:
        JUCE_DECLARE_NON_COPYABLE (AudioFileManager)
    };
} // namespace ostrel::engine
