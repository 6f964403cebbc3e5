#pragma once

#include <juce_events/juce_events.h>
#include <memory>

namespace ostrel::engine
{
    class Edit;
    class EditInsertPoint;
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
