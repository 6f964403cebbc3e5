#include "ostrel_GrooveTemplateManager.h"

namespace ostrel::engine
{
    GrooveTemplateManager::GrooveTemplateManager (Engine& e)
        : engine (e)
    {
    }
    GrooveTemplateManager::~GrooveTemplateManager() = default;
} // namespace ostrel::engine
