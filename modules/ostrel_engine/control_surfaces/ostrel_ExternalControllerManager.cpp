#include "ostrel_ExternalControllerManager.h"

#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>

namespace ostrel::engine
{
    ExternalControllerManager::ExternalControllerManager (Engine& e)
        : engine (e)
    {
    }

    ExternalControllerManager::~ExternalControllerManager()
    {
        setCurrentEdit (nullptr, nullptr);
    }

    void ExternalControllerManager::initialise()
    {
        juce::Logger::writeToLog ("Creating Default Controllers...");

        // The host chooses the built-in families; no driver of those families is part of this
        // build yet, so the choice makes nothing. Automap has no client on this platform.
        [[maybe_unused]] const auto allowed = engine.getEngineBehaviour().getControlSurfacesToCreate();

        juce::Logger::writeToLog ("Loading Custom Controllers...");
        sendChangeMessage();
    }

    void ExternalControllerManager::shutdown()
    {
        CRASH_TRACER;
        setCurrentEdit (nullptr, nullptr);
        automapSurface = nullptr;
        currentEdit = nullptr;
    }

    void ExternalControllerManager::setCurrentEdit (Edit* edit, SelectionManager* selectionManager)
    {
        currentEdit = edit;
        currentSelectionManager = selectionManager;
    }

    void ExternalControllerManager::editPositionChanged (Edit* edit, core::TimePosition)
    {
        // No surface of this build shows a position yet: the notice reaches none.
        if (edit == nullptr || edit != currentEdit)
            return;
    }

    void ExternalControllerManager::automationModeChanged (bool, bool)
    {
        // No surface of this build shows the automation modes yet: the notice reaches none.
    }
} // namespace ostrel::engine
