#include "ostrel_ProjectItem.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <ostrel_engine/audio_files/ostrel_AudioFormatManager.h>
#include <ostrel_engine/model/edit/ostrel_EditSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_SharedEditFileDataCache.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::String categoryKey ("MediaObjectCategory");
        constexpr int maxNameLength = 256;

        /** A record string: bytes up to a zero byte (or the end of the stream), read as UTF-8,
            UTF-16 after a byte-order mark, or Windows-1252 when they are not valid UTF-8. */
        juce::String readRecordString (juce::InputStream& in)
        {
            juce::MemoryOutputStream bytes;

            for (;;)
            {
                char c = 0;

                if (in.read (&c, 1) != 1 || c == 0)
                    break;

                bytes.writeByte (c);
            }

            return juce::String::createStringFromData (bytes.getData(), (int) bytes.getDataSize());
        }

        juce::String escapeBar (const juce::String& s) { return s.replace ("|", "[[slash]]"); }
        juce::String unescapeBar (const juce::String& s) { return s.replace ("[[slash]]", "|"); }

        /** A stored path with either kind of separator, in this platform's form. */
        juce::String toLocalPath (const juce::String& path) { return path.replaceCharacter ('\\', '/'); }
    } // namespace

    ProjectItem::ProjectItem (Engine& e, const juce::String& name, const juce::String& itemType, const juce::String& desc, const juce::String& filePath, Category category, double lengthInSeconds, ProjectItemID id)
        : engine (e)
        , itemID (id)
        , type (itemType)
        , objectName (name)
        , description (desc)
        , file (filePath)
        , length (lengthInSeconds)
    {
        setNamedPropertyUnchecked (categoryKey, juce::String ((int) category));
        changed();
    }

    ProjectItem::ProjectItem (Engine& e, ProjectItemID id, juce::InputStream& in)
        : engine (e)
        , itemID (id)
    {
        objectName = readRecordString (in);
        type = readRecordString (in);
        description = readRecordString (in);
        file = readRecordString (in);
        length = in.readDouble();
    }

    ProjectItem::~ProjectItem()
    {
        notifyListenersOfDeletion();
        cancelPendingUpdate();
    }

    juce::String ProjectItem::getSelectableDescription()
    {
        if (type == "edit")
            return TRANS ("Edit");

        if (type == "wave" || type == "midi")
            return TRANS ("Audio File");

        if (type == "video")
            return TRANS ("Video File");

        return TRANS ("Project item of type 'XXX'").replace ("XXX", type);
    }

    void ProjectItem::changed()
    {
        Selectable::changed();

        if (auto project = getProject())
            project->changed();
    }

    juce::ReferenceCountedObjectPtr<Project> ProjectItem::getProject() const
    {
        return engine.getProjectManager().getProject (itemID.getProjectID());
    }

    //==============================================================================
    juce::String ProjectItem::getDescription() const
    {
        return description.upToFirstOccurrenceOf ("|", false, false);
    }

    void ProjectItem::setDescription (const juce::String& newDescription)
    {
        if (newDescription == getDescription())
            return;

        const auto properties = description.containsChar ('|') ? description.fromFirstOccurrenceOf ("|", true, false) : juce::String();
        description = newDescription.removeCharacters ("|") + properties;
        changed();
    }

    juce::StringPairArray ProjectItem::getNamedProperties() const
    {
        juce::StringPairArray properties (false);

        if (! description.containsChar ('|'))
            return properties;

        auto tokens = juce::StringArray::fromTokens (description.fromFirstOccurrenceOf ("|", false, false), "|", {});

        for (int i = 0; i + 1 < tokens.size(); i += 2)
            properties.set (unescapeBar (tokens[i]), unescapeBar (tokens[i + 1]));

        return properties;
    }

    juce::String ProjectItem::getNamedProperty (const juce::String& key) const
    {
        return getNamedProperties().getValue (key, {});
    }

    void ProjectItem::setNamedPropertyUnchecked (const juce::String& key, const juce::String& value)
    {
        auto properties = getNamedProperties();

        if (value.isEmpty())
            properties.remove (juce::StringRef (key));
        else
            properties.set (key, value);

        auto text = getDescription() + "|";

        for (int i = 0; i < properties.size(); ++i)
            text << escapeBar (properties.getAllKeys()[i]) << "|" << escapeBar (properties.getAllValues()[i]) << (i < properties.size() - 1 ? "|" : "");

        description = text;
    }

    void ProjectItem::setNamedProperty (const juce::String& key, const juce::String& value)
    {
        auto project = getProject();

        if (project == nullptr || project->isReadOnly() || getNamedProperty (key) == value)
            return;

        setNamedPropertyUnchecked (key, value);
        changed();
    }

    ProjectItem::Category ProjectItem::getCategory() const
    {
        const auto value = getNamedProperty (categoryKey).getIntValue();

        if (value <= 0 || value > (int) Category::video)
            return isEdit() ? Category::edit : Category::none;

        return (Category) value;
    }

    void ProjectItem::copyNameAndDescriptionFrom (const ProjectItem& other)
    {
        objectName = other.objectName;
        description = other.description;
    }

    void ProjectItem::setName (const juce::String& newName, int)
    {
        if (newName.isEmpty() || newName == objectName || getProject() == nullptr)
            return;

        objectName = newName.substring (0, maxNameLength);
        changed();
    }

    //==============================================================================
    juce::File ProjectItem::getSourceFile()
    {
        if (auto cached = sourceFileCache.load(); cached != nullptr)
            return *cached;

        auto project = getProject();

        if (project == nullptr || file.isEmpty())
            return {};

        const auto resolved = project->getProjectFile().getParentDirectory().getChildFile (toLocalPath (file));

        auto useFile = [this] (const juce::File& f)
        {
            sourceFileCache.store (std::make_shared<const juce::File> (f));
            return f;
        };

        if (resolved.existsAsFile())
            return useFile (resolved);

        // A missing audio file may have been compressed to FLAC or Ogg Vorbis.
        for (auto* format : engine.getAudioFileFormatManager().getReadFormats())
        {
            if (! format->canHandleFile (resolved))
                continue;

            for (auto* extension : { "flac", "ogg" })
                if (auto alternative = resolved.withFileExtension (extension); alternative.existsAsFile())
                    return useFile (alternative);

            break;
        }

        return {};
    }

    void ProjectItem::setSourceFile (const juce::File& newFile, int mode)
    {
        auto project = getProject();

        if (project == nullptr)
            return;

        const auto folder = project->getProjectFile().getParentDirectory();
        const bool relative = mode == 1 || (mode == 2 && newFile.isAChildOf (folder));

        file = relative ? newFile.getRelativePathFrom (folder) : newFile.getFullPathName();
        sourceFileCache.store (nullptr);

        Selectable::changed();
        project->changed();
        triggerAsyncUpdate();
    }

    bool ProjectItem::isForFile (const juce::File& f)
    {
        if (auto cached = sourceFileCache.load(); cached != nullptr)
            return *cached == f;

        return toLocalPath (file).endsWith (f.getFileName()) && getSourceFile() == f;
    }

    void ProjectItem::handleAsyncUpdate()
    {
        // The stored edits that are shown from this item read their file again.
        if (isEdit())
            SharedEditFileDataCache::getInstance()->reloadSnapshots();
    }
} // namespace ostrel::engine
