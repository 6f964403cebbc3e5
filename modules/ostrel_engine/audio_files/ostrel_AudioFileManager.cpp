#include "ostrel_AudioFileManager.h"

namespace ostrel::engine
{
    AudioFileManager::AudioFileManager (Engine& e)
        : engine (e)
    {
    }
    AudioFileManager::~AudioFileManager() = default;

    // The manager keeps no information or readers of files yet, so a look at a file again
    // finds nothing to refresh.
    void AudioFileManager::checkFileForChangesAsync (const AudioFile&) {}
    void AudioFileManager::validateFile (const AudioFile&, bool) {}
} // namespace ostrel::engine
