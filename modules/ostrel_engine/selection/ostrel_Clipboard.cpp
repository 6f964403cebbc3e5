#include "ostrel_Clipboard.h"

namespace ostrel::engine
{
    namespace
    {
        std::atomic<Clipboard*> clipboardInstance { nullptr };
        juce::CriticalSection clipboardCreationLock;
    } // namespace

    Clipboard::~Clipboard()
    {
        auto* self = this;
        clipboardInstance.compare_exchange_strong (self, nullptr);
        content.reset();
    }

    Clipboard* Clipboard::getInstance()
    {
        if (auto* c = clipboardInstance.load())
            return c;

        const juce::ScopedLock sl (clipboardCreationLock);

        if (clipboardInstance.load() == nullptr)
            clipboardInstance = new Clipboard();

        return clipboardInstance.load();
    }

    bool Clipboard::ContentType::pasteIntoEdit (Edit&, EditInsertPoint&, SelectionManager*) const
    {
        return false;
    }

    void Clipboard::setContent (std::unique_ptr<ContentType> newContent)
    {
        if (newContent != content)
        {
            content = std::move (newContent);
            sendChangeMessage();
        }
    }

    void Clipboard::clear()
    {
        if (content != nullptr)
        {
            content.reset();
            sendChangeMessage();
        }
    }
} // namespace ostrel::engine
