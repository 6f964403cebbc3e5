#pragma once

#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_SharedEditFileDataCache.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    class EditSnapshot;
    class Engine;
    class ProjectItem;
    class ProjectManager;

    /** Saves an edit to its file, through a temporary copy beside it (".tmp_" and the file's name
        without extension), and under another name.

        A light handle bound to one edit: made on the stack for one save, or kept while the edit
        is open. All handles of an edit share one record (time of the last save, the edit's
        snapshot); all handles share the background writer of the quick binary copies. The
        edit's file is asked of the edit each time it is needed. Message thread only.

        A true result means the caller may go on: after a successful save, "Discard changes",
        "Carry on anyway" after a failure, and when nothing needed saving.
    */
    class EditFileOperations
    {
    public:
        explicit EditFileOperations (Edit&);
        ~EditFileOperations();

        /** A full write (queueBinaryCopy false) waits for the background writer's queue, lets the
            edit store its state, and writes the XML through a temporary file renamed over the
            target. A quick write queues a binary copy of the tree on the writer and returns false,
            its outcome being unknown. Folders and paths that can't be written fail at once. */
        bool writeToFile (const juce::File&, bool queueBinaryCopy);

        /** Saves the edit to its own file through its temporary copy. */
        bool save (bool warnOnFailure, bool forceEvenIfUnchanged, bool offerDiscard);

        /** Asks for a file, proposing the next numbered sibling of the edit's file, then saveAs (file). */
        bool saveAs();

        /** Saves the edit under another file. */
        bool saveAs (const juce::File&);

        /** When forced, writes the temporary copy in full now; otherwise, when the edit changed
            since it was saved, queues a binary copy (and returns false). True when nothing needed
            writing. */
        bool saveTempVersion (bool force);

        /** ".tmp_" followed by the file's name without extension, beside it; empty for an empty file. */
        static juce::File getTempVersionFile (const juce::File& editFile);

        /** Milliseconds since 1970 of the edit's last full write (or of when its record was made). */
        juce::int64 getTimeOfLastSave() const;

    private:
        Edit& edit;
        juce::ValueTree state;
        std::unique_ptr<SharedEditFileDataCache::Handle> sharedDataHandle;
        juce::int64* lastSaveTime = nullptr;
        juce::ReferenceCountedObjectPtr<EditSnapshot>* editSnapshot = nullptr;

        juce::File getEditFile() const;
        void saveSettingsAndMappings();

        JUCE_DECLARE_NON_COPYABLE (EditFileOperations)
    };

    //==============================================================================
    /** Larger files are not read as edits: they would have to be held in memory whole. */
    constexpr juce::int64 maxEditFileSize = (juce::int64) 1 << 30;

    /** The tree of an edit file, older layouts converted: an XML document with any root, or the
        binary form with an "EDIT" root, read through checking readers. Invalid when the file is
        missing, empty, larger than maxEditFileSize or unreadable. */
    juce::ValueTree readEditStateFromFile (const juce::File&);

    /** Reads the state tree of an edit from its file and sets its "projectID" to the identifier.
        A missing or empty file gives a new "EDIT" tree carrying the application's version; a
        file with content that cannot be read gives an invalid tree. */
    juce::ValueTree loadEditFromFile (Engine&, const juce::File&, ProjectItemID);

    /** Reads the file (with a null item id, so the edit gets a new one) and builds its edit. */
    std::unique_ptr<Edit> loadEditFromFile (Engine&, const juce::File&, Edit::EditRole);

    /** Builds an edit over the tree (nothing for an invalid tree); its id is read from "projectID",
        or made anew for project 0. */
    std::unique_ptr<Edit> loadEditFromState (Engine&, juce::ValueTree, std::function<juce::File()> editFileLocator, Edit::EditRole);

    /** A new edit that will save to the file. */
    std::unique_ptr<Edit> createEmptyEdit (Engine&, const juce::File&);

    /** The edit of a project item, built from the item's file. */
    std::unique_ptr<Edit> loadEditForProjectItem (ProjectManager&, ProjectItemID, Edit::EditRole, Edit::LoadStatus*);

    //==============================================================================
    /** The project item of the edit, or null. */
    juce::ReferenceCountedObjectPtr<ProjectItem> getProjectItemForEdit (const Edit&);

    /** The source file of the edit's project item; empty when the project or item is unknown. */
    juce::File getEditFileFromProjectManager (const Edit&);

    /** The edit's file: what its locator gives, else its project item's file. */
    juce::File getEditFile (const Edit&);

    /** The name of the edit's project item; empty when there is none. */
    juce::String getEditName (const Edit&);

    /** The end of the edit's last clip (0 without clips); kept in Edit::cachedLength. */
    core::TimeDuration getEditLength (Edit&);
} // namespace ostrel::engine
