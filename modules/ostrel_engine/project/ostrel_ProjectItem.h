#pragma once

#include <atomic>
#include <juce_events/juce_events.h>
#include <memory>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class Engine;
    class Project;

    /** One item of a project: an edit or a media file.

        An item keeps its name, type ("edit", "wave", "midi" or "video"), description, the path
        of its file (relative to the project folder or absolute) and its length in seconds. The
        description text may be followed by named properties: "|key|value" pairs, with every "|"
        inside a key or value written as "[[slash]]".
    */
    class ProjectItem : public Selectable
        , public juce::ReferenceCountedObject
        , private juce::AsyncUpdater
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<ProjectItem>;

        /** The item's kind of content, kept in its "MediaObjectCategory" property. */
        enum class Category
        {
            none = 0,
            edit,
            recorded,
            exported,
            archived,
            imported,
            rendered,
            frozen,
            video
        };

        /** A new item: stores the fields and its category, then announces the change. */
        ProjectItem (Engine&, const juce::String& name, const juce::String& type, const juce::String& description, const juce::String& filePath, Category, double lengthInSeconds, ProjectItemID);

        /** Reads an item record (name, type, description, file path, length) from the stream. */
        ProjectItem (Engine&, ProjectItemID, juce::InputStream&);

        ~ProjectItem() override;

        juce::String getSelectableDescription() override;

        /** Announces the change, then marks the item's project as changed. */
        void changed() override;

        //==============================================================================
        ProjectItemID getID() const noexcept { return itemID; }
        const juce::String& getType() const noexcept { return type; }
        const juce::String& getName() const noexcept { return objectName; }
        bool isEdit() const { return type == "edit"; }

        /** The stored length in seconds. */
        double getLength() const noexcept { return length; }

        /** Stores a new length; announces nothing. */
        void setLength (double newLengthInSeconds) noexcept { length = newLengthInSeconds; }

        /** The description: the text before the first "|". */
        juce::String getDescription() const;

        /** Replaces the description, keeping the named properties; "|" characters are dropped. */
        void setDescription (const juce::String&);

        juce::String getNamedProperty (const juce::String& key) const;

        /** Sets (or with the empty value removes) a named property; nothing happens when the
            item's project is unknown or read-only, or the value is unchanged. */
        void setNamedProperty (const juce::String& key, const juce::String& value);

        /** "MediaObjectCategory"; absent or 0 reads as edit for edits and none otherwise. */
        Category getCategory() const;

        /** Copies the name and the whole description field, properties included; announces nothing. */
        void copyNameAndDescriptionFrom (const ProjectItem&);

        /** Renames the item (its first 256 characters). Nothing happens for an empty or unchanged
            name, or when the item's project is unknown. The mode says whether the item's file
            should take the new name too (0: as the "renameMode" setting says, 1: always, 2: never);
            renaming files comes with the project operations, so the file keeps its name for now. */
        void setName (const juce::String& newName, int mode);

        //==============================================================================
        /** The item's file, resolved against its project's folder: empty when the project is
            unknown or the file is missing (a missing audio file may be found under the same
            name ending in ".flac" or ".ogg"). */
        juce::File getSourceFile();

        /** Stores the file: 0 as an absolute path, 1 relative to the project folder, 2 relative
            when the file lies inside the project folder. Nothing happens when the project is
            unknown. */
        void setSourceFile (const juce::File&, int mode);

        /** The stored path, as it is. */
        const juce::String& getStoredPath() const noexcept { return file; }

        /** Whether the file is this item's file. */
        bool isForFile (const juce::File&);

        /** The item's project, or null. */
        juce::ReferenceCountedObjectPtr<Project> getProject() const;

        Engine& engine;

    private:
        ProjectItemID itemID;
        juce::String type, objectName, description, file;
        double length = 0.0;
        std::atomic<std::shared_ptr<const juce::File>> sourceFileCache;

        void setNamedPropertyUnchecked (const juce::String& key, const juce::String& value);
        juce::StringPairArray getNamedProperties() const;
        void handleAsyncUpdate() override;

        JUCE_DECLARE_NON_COPYABLE (ProjectItem)
    };
} // namespace ostrel::engine
