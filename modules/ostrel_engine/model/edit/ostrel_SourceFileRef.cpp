#include "ostrel_SourceFileRef.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/project/ostrel_Project.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>
#include <ostrel_engine/project/ostrel_ProjectManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier sourceProperty ("source");

        /** The file that relative paths of the edit start from: the edit's file locator's answer
            while the edit also has a path resolver, else the file of the edit's project item. */
        juce::File getBaseFile (Edit& edit)
        {
            if (edit.editFileLocator && edit.relativePathResolver)
                return edit.editFileLocator();

            if (edit.getProjectItemID().isValid())
                if (auto item = edit.engine.getProjectManager().getProjectItem (edit.getProjectItemID()))
                    return item->getSourceFile();

            return {};
        }

        /** The folder that relative paths are made from and resolved against: the folder of the
            edit's file, or the base itself when it is a folder. The same folder serves both ways,
            whether or not the edit's file has been written yet, so a relative text always leads
            back to the file it was made for. */
        juce::File getBaseFolder (const juce::File& base)
        {
            return base.isDirectory() ? base : base.getParentDirectory();
        }

        Project::Ptr getEditProject (Edit& edit)
        {
            const auto projectID = edit.getProjectItemID().getProjectID();

            if (projectID == 0)
                return {};

            return edit.engine.getProjectManager().getProject (projectID);
        }
    } // namespace

    SourceFileRef::SourceFileRef (Edit& e, const juce::ValueTree& v)
        : edit (e)
        , state (v)
    {
        source.referTo (state, sourceProperty, &edit.getUndoManager());
    }

    SourceFileRef::~SourceFileRef() = default;

    //==============================================================================
    juce::File SourceFileRef::findFile (Edit& edit, const juce::String& text)
    {
        if (text.isEmpty())
            return {};

        if (const auto id = ProjectItemID::fromString (text); id.isValid())
        {
            if (auto project = edit.engine.getProjectManager().getProject (id.getProjectID()))
                if (auto item = project->getProjectItemAt (project->getIndexOf (id)))
                    return item->getSourceFile();

            return {};
        }

        if (edit.relativePathResolver)
            return edit.relativePathResolver (text);

        if (juce::File::isAbsolutePath (text))
            return juce::File (text);

        const auto base = getBaseFile (edit);

        if (base == juce::File())
            return {};

        if (text == ".")
            return base;

        return getBaseFolder (base).getChildFile (text);
    }

    juce::File SourceFileRef::findFile (const juce::String& text) const
    {
        return findFile (edit, text);
    }

    juce::File SourceFileRef::getFile() const
    {
        return findFile (source.get());
    }

    ProjectItemID SourceFileRef::getProjectItemID() const
    {
        return ProjectItemID::fromString (source.get());
    }

    juce::ReferenceCountedObjectPtr<ProjectItem> SourceFileRef::getProjectItem() const
    {
        if (const auto id = getProjectItemID(); id.isValid())
            return edit.engine.getProjectManager().getProjectItem (id);

        return {};
    }

    juce::String SourceFileRef::pathTextFor (Edit& edit, const juce::File& file, bool useRelativePath)
    {
        if (! useRelativePath)
            return file.getFullPathName();

        const auto base = getBaseFile (edit);

        if (base == juce::File())
            return file.getFullPathName();

        if (file == base)
            return ".";

        return file.getRelativePathFrom (getBaseFolder (base));
    }

    juce::String SourceFileRef::pathTextFor (const juce::File& file, bool useRelativePath) const
    {
        return pathTextFor (edit, file, useRelativePath);
    }

    //==============================================================================
    void SourceFileRef::setToFile (const juce::File& file, bool useRelativePath)
    {
        source = pathTextFor (file, useRelativePath);
    }

    void SourceFileRef::setToProjectItem (ProjectItemID id)
    {
        const auto before = getFile();
        source = id.toString();

        if (getFile().getFullPathName() != before.getFullPathName())
            edit.restartPlayback();
    }

    void SourceFileRef::setToProjectItemForFile (const juce::File& file)
    {
        const auto before = getFile();
        auto project = getEditProject (edit);

        auto useNewItemInProject = [this, &project, &file]
        {
            if (auto item = project->createNewItem (file, "wave", file.getFileNameWithoutExtension(), {}, ProjectItem::Category::imported, false))
                setToProjectItem (item->getID());
        };

        if (auto item = getProjectItem())
        {
            if (! item->getSourceFile().existsAsFile())
            {
                // The item lost its file: every clip that names it plays the new one.
                item->setSourceFile (file, 2);
            }
            else if (project != nullptr)
            {
                if (auto existing = project->getProjectItemForFile (file))
                    setToProjectItem (existing->getID());
                else
                    useNewItemInProject();
            }
        }
        else if (project != nullptr)
        {
            useNewItemInProject();
        }

        if (getFile().getFullPathName() != before.getFullPathName())
            edit.restartPlayback();
    }
} // namespace ostrel::engine
