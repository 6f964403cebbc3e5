#include "ostrel_Edit.h"

#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    Edit::Edit (Options options)
        : engine (options.engine)
        , state (options.state)
        , role (options.role)
        , editProjectItemID (options.projectItemID)
    {
        static const juce::Identifier transportID ("TRANSPORT");
        auto transportState = state.getOrCreateChildWithName (transportID, nullptr);
        transportControl = std::make_unique<TransportControl> (*this, transportState);

        initialise (options);

        engine.getOpenEditRegistry().add (this);
        fullyConstructed = true;
    }

    void Edit::initialise (const Options&)
    {
        isLoadInProgress = true;

        // The edit's objects are built from its state here; the load ends with the flag's clearing.
        isLoadInProgress.store (false, std::memory_order_seq_cst);
    }

    Edit::~Edit()
    {
        notifyListenersOfDeletion();
        transportControl.reset();
        engine.getOpenEditRegistry().remove (this);
    }

    juce::String Edit::getSelectableDescription()
    {
        return TRANS ("Edit") + " - \"" + state.getProperty ("name").toString() + "\"";
    }

    //==============================================================================
    EditDeleter::EditDeleter() = default;

    EditDeleter::~EditDeleter()
    {
        cancelPendingUpdate();
        deleteAllPending();
    }

    void EditDeleter::deleteEdit (std::unique_ptr<Edit> edit)
    {
        const juce::ScopedLock sl (lock);

        if (edit != nullptr)
        {
            editsToDelete.push_back (std::move (edit));
            triggerAsyncUpdate();
        }
    }

    void EditDeleter::deleteAllPending()
    {
        const juce::ScopedLock sl (lock);

        // The last handed in goes first; an edit handed in while this runs joins the same pass.
        while (! editsToDelete.empty())
        {
            auto edit = std::move (editsToDelete.back());
            editsToDelete.pop_back();
            edit.reset();
        }

        std::vector<std::unique_ptr<Edit>>().swap (editsToDelete);
    }

    void EditDeleter::handleAsyncUpdate()
    {
        deleteAllPending();
    }

    //==============================================================================
    juce::Array<Edit*> OpenEditRegistry::getEdits() const
    {
        const juce::ScopedLock sl (lock);
        return edits;
    }

    void OpenEditRegistry::add (Edit* edit)
    {
        const juce::ScopedLock sl (lock);
        edits.addIfNotAlreadyThere (edit);
    }

    void OpenEditRegistry::remove (Edit* edit)
    {
        const juce::ScopedLock sl (lock);
        edits.removeFirstMatchingValue (edit);
    }
} // namespace ostrel::engine
