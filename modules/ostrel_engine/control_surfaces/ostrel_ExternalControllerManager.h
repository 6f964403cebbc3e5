#pragma once

#include <juce_events/juce_events.h>
#include <ostrel_core/time/ostrel_Time.h>

namespace ostrel::engine
{
    class ControlSurface;
    class Edit;
    class Engine;
    class SelectionManager;

    /** The engine's owner of all control surfaces, which it keeps in step with the current edit. */
    class ExternalControllerManager : public juce::ChangeBroadcaster
    {
    public:
        explicit ExternalControllerManager (Engine&);
        ~ExternalControllerManager() override;

        /** Creates the built-in surfaces the engine behaviour allows and the custom ones. */
        void initialise();

        /** Forgets the current edit and deletes every controller; called early in the engine's shut-down. */
        void shutdown();

        void setCurrentEdit (Edit*, SelectionManager*);

        /** The position of the edit changed, or the way it is shown: the surfaces redraw
            their position displays. */
        void editPositionChanged (Edit*, core::TimePosition);

        /** Automation reading or writing was switched: the surfaces show the modes. */
        void automationModeChanged (bool isReading, bool isWriting);
        Edit* getCurrentEdit() const noexcept { return currentEdit; }
        SelectionManager* getCurrentSelectionManager() const noexcept { return currentSelectionManager; }

        Engine& engine;

        /** The Automap surface, when one was made. */
        ControlSurface* automapSurface = nullptr;

    private:
        Edit* currentEdit = nullptr;
        SelectionManager* currentSelectionManager = nullptr;

        JUCE_DECLARE_NON_COPYABLE (ExternalControllerManager)
    };
} // namespace ostrel::engine
