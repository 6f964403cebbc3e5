#include "ostrel_AutomationRecordManager.h"

#include <ostrel_engine/control_surfaces/ostrel_ExternalControllerManager.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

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
        if (shouldRead == isAutomationReadEnabled())
            return;

        readingAutomation = shouldRead;
        edit.engine.getExternalControllerManager().automationModeChanged (shouldRead, isAutomationWriteEnabled());
    }
} // namespace ostrel::engine
