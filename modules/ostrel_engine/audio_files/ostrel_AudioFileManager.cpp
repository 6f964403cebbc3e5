#include "ostrel_AudioFileManager.h"

namespace ostrel::engine
{
    AudioFileManager::AudioFileManager (Engine& e)
        : engine (e)
    {
    }
    AudioFileManager::~AudioFileManager() = default;
} // namespace ostrel::engine
