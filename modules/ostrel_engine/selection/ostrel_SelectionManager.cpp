#include "ostrel_SelectionManager.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>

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
        liveManagers().removeFirstMatchingValue (this);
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

    juce::Array<SelectionManager*> SelectionManager::getAllSelectionManagers()
    {
        return liveManagers();
    }
} // namespace ostrel::engine
