#include "ostrel_AutomationRecordManager.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>

namespace ostrel::engine
{
    AutomationRecordManager::AutomationRecordManager (Edit& e)
        : edit (e)
    {
        readingAutomation.referTo (edit.getTransport().state, "automationRead", nullptr, true);
    }

    AutomationRecordManager::~AutomationRecordManager() = default;

    bool AutomationRecordManager::isAutomationReadEnabled() const noexcept
    {
        return readingAutomation.get().get();
    }

    void AutomationRecordManager::setAutomationReadEnabled (bool shouldRead)
    {
        if (shouldRead != isAutomationReadEnabled())
            readingAutomation = shouldRead;
    }
} // namespace ostrel::engine
