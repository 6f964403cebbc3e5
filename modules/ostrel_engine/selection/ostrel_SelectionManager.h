#pragma once

#include <juce_events/juce_events.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class Edit;
    class EditInsertPoint;
    class Engine;

    /** Holds one current selection and tells its change listeners when it changes.
        Every live manager is listed process-wide.
    */
    class SelectionManager : public juce::ChangeBroadcaster
    {
    public:
        explicit SelectionManager (Engine&);
        ~SelectionManager() override;

        Engine& engine;

        /** The edit the manager belongs to, or null. */
        Edit* getEdit() const;
        void setEdit (Edit*);

        /** Where pasted items go in the manager's edit; may be null. */
        EditInsertPoint* insertPoint = nullptr;

        /** The edit view the manager serves, -1 for none. */
        int editViewID = -1;

        /** Asks the class of the selected objects to paste the clipboard onto them; false when nothing was pasted. */
        bool pasteSelected();

        /** Every live selection manager, in order of construction. */
        static juce::Array<SelectionManager*> getAllSelectionManagers();

    private:
        juce::WeakReference<Selectable> edit;

        JUCE_DECLARE_NON_COPYABLE (SelectionManager)
    };
} // namespace ostrel::engine
