#pragma once

#include <functional>
#include <juce_events/juce_events.h>
#include <memory>

namespace ostrel::engine
{
    class Selectable;

    /** Told when a selectable object changes or is about to be deleted. */
    class SelectableListener
    {
    public:
        virtual ~SelectableListener() = default;

        virtual void selectableObjectChanged (Selectable*) = 0;
        virtual void selectableObjectAboutToBeDeleted (Selectable*) = 0;
    };

    //==============================================================================
    /** The base of every object the user can select.

        changed() only marks the object; the process-wide SelectableUpdateTimer delivers one
        notice per marked object on the message thread, however many changes came in between.
    */
    class Selectable
    {
    public:
        Selectable();
        virtual ~Selectable();

        virtual juce::String getSelectableDescription() = 0;
        virtual void selectionStatusChanged (bool isNowSelected);
        virtual void changed();
        virtual void selectableAboutToBeDeleted();

        void addListener (SelectableListener*);
        void removeListener (SelectableListener*);

        /** Tells the listeners that the object is going; subclasses call it first in their destructors. */
        void notifyListenersOfDeletion();

        /** Makes the process-wide update timer when there is none yet. */
        static void initialise();

        /** Drops a change notice that is waiting to be delivered. */
        void cancelPendingChangeNotice() noexcept { needsChangeNotice = false; }

    protected:
        /** Ends every weak reference to the object at once, ahead of its destruction. */
        void clearWeakReferences() { masterReference.clear(); }

    private:
        friend class SelectableUpdateTimer;
        friend class juce::WeakReference<Selectable>;

        juce::WeakReference<Selectable>::Master masterReference;
        std::unique_ptr<juce::ListenerList<SelectableListener>> listeners;
        bool needsChangeNotice = false, hasNotifiedListenersOfDeletion = false, sendingChangeNotice = false;

        bool hasListeners() const;
        void deliverChangeNotice();

        JUCE_DECLARE_NON_COPYABLE (Selectable)
    };

    //==============================================================================
    /** Keeps the set of live selectable objects and delivers their change notices.
        There is one per process, deleted with the GUI framework's other objects at shut-down.
    */
    class SelectableUpdateTimer : public juce::AsyncUpdater
        , public juce::DeletedAtShutdown
    {
    public:
        ~SelectableUpdateTimer() override;

        /** The process-wide timer, or null before the first engine made one and after shut-down. */
        static SelectableUpdateTimer* getInstance() noexcept;

        bool isSelectableValid (const Selectable*) const;

        void handleAsyncUpdate() override;

    private:
        friend class Selectable;

        explicit SelectableUpdateTimer (std::function<void()> onDestroy);

        void add (Selectable*);
        void remove (Selectable*);
        bool contains (const Selectable*) const;

        juce::Array<Selectable*> liveSelectables;
        juce::CriticalSection liveSelectablesLock;
        std::function<void()> onDestroy;

        JUCE_DECLARE_NON_COPYABLE (SelectableUpdateTimer)
    };
} // namespace ostrel::engine
