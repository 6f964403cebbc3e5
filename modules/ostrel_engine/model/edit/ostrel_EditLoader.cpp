#include "ostrel_EditLoader.h"

#include <optional>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <semaphore>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier EDIT ("EDIT"), projectID ("projectID");

        /** What the loading thread is given. */
        struct WorkItem
        {
            std::shared_ptr<std::binary_semaphore> registered;
            std::weak_ptr<EditLoader::Handle> handle;
            Edit::Options options;
            std::optional<juce::File> file;
            EditLoader::Callback callback;
        };

        /** Enters the thread in the exit-flag table, tells the handle its id, and lets loadEdit()
            return. */
        void registerLoadingThread (WorkItem& work)
        {
            if (auto handle = work.handle.lock())
            {
                const auto id = ThreadExitFlags::getCurrentThreadID();
                ThreadExitFlags::getFlag (id) = false;

                if (handle->threadID != nullptr)
                    ThreadExitFlags::unregister (*handle->threadID);

                handle->threadID = std::make_unique<ThreadExitFlags::ThreadID> (id);
            }

            work.handle.reset();
            work.registered->release();
        }

        /** The edit of the tree, or nothing when it did not finish loading: an edit that was
            built to the end after its load was abandoned goes to the engine's deleter. */
        std::unique_ptr<Edit> buildEdit (Edit::Options& options, const juce::ValueTree& state)
        {
            auto id = ProjectItemID::fromString (state.getProperty (projectID).toString());

            options.state = state;
            options.projectItemID = id.isValid() ? id : ProjectItemID::createNewID (0);

            auto& engine = options.engine;
            auto* status = options.loadStatus;
            auto edit = Edit::createEdit (std::move (options));

            if (edit != nullptr && status != nullptr && ! status->completed)
                engine.getEditDeleter().deleteEdit (std::move (edit));

            return edit;
        }

        void loadOnThisThread (WorkItem work)
        {
            CRASH_TRACER;

            registerLoadingThread (work);

            if (work.file.has_value())
            {
                // Read as any edit file is read, older layouts converted; only an edit is taken.
                auto state = readEditStateFromFile (*work.file);

                if (! state.hasType (EDIT))
                {
                    work.callback ({});
                    return;
                }

                work.callback (buildEdit (work.options, state));
                return;
            }

            auto state = work.options.state;
            work.callback (buildEdit (work.options, state));
        }

        std::shared_ptr<EditLoader::Handle> startLoading (const std::shared_ptr<EditLoader::Handle>& handle, Edit::Options options, std::optional<juce::File> file, EditLoader::Callback callback)
        {
            auto registered = std::make_shared<std::binary_semaphore> (0);

            handle->thread = std::thread (loadOnThisThread, WorkItem { registered, handle, std::move (options), std::move (file), std::move (callback) });

            registered->acquire();
            return handle;
        }
    } // namespace

    //==============================================================================
    EditLoader::Handle::~Handle()
    {
        loadStatus.shouldExit = true;

        if (threadID != nullptr)
        {
            while (! ThreadExitFlags::isRegistered (*threadID))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            // A wait of the loading thread for the message thread gives up.
            ThreadExitFlags::getFlag (*threadID) = true;
        }

        if (thread.joinable())
        {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach(); // released by its own callback: it can't wait for itself
            else
                thread.join();
        }

        if (threadID != nullptr)
        {
            ThreadExitFlags::unregister (*threadID);
            threadID.reset();
        }
    }

    std::shared_ptr<EditLoader::Handle> EditLoader::loadEdit (Engine& engine, juce::File file, Callback callback, Edit::EditRole role, int numUndoLevelsToStore)
    {
        auto handle = std::make_shared<Handle>();

        Edit::Options options { engine, {}, {}, role, &handle->loadStatus, numUndoLevelsToStore, [file]
                                { return file; } };

        return startLoading (handle, std::move (options), file, std::move (callback));
    }

    std::shared_ptr<EditLoader::Handle> EditLoader::loadEdit (Edit::Options options, Callback callback)
    {
        auto handle = std::make_shared<Handle>();
        options.loadStatus = &handle->loadStatus;

        return startLoading (handle, std::move (options), std::nullopt, std::move (callback));
    }
} // namespace ostrel::engine
