#include "ostrel_SelectionManager.h"

#include <algorithm>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/selection/ostrel_Clipboard.h>
#include <ostrel_engine/selection/ostrel_SelectableClass.h>

namespace ostrel::engine
{
    namespace
    {
        juce::Array<SelectionManager*>& liveManagers()
        {
            static juce::Array<SelectionManager*> managers;
            return managers;
        }
    } // namespace

    SelectionManager::SelectionManager (Engine& e)
        : engine (e)
    {
        liveManagers().add (this);
    }

    SelectionManager::~SelectionManager()
    {
        {
            const juce::ScopedLock sl (lock);

            for (auto* s : selected)
                if (isLive (s))
                    s->removeListener (this);

            selected = {};
        }

        liveManagers().removeFirstMatchingValue (this);
        edit = nullptr;
    }

    Edit* SelectionManager::getEdit() const
    {
        return dynamic_cast<Edit*> (edit.get());
    }

    void SelectionManager::setEdit (Edit* newEdit)
    {
        edit = newEdit;
    }

    bool SelectionManager::pasteSelected()
    {
        // Pasting onto a selection is done by the selectable class of the selected objects;
        // a manager without such a class pastes nothing.
        return false;
    }

    bool SelectionManager::copySelected()
    {
        const juce::ScopedLock sl (lock);
        auto* selectableClass = SelectableClass::findClassFor (selected[0]);

        if (selectableClass == nullptr)
            return false;

        auto& clipboard = *Clipboard::getInstance();
        clipboard.clear();

        SelectableClass::AddClipboardEntryParams params { selected, editViewID != -1 ? getEdit() : nullptr, editViewID, clipboard };
        selectableClass->addClipboardEntriesFor (params);

        return ! clipboard.isEmpty();
    }

    bool SelectionManager::cutSelected()
    {
        const juce::ScopedLock sl (lock);
        auto* selectableClass = SelectableClass::findClassFor (selected[0]);

        if (selectableClass == nullptr || ! selectableClass->canCutSelected (selected) || ! copySelected())
            return false;

        selectableClass->deleteSelected ({ *this, selected, true });
        return true;
    }

    void SelectionManager::deleteSelected()
    {
        const juce::ScopedLock sl (lock);

        if (auto* selectableClass = SelectableClass::findClassFor (selected[0]))
            selectableClass->deleteSelected ({ *this, selected, false });
    }

    void SelectionManager::keepSelectedObjectsOnScreen()
    {
        const juce::ScopedLock sl (lock);

        if (selected.isEmpty())
            return;

        if (auto* selectableClass = SelectableClass::findClassFor (selected[0]))
            selectableClass->keepSelectedObjectOnScreen (selected);
    }

    void SelectionManager::selectList (const SelectableList& list)
    {
        const juce::ScopedLock sl (lock);
        SelectableList wanted;

        for (auto* s : list)
        {
            if (! isLive (s))
                continue;

            if (auto* selectableClass = SelectableClass::findClassFor (s))
                if (! selectableClass->canBeSelected (*s))
                    continue;

            wanted.add (s);
        }

        if (wanted == selected)
            return;

        deselectAll();

        for (auto* s : wanted)
            select (s, true);
    }

    juce::Array<SelectionManager*> SelectionManager::getAllSelectionManagers()
    {
        return liveManagers();
    }

    //==============================================================================
    bool SelectionManager::isLive (const Selectable* s)
    {
        if (s == nullptr)
            return false;

        // Objects made before the update timer existed are not tracked; they count as live.
        auto* timer = SelectableUpdateTimer::getInstance();
        return timer == nullptr || timer->isSelectableValid (s);
    }

    bool SelectionManager::contains (const Selectable* s) const
    {
        return std::find (selected.begin(), selected.end(), s) != selected.end();
    }

    void SelectionManager::removeFromList (Selectable* s)
    {
        SelectableList remaining;

        for (auto* item : selected)
            if (item != s)
                remaining.add (item);

        selected = remaining;
    }

    void SelectionManager::markChanged()
    {
        ++changeCount;
        sendChangeMessage();
    }

    void SelectionManager::select (Selectable* object, bool addToCurrentSelection)
    {
        const juce::ScopedLock sl (lock);

        if (! isLive (object))
        {
            if (object != nullptr && contains (object))
                removeFromList (object);

            return;
        }

        if (contains (object))
        {
            if (! addToCurrentSelection)
            {
                for (int i = selected.size(); --i >= 0;)
                    if (auto* other = selected[i]; other != object)
                        deselect (other);
            }

            return;
        }

        if (! addToCurrentSelection)
            deselectAll();

        selected.add (object);
        object->selectionStatusChanged (true);
        markChanged();
        object->addListener (this);
    }

    void SelectionManager::deselect (Selectable* object)
    {
        const juce::ScopedLock sl (lock);

        if (object == nullptr || ! contains (object))
            return;

        const auto live = isLive (object);

        if (live)
            object->removeListener (this);

        removeFromList (object);

        if (live)
            object->selectionStatusChanged (false);

        markChanged();
    }

    void SelectionManager::deselectAll()
    {
        const juce::ScopedLock sl (lock);

        if (selected.isEmpty())
            return;

        const auto copy = selected;

        // A status call may delete other selected objects: each is tested before it is told.
        for (auto* s : copy)
            if (isLive (s))
                s->selectionStatusChanged (false);

        for (auto* s : selected)
            if (isLive (s))
                s->removeListener (this);

        selected = {};
        markChanged();
    }

    void SelectionManager::deselectEverywhere (Selectable* object)
    {
        for (auto* manager : getAllSelectionManagers())
            manager->deselect (object);
    }

    //==============================================================================
    int SelectionManager::getNumObjectsSelected() const
    {
        const juce::ScopedLock sl (lock);
        return selected.size();
    }

    Selectable* SelectionManager::getSelectedObject (int index) const
    {
        const juce::ScopedLock sl (lock);
        return selected[index];
    }

    SelectableList SelectionManager::getSelectedObjects() const
    {
        const juce::ScopedLock sl (lock);
        return selected;
    }

    bool SelectionManager::isSelected (const Selectable* object) const
    {
        const juce::ScopedLock sl (lock);
        return object != nullptr && contains (object);
    }

    //==============================================================================
    void SelectionManager::selectableObjectChanged (Selectable*) {}

    void SelectionManager::selectableObjectAboutToBeDeleted (Selectable* object)
    {
        const juce::ScopedLock sl (lock);

        if (object != nullptr && contains (object))
        {
            removeFromList (object);
            markChanged();
        }
    }
} // namespace ostrel::engine
