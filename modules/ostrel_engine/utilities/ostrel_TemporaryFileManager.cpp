#include "ostrel_TemporaryFileManager.h"
#include "ostrel_CrashTracer.h"
#include "ostrel_Engine.h"
#include "ostrel_PropertyStorage.h"

#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/model/tracks/ostrel_AudioTrack.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

namespace ostrel::engine
{
    namespace
    {
        constexpr std::int64_t maxTotalBytes = 786432000; // 750 MiB
        constexpr int maxNumFiles = 1000;

        /** The prefixes of the files the engine makes in its temporary folder. */
        constexpr const char* engineFilePrefixes[] = { "clip_", "comp_", "proxy_", "freeze_", "trackFreeze_", "render_", "temp_", "preview_" };

        /** Files the clean-up may consider: names the engine makes, and anything inside an
            edit folder. A temporary folder that a user pointed at one of their own folders
            keeps everything else. */
        bool isEngineTemporaryFile (const juce::File& tempDirectory, const juce::File& file)
        {
            const auto relativePath = file.getRelativePathFrom (tempDirectory);
            const auto firstPart = relativePath.upToFirstOccurrenceOf ("/", false, false);

            if (firstPart != relativePath && firstPart.startsWith ("edit_"))
                return true;

            const auto name = file.getFileName();

            for (auto* prefix : engineFilePrefixes)
                if (name.startsWith (prefix))
                    return true;

            return false;
        }

        /** A render of a clip that is gone, or of an audio clip that no longer plays it. Clips
            of other kinds keep their renders. */
        bool isUnusedClipRender (Edit& edit, std::int64_t clipItemID, const juce::File& file)
        {
            auto* clip = clipItemID > 0 ? findClipForID (edit, EditItemID::fromRawID ((std::uint64_t) clipItemID)) : nullptr;

            if (clip == nullptr)
                return true;

            if (auto* audioClip = dynamic_cast<AudioClipBase*> (clip))
                return ! audioClip->isUsingFile (AudioFile (edit.engine, file));

            return false;
        }

        /** The freeze file of an audio track that is not frozen on its own. A file whose track
            can't be found (or is of another kind) stays. */
        bool isUnusedTrackFreezeFile (Edit& edit, std::int64_t trackItemID)
        {
            if (trackItemID <= 0)
                return false;

            if (auto* track = dynamic_cast<AudioTrack*> (findTrackForID (edit, EditItemID::fromRawID ((std::uint64_t) trackItemID))))
                return ! track->isFrozen (Track::FreezeKind::individual);

            return false;
        }

        bool isUnusedClipSource (Edit& edit, const juce::File& file)
        {
            return ! edit.areAnyClipsUsingFile (AudioFile (edit.engine, file));
        }

        bool isOrphanEditFile (Edit& edit, const juce::File& file)
        {
            const auto name = file.getFileName();
            const auto itemID = TemporaryFileManager::itemIDOfTempFileName (name);

            if (itemID != 0)
            {
                if (name.startsWith ("clip_") || name.startsWith ("comp_"))
                    return isUnusedClipRender (edit, itemID, file);

                if (name.startsWith ("trackFreeze_"))
                    return isUnusedTrackFreezeFile (edit, itemID);

                return false; // proxies and anything else stay
            }

            return name.startsWith ("render_") && isUnusedClipSource (edit, file);
        }
    } // namespace

    //==============================================================================
    TemporaryFileManager::TemporaryFileManager (Engine& e)
        : engine (e)
    {
        updateTempDirectory();
    }

    TemporaryFileManager::~TemporaryFileManager() = default;

    juce::File TemporaryFileManager::getDefaultTempDirectory() const
    {
        return engine.getPropertyStorage().getAppCacheFolder().getChildFile ("Temporary");
    }

    void TemporaryFileManager::useDefaultTempDirectory()
    {
        currentTempDir = getDefaultTempDirectory();
        engine.getPropertyStorage().removeProperty (SettingID::tempDirectory);
    }

    void TemporaryFileManager::updateTempDirectory()
    {
        const auto defaultDir = getDefaultTempDirectory();
        const auto setting = engine.getPropertyStorage().getProperty (SettingID::tempDirectory).toString().trim();

        if (setting.isEmpty())
        {
            useDefaultTempDirectory();
            return;
        }

        const auto cacheFolder = defaultDir.getParentDirectory();
        currentTempDir = cacheFolder.getChildFile (setting);

        // A relative setting names a folder inside the cache folder and nowhere else.
        if (! juce::File::isAbsolutePath (setting) && ! currentTempDir.isAChildOf (cacheFolder))
        {
            juce::Logger::writeToLog ("*** ERROR: The temporary folder setting leads outside the cache folder, so the default is used: " + setting);
            useDefaultTempDirectory();
            return;
        }

        if (! ensureTempDirectoryExists())
            useDefaultTempDirectory();
    }

    bool TemporaryFileManager::setTempDirectory (const juce::File& newFolder)
    {
        const auto defaultDir = getDefaultTempDirectory();

        if (newFolder == defaultDir)
        {
            useDefaultTempDirectory();
        }
        else
        {
            const auto cacheFolder = defaultDir.getParentDirectory();
            const auto path = newFolder.isAChildOf (cacheFolder) ? newFolder.getRelativePathFrom (cacheFolder)
                                                                 : newFolder.getFullPathName();
            engine.getPropertyStorage().setProperty (SettingID::tempDirectory, path);
            updateTempDirectory();
        }

        // A folder that could not be used has been replaced by the default: that is a failure
        // even though the default itself is fine.
        return currentTempDir == newFolder && ensureTempDirectoryExists();
    }

    bool TemporaryFileManager::ensureTempDirectoryExists()
    {
        if (currentTempDir.isDirectory())
            return currentTempDir.hasWriteAccess();

        return currentTempDir.createDirectory().wasOk() && currentTempDir.hasWriteAccess();
    }

    //==============================================================================
    bool TemporaryFileManager::isDueForDeletion (const juce::File& file, bool spaceIsShort)
    {
        const auto name = file.getFileName();

        if (name.startsWith ("preview_"))
            return false;

        if (name.startsWith ("temp_"))
            return true;

        const auto ageDays = (double) (juce::Time::getCurrentTime() - file.getLastAccessTime()).inMilliseconds() / 1000.0 / 86400.0;
        return ageDays > 60.0 || (spaceIsShort && ageDays > 1.0);
    }

    std::int64_t TemporaryFileManager::getSpaceLimit (std::int64_t bytesFreeOnVolume) noexcept
    {
        return std::min (bytesFreeOnVolume / 4, maxTotalBytes);
    }

    void TemporaryFileManager::deleteOrphanPreviewFiles (juce::Array<juce::File>& files)
    {
        std::unordered_set<juce::String> itemIDs;

        for (auto* project : engine.getProjectManager().getAllProjects())
            for (auto& id : project->getAllItemIDs())
                itemIDs.insert (id.toStringSuitableForFilename());

        for (int i = files.size(); --i >= 0;)
        {
            const auto name = files.getReference (i).getFileNameWithoutExtension();

            if (! name.startsWith ("preview_"))
                continue;

            const auto itemText = name.substring (8);

            if (itemText.isNotEmpty() && itemIDs.count (itemText) == 0)
            {
                files.getReference (i).deleteFile();
                files.remove (i);
            }
        }
    }

    void TemporaryFileManager::cleanUp()
    {
        CRASH_TRACER;
        juce::Logger::writeToLog ("Cleaning up temp files..");

        if (currentTempDir == juce::File() || ! currentTempDir.isDirectory())
            return;

        juce::Array<juce::File> files;

        for (auto& f : currentTempDir.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (isEngineTemporaryFile (currentTempDir, f))
                files.add (f);

        deleteOrphanPreviewFiles (files);

        struct Entry
        {
            juce::File file;
            std::int64_t size;
            juce::Time lastAccess;
        };

        std::vector<Entry> entries;
        entries.reserve ((size_t) files.size());
        std::int64_t totalBytes = 0;

        for (auto& f : files)
        {
            entries.push_back ({ f, f.getSize(), f.getLastAccessTime() });
            totalBytes += entries.back().size;
        }

        auto numFiles = (int) entries.size();

        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
                          { return a.lastAccess < b.lastAccess; });

        const auto limit = getSpaceLimit (currentTempDir.getBytesFreeOnVolume());

        for (auto& e : entries)
        {
            const bool spaceIsShort = totalBytes > limit || numFiles > maxNumFiles;

            if (isDueForDeletion (e.file, spaceIsShort))
            {
                totalBytes -= e.size;
                e.file.deleteFile();
                --numFiles;
            }
        }

        for (auto& folder : currentTempDir.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
            if (folder.getFileName().startsWith ("edit_") && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0)
                folder.deleteFile();
    }

    //==============================================================================
    ProjectItemID TemporaryFileManager::editIDOfTempFolderName (const juce::String& folderName)
    {
        const auto parts = juce::StringArray::fromTokens (folderName.fromFirstOccurrenceOf ("_", false, false), "_", "");

        if (parts.size() < 2)
            return {};

        return ProjectItemID::fromString (parts[0] + "_" + parts[1]);
    }

    std::int64_t TemporaryFileManager::itemIDOfTempFileName (const juce::String& fileName)
    {
        const auto parts = juce::StringArray::fromTokens (fileName.fromFirstOccurrenceOf ("_", false, false), "_", "");

        if (parts.isEmpty())
            return 0;

        const auto text = parts[0] + parts[1];
        auto p = text.getCharPointer();
        const bool negative = *p == '-';

        if (negative)
            ++p;

        std::uint64_t value = 0;

        for (; juce::CharacterFunctions::isDigit (*p); ++p)
        {
            const auto digit = (std::uint64_t) (*p - '0');

            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                break; // longer than any item number

            value = value * 10 + digit;
        }

        return negative ? (std::int64_t) (0 - value) : (std::int64_t) value;
    }

    void TemporaryFileManager::purgeOrphanEditTempFolders (ProjectManager& projectManager)
    {
        CRASH_TRACER;

        struct Orphan
        {
            juce::File folder;
            juce::String reason;
        };

        std::vector<Orphan> orphans;

        for (auto& folder : currentTempDir.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            if (! folder.getFileName().startsWith ("edit_"))
                continue;

            const auto id = editIDOfTempFolderName (folder.getFileName());

            // A name that does not read as an identifier is not one of ours.
            if (id.isInvalid())
                continue;

            if (id.getProjectID() != 0)
                if (auto project = projectManager.getProject (id.getProjectID()))
                    if (project->getIndexOf (id) >= 0)
                        continue;

            juce::String reason ("Unknown");

            if (id.getProjectID() == 0)
                reason = "Invalid project ID";
            else if (auto project = projectManager.getProject (id.getProjectID()); project == nullptr)
                reason = "Can't find project";
            else if (project->getIndexOf (id) < 0)
                reason = "Can't find source media";

            orphans.push_back ({ folder, reason });
        }

        for (auto o = orphans.rbegin(); o != orphans.rend(); ++o)
        {
            juce::Logger::writeToLog ("Purging edit folder: " + o->folder.getFileName() + " - " + o->reason);
            o->folder.deleteRecursively();
        }
    }

    //==============================================================================
    juce::String TemporaryFileManager::freezeFilePrefix (const Edit& edit)
    {
        return "freeze_" + edit.getProjectItemID().toStringSuitableForFilename() + "_";
    }

    juce::File TemporaryFileManager::makeCachedRenderFile (const Edit& edit, juce::StringRef prefix, HashCode hash)
    {
        return edit.getTempDirectory (true).getChildFile (juce::String (prefix) + juce::String::toHexString ((juce::int64) hash) + ".wav");
    }

    juce::File TemporaryFileManager::makeClipRenderFile (const Edit& edit, std::uint64_t clipItemID, juce::StringRef prefix, HashCode hash)
    {
        return makeCachedRenderFile (edit, juce::String (prefix) + "0_" + juce::String (clipItemID) + "_", hash);
    }

    juce::File TemporaryFileManager::makeCompRenderFile (const Edit& edit, std::uint64_t clipItemID, HashCode hash)
    {
        return makeClipRenderFile (edit, clipItemID, "comp_", hash);
    }

    juce::File TemporaryFileManager::makeProxyRenderFile (const Edit& edit, HashCode hash)
    {
        return makeCachedRenderFile (edit, "proxy_", hash);
    }

    juce::File TemporaryFileManager::deviceFreezeFile (const Edit& edit, const juce::String& outputDeviceID)
    {
        return edit.getTempDirectory (true).getChildFile (freezeFilePrefix (edit) + outputDeviceID + ".freeze");
    }

    juce::String TemporaryFileManager::deviceIDOfFreezeFile (const Edit& edit, const juce::File& file)
    {
        const auto name = file.getFileName();
        const auto prefix = freezeFilePrefix (edit);
        const auto rest = name.contains (prefix) ? name.fromFirstOccurrenceOf (prefix, false, false) : name;
        return rest.upToFirstOccurrenceOf (".", false, false);
    }

    juce::File TemporaryFileManager::getFreezeFile (const Edit& edit, std::uint64_t trackItemID)
    {
        return edit.getTempDirectory (true).getChildFile ("trackFreeze_0_" + juce::String (trackItemID) + ".freeze");
    }

    juce::Array<juce::File> TemporaryFileManager::frozenDeviceFiles (const Edit& edit)
    {
        const auto prefix = freezeFilePrefix (edit);
        juce::Array<juce::File> files;

        for (auto& f : edit.getTempDirectory (false).findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            if (f.getFileName().startsWith (prefix))
                files.add (f);

        return files;
    }

    void TemporaryFileManager::purgeOrphanFreezeAndProxyFiles (Edit& edit)
    {
        CRASH_TRACER;

        juce::Array<juce::File> orphans;

        for (auto& f : edit.getTempDirectory (false).findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            if (isOrphanEditFile (edit, f))
                orphans.add (f);

        for (auto& f : orphans)
            AudioFile (edit.engine, f).deleteFile();
    }
} // namespace ostrel::engine
