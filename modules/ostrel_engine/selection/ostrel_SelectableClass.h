#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>

namespace ostrel::engine
{
    class Clipboard;
    class Edit;
    class Selectable;
    class SelectionManager;

    /** What the user can do with selected objects of one kind: a stateless object that says
        whether they may be selected and performs copy, cut, delete and paste on a selection of them.

        Each kind registers its class through a static ClassInstance; findClassFor() picks the
        first registered class that serves an object's dynamic type.
    */
    class SelectableClass
    {
    public:
        SelectableClass() = default;
        virtual ~SelectableClass() = default;

        struct AddClipboardEntryParams
        {
            SelectableList items;
            Edit* edit = nullptr;
            int editViewID = -1;
            Clipboard& clipboard;
        };

        struct DeleteSelectedParams
        {
            SelectionManager& selectionManager;
            SelectableList items;
            bool partOfCutOperation = false;
        };

        virtual bool canBeSelected (const Selectable&) { return true; }

        /** Puts the selected objects on the clipboard; the base puts nothing there. */
        virtual void addClipboardEntriesFor (AddClipboardEntryParams&) {}

        /** Deletes the selected objects; the base deletes nothing. */
        virtual void deleteSelected (const DeleteSelectedParams&) {}

        /** Pastes the clipboard's content relative to the selected objects; the base pastes nothing. */
        virtual bool pasteClipboard (const SelectableList&, int /*editViewID*/) { return false; }

        virtual bool canCutSelected (const SelectableList&) { return true; }

        /** Scrolls the views so that the selection is visible; the base does nothing. */
        virtual void keepSelectedObjectOnScreen (const SelectableList&) {}

        /** The class that serves the object's dynamic type, or null; a found class is remembered
            for the type, a miss is not. */
        static SelectableClass* findClassFor (const Selectable*);

        //==============================================================================
        /** A registration: appended to the registry when made, removed when destroyed. */
        class ClassInstanceBase
        {
        public:
            ClassInstanceBase();
            virtual ~ClassInstanceBase();

            virtual SelectableClass* getClassForObject (const Selectable*) = 0;

        private:
            JUCE_DECLARE_NON_COPYABLE (ClassInstanceBase)
        };

        /** Serves objects that are, or derive from, ObjectType with one ClassType. */
        template <typename ClassType, typename ObjectType>
        class ClassInstance : public ClassInstanceBase
        {
        public:
            SelectableClass* getClassForObject (const Selectable* s) override
            {
                return dynamic_cast<const ObjectType*> (s) != nullptr ? &classObject : nullptr;
            }

            ClassType classObject;
        };

    private:
        JUCE_DECLARE_NON_COPYABLE (SelectableClass)
    };
} // namespace ostrel::engine
