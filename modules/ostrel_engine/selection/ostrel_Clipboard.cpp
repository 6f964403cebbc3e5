#include "ostrel_Clipboard.h"

#include <ostrel_engine/model/edit/ostrel_EditInsertPoint.h>
#include <ostrel_engine/model/tracks/ostrel_Track.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    namespace
    {
        std::atomic<Clipboard*> clipboardInstance { nullptr };
        juce::CriticalSection clipboardCreationLock;
    } // namespace

    Clipboard::~Clipboard()
    {
        auto* self = this;
        clipboardInstance.compare_exchange_strong (self, nullptr);
        content.reset();
    }

    Clipboard* Clipboard::getInstance()
    {
        if (auto* c = clipboardInstance.load())
            return c;

        const juce::ScopedLock sl (clipboardCreationLock);

        if (clipboardInstance.load() == nullptr)
            clipboardInstance = new Clipboard();

        return clipboardInstance.load();
    }

    Clipboard::ContentType::EditPastingOptions::EditPastingOptions (Edit& e, EditInsertPoint& ip)
        : edit (e)
        , insertPoint (ip)
    {
    }

    Clipboard::ContentType::EditPastingOptions::EditPastingOptions (const EditPastingOptions&) = default;
    Clipboard::ContentType::EditPastingOptions::~EditPastingOptions() = default;

    bool Clipboard::ContentType::pasteIntoEdit (const EditPastingOptions&) const
    {
        return false;
    }

    bool Clipboard::ContentType::pasteIntoEdit (Edit& edit, EditInsertPoint& insertPoint, SelectionManager* sm) const
    {
        CRASH_TRACER;

        juce::ReferenceCountedObjectPtr<Track> track;
        core::TimePosition time;
        insertPoint.chooseInsertPoint (track, time, false, sm);

        if (track == nullptr)
            return false;

        EditPastingOptions options (edit, insertPoint);
        options.startTrack = track;
        options.startTime = time;
        options.selectionManager = sm;
        return pasteIntoEdit (options);
    }

    bool Clipboard::ProjectItems::pasteIntoProject (Project& target) const
    {
        for (auto id : itemIDs)
        {
            auto source = target.projectManager.getProjectItem (id);

            if (source == nullptr)
                continue;

            const auto file = source->getSourceFile();

            if (file == juce::File() || ! file.existsAsFile())
                continue;

            if (auto newItem = target.createNewItem (file, source->getType(), source->getName(), source->getDescription(),
                                                     source->getCategory(), false))
                newItem->copyNameAndDescriptionFrom (*source);
        }

        return ! itemIDs.empty();
    }

    void Clipboard::setContent (std::unique_ptr<ContentType> newContent)
    {
        if (newContent != content)
        {
            content = std::move (newContent);
            sendChangeMessage();
        }
    }

    void Clipboard::clear()
    {
        if (content != nullptr)
        {
            content.reset();
            sendChangeMessage();
        }
    }
} // namespace ostrel::engine
