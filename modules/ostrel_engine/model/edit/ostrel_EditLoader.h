#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/utilities/ostrel_ThreadExitFlags.h>
#include <thread>

namespace ostrel::engine
{
    class Engine;

    /** Builds an edit on a thread of its own, so that opening a large edit doesn't block.

        loadEdit() starts the thread and returns a handle once the thread has registered itself
        in ThreadExitFlags. The callback runs once, on the loading thread, with the edit or with
        nothing (an unreadable file, a failed or abandoned load); it may take the edit, else the
        edit is deleted when the callback returns. Destroying the handle cancels the load and
        waits for the thread, so it must not be destroyed on the loading thread itself.
    */
    class EditLoader
    {
    public:
        struct Handle
        {
            Handle() = default;

            /** Cancels the load, lets a wait of the loading thread for the message thread give up,
                joins the thread and unregisters it. */
            ~Handle();

            std::thread thread;

            /** The loading thread's registered id; null until it has registered. */
            std::unique_ptr<ThreadExitFlags::ThreadID> threadID;

            /** Progress and completion, read by the handle's owner; written by the edit. */
            Edit::LoadStatus loadStatus;

            JUCE_DECLARE_NON_COPYABLE (Handle)
        };

        using Callback = std::function<void (std::unique_ptr<Edit>)>;

        /** Loads the edit file (older layouts converted, the binary form read too); the edit's
            file is this file. */
        static std::shared_ptr<Handle> loadEdit (Engine&, juce::File, Callback, Edit::EditRole, int numUndoLevelsToStore);

        /** Builds the edit of the options (their load status becomes the handle's). */
        static std::shared_ptr<Handle> loadEdit (Edit::Options, Callback);
    };
} // namespace ostrel::engine
