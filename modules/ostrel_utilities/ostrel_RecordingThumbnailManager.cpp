#include "ostrel_RecordingThumbnailManager.h"

namespace ostrel::engine
{
    RecordingThumbnailManager::RecordingThumbnailManager (Engine& e)
        : engine (e)
    {
    }
    RecordingThumbnailManager::~RecordingThumbnailManager() = default;
} // namespace ostrel::engine
