#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    class Edit;
    class ProjectItem;

    /** The reader and writer of a clip's "source" property: the text form of a ProjectItemID,
        a file path (absolute, or relative to the edit's file), or empty for no source.

        Nothing is cached besides the bound property: every question resolves the text again.
        Message thread only.
    */
    class SourceFileRef
    {
    public:
        /** Binds "source" of the state, written through the edit's undo manager. */
        SourceFileRef (Edit&, const juce::ValueTree& state);
        ~SourceFileRef();

        //==============================================================================
        /** The file a stored text names, without touching the property: the project item's file
            for an item identifier (empty when the project or item is unknown), else the edit's
            path resolver's answer, else the path resolved against the folder of the edit's file.
            Empty text gives the empty file. */
        static juce::File findFile (Edit&, const juce::String& sourceText);
        juce::File findFile (const juce::String& sourceText) const;

        /** The file of the current "source". */
        juce::File getFile() const;

        /** The identifier that the current "source" holds; invalid for a path or nothing. */
        ProjectItemID getProjectItemID() const;

        /** The project item that the current "source" names, or null. */
        juce::ReferenceCountedObjectPtr<ProjectItem> getProjectItem() const;

        /** The text that names the file: its full path, or with useRelativePath its path relative
            to the folder of the edit's file ("." for the edit file itself). Without an edit file
            to start from, the full path. */
        static juce::String pathTextFor (Edit&, const juce::File&, bool useRelativePath);
        juce::String pathTextFor (const juce::File&, bool useRelativePath) const;

        //==============================================================================
        /** Points "source" at the file's path text (undoable). Asks for no playback rebuild. */
        void setToFile (const juce::File&, bool useRelativePath);

        /** Points "source" at the item (undoable); when the file this resolves to differs from
            the one before, the edit's playback graph is rebuilt. */
        void setToProjectItem (ProjectItemID);

        /** Makes the source play the file through an item of the edit's project: an item whose
            own file is missing is pointed at the file instead; otherwise the project's item for
            the file is used, or a new "wave" item is made for it. Without a project nothing
            changes. */
        void setToProjectItemForFile (const juce::File&);

        //==============================================================================
        Edit& edit;
        juce::CachedValue<juce::String> source;
        juce::ValueTree state;

    private:
        JUCE_DECLARE_NON_COPYABLE (SourceFileRef)
    };
} // namespace ostrel::engine
