#include "ostrel_Modifier.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

namespace ostrel::engine
{
    Modifier::Modifier (Edit& e, const juce::ValueTree& v)
        : AutomatableEditItem (e, v)
        , state (v)
    {
    }

    Modifier::~Modifier() = default;

    void Modifier::remove()
    {
        // Removing the element releases the list's reference: this one keeps the modifier alive
        // until the end.
        Ptr self (this);

        SelectionManager::deselectEverywhere (this);

        for (auto* param : getAllParametersBeingModifiedBy (edit, *this))
            param->removeModifierForSource (*this);

        // An automation track that shows one of its parameters is deleted on the way: the
        // tracks are held while they are asked.
        juce::ReferenceCountedArray<Track> tracks;

        for (auto* t : getAllTracks (edit))
            tracks.add (t);

        for (auto* t : tracks)
            t->stopShowingParametersOf (itemID);

        if (auto parent = state.getParent(); parent.isValid())
            parent.removeChild (state, &edit.getUndoManager());
    }
} // namespace ostrel::engine
