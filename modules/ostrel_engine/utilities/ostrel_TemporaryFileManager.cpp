#include "ostrel_TemporaryFileManager.h"
#include "ostrel_Engine.h"
#include "ostrel_PropertyStorage.h"

#include <algorithm>

namespace ostrel::engine
{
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

        currentTempDir = defaultDir.getParentDirectory().getChildFile (setting);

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

        return ensureTempDirectoryExists();
    }

    bool TemporaryFileManager::ensureTempDirectoryExists()
    {
        if (currentTempDir.isDirectory())
            return currentTempDir.hasWriteAccess();

        return currentTempDir.createDirectory().wasOk() && currentTempDir.hasWriteAccess();
    }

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

    void TemporaryFileManager::cleanUp()
    {
        juce::Logger::writeToLog ("Cleaning up temp files..");

        if (currentTempDir == juce::File() || ! currentTempDir.isDirectory())
            return;

        auto files = currentTempDir.findChildFiles (juce::File::findFiles, true);

        std::int64_t totalBytes = 0;

        for (auto& f : files)
            totalBytes += f.getSize();

        auto numFiles = files.size();

        std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                          { return a.getLastAccessTime() < b.getLastAccessTime(); });

        const auto limit = std::min<std::int64_t> (currentTempDir.getBytesFreeOnVolume() / 4, 786432000);

        for (auto& f : files)
        {
            const bool spaceIsShort = totalBytes > limit || numFiles > 1000;

            if (isDueForDeletion (f, spaceIsShort))
            {
                totalBytes -= f.getSize();
                f.deleteFile();
                --numFiles;
            }
        }

        for (auto& folder : currentTempDir.findChildFiles (juce::File::findDirectories, false, "edit_*"))
            if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0)
                folder.deleteFile();
    }
} // namespace ostrel::engine
