#include "ostrel_BufferedAudioFileManager.h"

namespace ostrel::engine
{
    BufferedAudioFileManager::BufferedAudioFileManager (Engine& e)
        : engine (e)
    {
        thread.startThread();
    }

    BufferedAudioFileManager::~BufferedAudioFileManager()
    {
        thread.stopThread (10000);
    }
} // namespace ostrel::engine
