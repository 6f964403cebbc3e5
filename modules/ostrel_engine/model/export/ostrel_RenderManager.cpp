#include "ostrel_RenderManager.h"

namespace ostrel::engine
{
    RenderManager::RenderManager (Engine& e)
        : engine (e)
    {
    }

    RenderManager::~RenderManager()
    {
        cancelPendingUpdate();
    }

    void RenderManager::cleanUp()
    {
        cancelPendingUpdate();
    }

    void RenderManager::handleAsyncUpdate() {}
} // namespace ostrel::engine
