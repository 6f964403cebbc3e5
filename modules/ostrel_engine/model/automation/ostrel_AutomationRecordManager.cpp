#include "ostrel_AutomationRecordManager.h"

namespace ostrel::engine
{
    AutomationRecordManager::AutomationRecordManager (Edit& e)
        : edit (e)
    {
    }

    AutomationRecordManager::~AutomationRecordManager() = default;
} // namespace ostrel::engine
