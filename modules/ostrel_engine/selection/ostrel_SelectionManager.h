#pragma once

#include <juce_events/juce_events.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>

namespace ostrel::engine
{
    class Edit;
    class EditInsertPoint;
    class Engine;

    /** Holds one current selection and tells its change listeners when it changes.
        Every live manager is listed process-wide.

        The manager listens to each object it holds, so that an object that gives the deletion
        notice leaves the selection by itself. Operations on the selection take the manager's
        (re-entrant) lock; managers are used on the message thread.
    */
    class SelectionManager : public juce::ChangeBroadcaster
        , public SelectableListener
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

        /** Empties the clipboard and has the class of the first selected object put the
            selection on it; true when the clipboard then holds something. False, with the
            clipboard untouched, when nothing is selected, the first object is null or no class
            serves it. */
        bool copySelected();

        /** Copies the selection and, when that worked and the class allows cutting, has the class
            delete it; true when it was cut. */
        bool cutSelected();

        /** Has the class of the first selected object delete the selection. */
        void deleteSelected();

        /** Has the class of the first selected object scroll the views to show the selection;
            nothing when nothing is selected. */
        void keepSelectedObjectsOnScreen();

        /** Makes the selection the objects of the list that are live and that their class
            allows, in order; nothing happens when that is the current selection. */
        void selectList (const SelectableList&);

        //==============================================================================
        /** Selects an object. Without addToCurrentSelection the old selection is replaced; an
            object that is already selected then stays and the others go. A null or deleted
            object is not selected (and leaves the list when it is still in it). */
        void select (Selectable*, bool addToCurrentSelection = false);

        /** Removes the object from the selection when it is in it. */
        void deselect (Selectable*);

        /** Empties the selection; tells each object that still exists that it left it. */
        void deselectAll();

        /** Removes the object from the selection of every manager of the process. */
        static void deselectEverywhere (Selectable*);

        /** Raises the change count and sends a change message (asynchronously). */
        void markChanged();

        /** Goes up with every change of the selection and every forced refresh. */
        int getChangeCount() const noexcept { return changeCount; }

        //==============================================================================
        int getNumObjectsSelected() const;

        /** The selected object at the index, or null past the end. */
        Selectable* getSelectedObject (int index) const;

        /** The selected objects, in the order they were selected. */
        SelectableList getSelectedObjects() const;

        bool isSelected (const Selectable*) const;

        /** The selected objects of a type (or derived from it), in selection order. */
        template <typename ObjectType>
        juce::Array<ObjectType*> getItemsOfType() const
        {
            const juce::ScopedLock sl (lock);
            juce::Array<ObjectType*> result;

            for (auto* s : selected)
                if (isLive (s))
                    if (auto* o = dynamic_cast<ObjectType*> (s))
                        result.add (o);

            return result;
        }

        /** The first selected object of a type, or null. */
        template <typename ObjectType>
        ObjectType* getFirstItemOfType() const
        {
            const juce::ScopedLock sl (lock);

            for (auto* s : selected)
                if (isLive (s))
                    if (auto* o = dynamic_cast<ObjectType*> (s))
                        return o;

            return nullptr;
        }

        //==============================================================================
        void selectableObjectChanged (Selectable*) override;
        void selectableObjectAboutToBeDeleted (Selectable*) override;

        /** Every live selection manager, in order of construction. */
        static juce::Array<SelectionManager*> getAllSelectionManagers();

    private:
        juce::WeakReference<Selectable> edit;
        SelectableList selected;
        juce::CriticalSection lock;
        int changeCount = 0;

        /** False for null and for objects that are known to have been deleted. */
        static bool isLive (const Selectable*);

        bool contains (const Selectable*) const;
        void removeFromList (Selectable*);

        JUCE_DECLARE_NON_COPYABLE (SelectionManager)
    };
} // namespace ostrel::engine
