#pragma once

#include <cstdint>
#include <juce_core/juce_core.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    class Edit;
    class Engine;
    class ProjectManager;

    /** Owns the engine's temporary folder: chooses it from the settings, names every kind of
        temporary file the engine writes, and clears out old, surplus and orphaned files.

        Each edit that needs one has a folder "edit_" + its project item id (file-name form)
        inside the temporary folder; its renders, proxies and freeze files live there.
    */
    class TemporaryFileManager
    {
    public:
        explicit TemporaryFileManager (Engine&);
        ~TemporaryFileManager();

        using HashCode = std::int64_t;

        const juce::File& getTempDirectory() const { return currentTempDir; }

        /** Makes a new folder current; true when it became current and can be written. A folder
            that cannot be used leaves the default current and gives false. */
        bool setTempDirectory (const juce::File&);
        void useDefaultTempDirectory();
        void updateTempDirectory();
        bool ensureTempDirectoryExists();

        /** Deletes old and surplus temporary files and empty edit folders; run when the engine
            shuts down. Only files with names the engine makes are considered. */
        void cleanUp();

        /** Deletes the folders of edits that no longer exist in any project. */
        void purgeOrphanEditTempFolders (ProjectManager&);

        //==============================================================================
        /** "freeze_" + the edit's project item id + "_". */
        static juce::String freezeFilePrefix (const Edit&);

        /** prefix + hash + ".wav" in the edit's folder (created if missing). */
        static juce::File makeCachedRenderFile (const Edit&, juce::StringRef prefix, HashCode);

        /** A cached render of a clip: prefix + "0_" + clip item + "_" + hash + ".wav". */
        static juce::File makeClipRenderFile (const Edit&, std::uint64_t clipItemID, juce::StringRef prefix, HashCode);

        /** "comp_0_" + clip item + "_" + hash + ".wav". */
        static juce::File makeCompRenderFile (const Edit&, std::uint64_t clipItemID, HashCode);

        /** "proxy_" + hash + ".wav". */
        static juce::File makeProxyRenderFile (const Edit&, HashCode);

        /** The freeze file of an output device: freezeFilePrefix + device id + ".freeze". */
        static juce::File deviceFreezeFile (const Edit&, const juce::String& outputDeviceID);

        /** The device id a freeze file was made for. */
        static juce::String deviceIDOfFreezeFile (const Edit&, const juce::File&);

        /** The freeze file of a track: "trackFreeze_0_" + track item + ".freeze". */
        static juce::File getFreezeFile (const Edit&, std::uint64_t trackItemID);

        /** The device freeze files in the edit's folder; the folder is not created for this. */
        static juce::Array<juce::File> frozenDeviceFiles (const Edit&);

        /** Deletes the render and freeze files of the edit that nothing in it uses any more. */
        static void purgeOrphanFreezeAndProxyFiles (Edit&);

        //==============================================================================
        /** Whether the clean-up deletes a file, given its name and age and whether space is short. */
        static bool isDueForDeletion (const juce::File&, bool spaceIsShort);

        /** The project item id in the name of an edit folder; an invalid id when the name holds none. */
        static ProjectItemID editIDOfTempFolderName (const juce::String& folderName);

        /** The edit item number in the name of a temporary file; 0 when it holds none. */
        static std::int64_t itemIDOfTempFileName (const juce::String& fileName);

        /** The clean-up's limit on the total size of the files. */
        static std::int64_t getSpaceLimit (std::int64_t bytesFreeOnVolume) noexcept;

        Engine& engine;

    private:
        juce::File currentTempDir;

        juce::File getDefaultTempDirectory() const;
        void deleteOrphanPreviewFiles (juce::Array<juce::File>&);

        JUCE_DECLARE_NON_COPYABLE (TemporaryFileManager)
    };
} // namespace ostrel::engine
