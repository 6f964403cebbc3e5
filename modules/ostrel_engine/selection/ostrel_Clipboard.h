#pragma once

#include <juce_events/juce_events.h>
#include <memory>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <vector>

namespace ostrel::engine
{
    class Edit;
    class EditInsertPoint;
    class Project;
    class SelectionManager;

    /** The process-wide holder of copied material: at most one piece of content at a time. */
    class Clipboard : public juce::DeletedAtShutdown
        , public juce::ChangeBroadcaster
    {
    public:
        ~Clipboard() override;

        static Clipboard* getInstance();

        /** The base of every kind of clipboard content. */
        class ContentType
        {
        public:
            virtual ~ContentType() = default;

            /** Pastes the content into an edit at its insert point; true when something was pasted. */
            virtual bool pasteIntoEdit (Edit&, EditInsertPoint&, SelectionManager*) const;
        };

        /** Files of projects, named by their project item identifiers in the order they were copied. */
        class ProjectItems : public ContentType
        {
        public:
            std::vector<ProjectItemID> itemIDs;

            /** Adds each item whose project, item and file can be found to the project as a new
                item (the project's own item when it already has that file), with the source
                item's type, category, name and description; items that can't be found are
                skipped. True when the content holds any item. */
            bool pasteIntoProject (Project&) const;
        };

        void setContent (std::unique_ptr<ContentType>);
        void clear();
        bool isEmpty() const noexcept { return content == nullptr; }
        const ContentType* getContent() const noexcept { return content.get(); }

        template <typename ContentKind>
        const ContentKind* getContentOfType() const
        {
            return dynamic_cast<const ContentKind*> (content.get());
        }

    private:
        Clipboard() = default;

        std::unique_ptr<ContentType> content;

        JUCE_DECLARE_NON_COPYABLE (Clipboard)
    };
} // namespace ostrel::engine
