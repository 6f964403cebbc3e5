#include "ostrel_EditFileOperations.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <ostrel_engine/control_surfaces/ostrel_CustomControlSurface.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/edit/ostrel_EditSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/edit/ostrel_OldEditConversion.h>
#include <ostrel_engine/model/edit/ostrel_ThreadedEditFileWriter.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_EngineBehaviour.h>
#include <ostrel_engine/utilities/ostrel_FileUtilities.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <ostrel_engine/utilities/ostrel_UIBehaviour.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeUtilities.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier EDIT ("EDIT"), projectID ("projectID"), appVersion ("appVersion");
        constexpr const char* editFileSuffix = ".ostreledit";

        /** Shows the wait cursor for its lifetime, when there is a user interface to show it in. */
        struct WaitCursorWhileWriting
        {
            WaitCursorWhileWriting()
            {
                if (juce::MessageManager::existsAndIsCurrentThread() && juce::TopLevelWindow::getNumTopLevelWindows() > 0)
                {
                    juce::MouseCursor::showWaitCursor();
                    shown = true;
                }
            }

            ~WaitCursorWhileWriting()
            {
                if (shown)
                    juce::MouseCursor::hideWaitCursor();
            }

            bool shown = false;
        };

        /** Puts the source file in the target's place without deleting the target first: a
            rename, or, between volumes, a flushed copy beside the target renamed over it. A target
            that can't be written is left alone. */
        bool replaceFileWith (const juce::File& source, const juce::File& target)
        {
            if (source == target)
                return true;

            if (! source.existsAsFile() || target.isDirectory() || (target.exists() && ! target.hasWriteAccess()))
                return false;

            if (std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
                return true;

            if (errno != EXDEV)
                return false;

            juce::TemporaryFile copy (target);

            {
                juce::FileInputStream in (source);
                juce::FileOutputStream out (copy.getFile());

                if (! in.openedOk() || ! out.openedOk())
                    return false;

                if (out.writeFromInputStream (in, -1) != in.getTotalLength())
                    return false;

                out.flush();

                if (out.getStatus().failed())
                    return false;
            }

            if (! copy.overwriteTargetFileWithTemporary())
                return false;

            source.deleteFile();
            return true;
        }

        bool reportEditSaveFailure (Edit& edit, const juce::File& file, bool warnOnFailure)
        {
            juce::Logger::writeToLog ("*** ERROR: " + juce::String ("Can't write to edit file: ") + file.getFullPathName());

            if (! warnOnFailure)
                return false;

            auto message = TRANS ("Unable to save edit \"XEDTX\" to file: XFNX")
                               .replace ("XEDTX", getEditName (edit))
                               .replace ("XFNX", file.getFullPathName());

            if (! file.hasWriteAccess())
                message << "\n\n(" << TRANS ("File or directory is read-only") << ")";

            return edit.engine.getUIBehaviour().showOkCancelAlertBox (TRANS ("Save edit"), message, TRANS ("Carry on anyway"), {});
        }

        juce::ReferenceCountedObjectPtr<Project> getProjectForEdit (const Edit& edit)
        {
            const auto id = edit.getProjectItemID();

            // Every valid project has a number other than 0.
            if (id.getProjectID() == 0)
                return {};

            return edit.engine.getProjectManager().getProject (id.getProjectID());
        }

        ProjectItemID readProjectItemIDOrMakeOne (const juce::ValueTree& state)
        {
            auto id = ProjectItemID::fromString (state.getProperty (projectID).toString());
            return id.isValid() ? id : ProjectItemID::createNewID (0);
        }
    } // namespace

    //==============================================================================
    EditFileOperations::EditFileOperations (Edit& e)
        : edit (e)
        , state (e.state)
        , sharedDataHandle (std::make_unique<SharedEditFileDataCache::Handle> (e))
        , lastSaveTime (&sharedDataHandle->data->lastSaveTime)
        , editSnapshot (&sharedDataHandle->data->editSnapshot)
    {
    }

    EditFileOperations::~EditFileOperations() = default;

    juce::int64 EditFileOperations::getTimeOfLastSave() const
    {
        return *lastSaveTime;
    }

    juce::File EditFileOperations::getEditFile() const
    {
        return ostrel::engine::getEditFile (edit);
    }

    juce::File EditFileOperations::getTempVersionFile (const juce::File& editFile)
    {
        if (editFile == juce::File())
            return {};

        return editFile.getParentDirectory().getChildFile (".tmp_" + editFile.getFileNameWithoutExtension());
    }

    //==============================================================================
    bool EditFileOperations::writeToFile (const juce::File& file, bool queueBinaryCopy)
    {
        CRASH_TRACER;

        std::optional<WaitCursorWhileWriting> waitCursor;

        if (! queueBinaryCopy)
        {
            // A quick copy of the same file may still be on its way to disk.
            waitCursor.emplace();
            sharedDataHandle->writer->waitUntilQueueEmpty();
        }

        if (file == juce::File() || file.isDirectory() || ! file.hasWriteAccess())
            return false;

        if (queueBinaryCopy)
        {
            sharedDataHandle->writer->queueWrite (state.createCopy(), file, sharedDataHandle->data.get());
            return false;
        }

        edit.flushState();

        if (*editSnapshot != nullptr)
            (*editSnapshot)->setState (state, getEditLength (edit));

        auto xml = state.createXml();

        if (xml == nullptr)
            return false;

        // Written beside the file, flushed, then renamed over it.
        if (! xml->writeTo (file, juce::XmlElement::TextFormat()))
            return false;

        *lastSaveTime = juce::Time::currentTimeMillis();
        return true;
    }

    bool EditFileOperations::saveTempVersion (bool force)
    {
        if (force || edit.hasChangedSinceSaved())
            return writeToFile (getTempVersionFile (getEditFile()), ! force);

        return true;
    }

    void EditFileOperations::saveSettingsAndMappings()
    {
        CustomControlSurface::saveAllSettings (edit.engine);
    }

    bool EditFileOperations::save (bool warnOnFailure, bool forceEvenIfUnchanged, bool offerDiscard)
    {
        CRASH_TRACER;

        const auto editFile = getEditFile();

        if (editFile == juce::File())
            return false;

        saveSettingsAndMappings();

        const auto tempFile = getTempVersionFile (editFile);

        if (! saveTempVersion (true))
            return reportEditSaveFailure (edit, tempFile, warnOnFailure);

        if (forceEvenIfUnchanged || edit.hasChangedSinceSaved())
        {
            if (auto project = getProjectForEdit (edit))
                project->Selectable::changed();

            if (offerDiscard)
            {
                const auto answer = edit.engine.getUIBehaviour().showYesNoCancelAlertBox (
                    TRANS ("Closing Edit"),
                    TRANS ("Do you want to save your changes to \"XNMX\" before closing it?").replace ("XNMX", getEditName (edit)),
                    TRANS ("Save"),
                    TRANS ("Discard changes"),
                    {});

                if (answer != 1)
                {
                    tempFile.deleteFile();
                    return answer == 2;
                }
            }

            if (*editSnapshot != nullptr)
                (*editSnapshot)->refreshAndNotify();

            if (! replaceFileWith (tempFile, editFile))
                return reportEditSaveFailure (edit, editFile, warnOnFailure);

            edit.engine.getEngineBehaviour().editFileWritten (edit, editFile);
        }

        tempFile.deleteFile();

        if (auto item = getProjectItemForEdit (edit))
        {
            const auto length = getEditLength (edit).inSeconds();

            if (std::abs (item->getLength() - length) > 0.001)
            {
                item->setLength (length);
                item->changed();
            }
        }

        edit.resetChangedStatus();
        return true;
    }

    bool EditFileOperations::saveAs()
    {
        const auto proposed = getFileNameWithNextNumber (getEditFile());

        juce::FileChooser chooser (TRANS ("Save As") + "...", proposed, "*" + juce::String (editFileSuffix), true);

        if (! chooser.browseForFileToSave (false))
            return false;

        return saveAs (chooser.getResult().withFileExtension (editFileSuffix));
    }

    bool EditFileOperations::saveAs (const juce::File& file)
    {
        CRASH_TRACER;

        const auto editFile = getEditFile();

        if (file == editFile)
            return save (true, false, false);

        auto& ui = edit.engine.getUIBehaviour();

        if (file.existsAsFile())
            if (! ui.showOkCancelAlertBox (TRANS ("Save Edit") + "...",
                                           TRANS ("The file XFNX already exists. Do you want to overwrite it?")
                                               .replace ("XFNX", "\n\n" + file.getFullPathName() + "\n\n"),
                                           TRANS ("Overwrite"),
                                           {}))
                return false;

        if (auto project = getProjectForEdit (edit))
        {
            auto oldItem = getProjectItemForEdit (edit);

            if (oldItem == nullptr)
                return false;

            if (! file.exists() && ! file.create())
                return false;

            auto newItem = project->createNewItem (file, oldItem->getType(), file.getFileNameWithoutExtension(), oldItem->getDescription(), oldItem->getCategory(), true);

            if (newItem == nullptr)
                return false;

            const auto oldTempFile = getTempVersionFile (editFile);

            newItem->copyNameAndDescriptionFrom (*oldItem);
            newItem->setName (file.getFileNameWithoutExtension(), 2);

            edit.setProjectItemID (newItem->getID());
            *editSnapshot = EditSnapshot::getEditSnapshot (edit.engine, newItem->getID());

            const bool saved = save (true, true, false);

            if (saved)
                oldTempFile.deleteFile();

            return saved;
        }

        saveSettingsAndMappings();

        juce::File tempFile;

        if (editFile != juce::File())
        {
            tempFile = getTempVersionFile (editFile);

            if (! saveTempVersion (true))
                return reportEditSaveFailure (edit, tempFile, true);
        }
        else
        {
            tempFile = getTempVersionFile (file);

            if (! writeToFile (tempFile, false))
                return reportEditSaveFailure (edit, tempFile, true);
        }

        if (*editSnapshot != nullptr)
            (*editSnapshot)->refreshAndNotify();

        // Renamed over the chosen file: an existing file stays until its replacement is in place.
        if (! replaceFileWith (tempFile, file))
            return reportEditSaveFailure (edit, file, true);

        tempFile.deleteFile();
        edit.resetChangedStatus();
        edit.engine.getEngineBehaviour().editFileWritten (edit, file);
        return true;
    }

    //==============================================================================
    juce::ValueTree readEditStateFromFile (const juce::File& file)
    {
        CRASH_TRACER;

        const auto size = file.getSize();

        if (! file.existsAsFile() || size <= 0 || size > maxEditFileSize)
            return {};

        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
            return {};

        if (auto xml = parseXmlWithLimitedDepth (juce::String::createStringFromData (data.getData(), (int) data.getSize())))
        {
            OldEditConversion::convert (*xml);
            return juce::ValueTree::fromXml (*xml);
        }

        auto tree = readValueTreeFromData (data.getData(), data.getSize());

        if (tree.hasType (EDIT))
            return OldEditConversion::convert (tree);

        return {};
    }

    juce::ValueTree loadEditFromFile (Engine& engine, const juce::File& file, ProjectItemID projectItemID)
    {
        CRASH_TRACER;

        juce::ValueTree state;

        if (file.existsAsFile() && file.getSize() > 0)
        {
            state = readEditStateFromFile (file);

            if (! state.isValid())
                return {};
        }
        else
        {
            state = juce::ValueTree (EDIT);
            state.setProperty (appVersion, engine.getPropertyStorage().getApplicationVersion(), nullptr);
        }

        const auto idText = projectItemID.toString();

        if (state.getProperty (projectID).toString() != idText)
            state.setProperty (projectID, idText, nullptr);

        return state;
    }

    std::unique_ptr<Edit> loadEditFromState (Engine& engine, juce::ValueTree state, std::function<juce::File()> editFileLocator, Edit::EditRole role)
    {
        if (! state.isValid())
            return {};

        const auto id = readProjectItemIDOrMakeOne (state);
        return Edit::createEdit (Edit::Options { engine, state, id, role, nullptr, 30, std::move (editFileLocator) });
    }

    std::unique_ptr<Edit> loadEditFromFile (Engine& engine, const juce::File& file, Edit::EditRole role)
    {
        auto state = loadEditFromFile (engine, file, ProjectItemID());
        return loadEditFromState (
            engine, state, [file]
            { return file; },
            role);
    }

    std::unique_ptr<Edit> createEmptyEdit (Engine& engine, const juce::File& file)
    {
        const auto id = ProjectItemID::createNewID (0);
        auto state = loadEditFromFile (engine, juce::File(), id);

        return Edit::createEdit (Edit::Options { engine, state, id, Edit::forEditing, nullptr, 30, [file]
                                                 { return file; } });
    }

    std::unique_ptr<Edit> loadEditForProjectItem (ProjectManager& manager, ProjectItemID id, Edit::EditRole role, Edit::LoadStatus* loadStatus)
    {
        auto state = loadEditFromProjectManager (manager, id);

        if (! state.isValid())
            return {};

        return Edit::createEditFromState (manager.engine, state, role, loadStatus);
    }

    //==============================================================================
    juce::ReferenceCountedObjectPtr<ProjectItem> getProjectItemForEdit (const Edit& edit)
    {
        if (auto project = getProjectForEdit (edit))
            return project->getProjectItemForID (edit.getProjectItemID());

        return {};
    }

    juce::File getEditFileFromProjectManager (const Edit& edit)
    {
        if (auto item = getProjectItemForEdit (edit))
            return item->getSourceFile();

        return {};
    }

    juce::File getEditFile (const Edit& edit)
    {
        if (edit.editFileLocator)
            if (auto file = edit.editFileLocator(); file != juce::File())
                return file;

        return getEditFileFromProjectManager (edit);
    }

    juce::String getEditName (const Edit& edit)
    {
        return edit.getName();
    }

    core::TimeDuration getEditLength (Edit& edit)
    {
        return edit.getLength();
    }
} // namespace ostrel::engine
