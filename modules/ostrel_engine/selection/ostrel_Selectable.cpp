#include "ostrel_Selectable.h"
#include "ostrel_SelectionManager.h"

#include <algorithm>

namespace ostrel::engine
{
    namespace
    {
        std::atomic<SelectableUpdateTimer*> updateTimerInstance { nullptr };

        struct WeakReferenceChecker
        {
            const juce::WeakReference<Selectable>& ref;
            bool shouldBailOut() const noexcept { return ref == nullptr; }
        };
    } // namespace

    //==============================================================================
    Selectable::Selectable()
    {
        if (auto* timer = SelectableUpdateTimer::getInstance())
            timer->add (this);
    }

    Selectable::~Selectable()
    {
        masterReference.clear();
        notifyListenersOfDeletion();
        listeners.reset();
    }

    void Selectable::selectionStatusChanged (bool) {}
    void Selectable::selectableAboutToBeDeleted() {}

    bool Selectable::hasListeners() const
    {
        return listeners != nullptr && ! listeners->isEmpty();
    }

    void Selectable::changed()
    {
        if (! hasListeners())
            return;

        needsChangeNotice = true;

        if (auto* timer = SelectableUpdateTimer::getInstance())
            timer->triggerAsyncUpdate();
    }

    void Selectable::addListener (SelectableListener* listener)
    {
        if (listener == nullptr)
            return;

        if (listeners == nullptr)
            listeners = std::make_unique<juce::ListenerList<SelectableListener>>();

        listeners->add (listener);
    }

    void Selectable::removeListener (SelectableListener* listener)
    {
        if (listeners != nullptr)
            listeners->remove (listener);
    }

    void Selectable::notifyListenersOfDeletion()
    {
        if (hasNotifiedListenersOfDeletion)
            return;

        hasNotifiedListenersOfDeletion = true;

        if (auto* timer = SelectableUpdateTimer::getInstance())
            timer->remove (this);

        if (hasListeners())
        {
            juce::WeakReference<Selectable> self (this);
            auto copy = listeners->getListeners();

            for (auto* listener : copy)
            {
                if (self == nullptr)
                    break;

                if (listeners->contains (listener))
                    listener->selectableObjectAboutToBeDeleted (this);
            }
        }

        selectableAboutToBeDeleted();

        SelectionManager::deselectEverywhere (this);
    }

    void Selectable::deliverChangeNotice()
    {
        needsChangeNotice = false;

        if (listeners == nullptr)
            return;

        const auto wasSending = sendingChangeNotice;
        sendingChangeNotice = true;

        juce::WeakReference<Selectable> self (this);
        listeners->callChecked (WeakReferenceChecker { self },
                                [this] (SelectableListener& l)
                                { l.selectableObjectChanged (this); });

        if (self != nullptr)
            sendingChangeNotice = wasSending;
    }

    void Selectable::initialise()
    {
        if (updateTimerInstance.load() == nullptr)
            updateTimerInstance = new SelectableUpdateTimer ([]
                                                             { updateTimerInstance = nullptr; });
    }

    //==============================================================================
    SelectableUpdateTimer::SelectableUpdateTimer (std::function<void()> destroyCallback)
        : onDestroy (std::move (destroyCallback))
    {
    }

    SelectableUpdateTimer::~SelectableUpdateTimer()
    {
        cancelPendingUpdate();

        if (onDestroy)
            onDestroy();
    }

    SelectableUpdateTimer* SelectableUpdateTimer::getInstance() noexcept
    {
        return updateTimerInstance.load();
    }

    void SelectableUpdateTimer::add (Selectable* s)
    {
        const juce::ScopedLock sl (liveSelectablesLock);
        auto* begin = liveSelectables.begin();
        auto* end = liveSelectables.end();
        auto* pos = std::lower_bound (begin, end, s);

        if (pos == end || *pos != s)
            liveSelectables.insert ((int) (pos - begin), s);
    }

    void SelectableUpdateTimer::remove (Selectable* s)
    {
        const juce::ScopedLock sl (liveSelectablesLock);
        auto* begin = liveSelectables.begin();
        auto* end = liveSelectables.end();
        auto* pos = std::lower_bound (begin, end, s);

        if (pos != end && *pos == s)
            liveSelectables.remove ((int) (pos - begin));
    }

    bool SelectableUpdateTimer::contains (const Selectable* s) const
    {
        auto* begin = liveSelectables.begin();
        auto* end = liveSelectables.end();
        return std::binary_search (begin, end, const_cast<Selectable*> (s));
    }

    bool SelectableUpdateTimer::isSelectableValid (const Selectable* s) const
    {
        const juce::ScopedLock sl (liveSelectablesLock);
        return contains (s);
    }

    void SelectableUpdateTimer::handleAsyncUpdate()
    {
        juce::Array<Selectable*> marked;

        {
            const juce::ScopedLock sl (liveSelectablesLock);

            for (auto* s : liveSelectables)
                if (s->needsChangeNotice)
                    marked.add (s);
        }

        for (auto* s : marked)
        {
            {
                const juce::ScopedLock sl (liveSelectablesLock);

                if (! contains (s))
                    continue;
            }

            s->deliverChangeNotice();
        }
    }
} // namespace ostrel::engine
