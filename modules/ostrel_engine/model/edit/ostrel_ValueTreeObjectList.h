#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    /** Keeps one object per accepted child of a value-tree node, in the order of the children.

        ObjectType must have a member `state`, the juce::ValueTree it was made from; objects are
        recognised only by the identity of that tree. CriticalSectionType is
        juce::DummyCriticalSection or juce::CriticalSection; `arrayLock` is held only while
        `objects` changes, never while the subclass is called, except through deleteAllObjects().

        A list class calls rebuildObjects() once its own members are ready (as a rule at the end
        of its constructor) and freeObjects() first thing in its destructor.
    */
    template <typename ObjectType, typename CriticalSectionType = juce::DummyCriticalSection>
    class ValueTreeObjectList : public juce::ValueTree::Listener
    {
    public:
        explicit ValueTreeObjectList (const juce::ValueTree& parentTree)
            : parent (parentTree)
        {
            parent.addListener (this);
        }

        /** Does not dispose of objects: a list class must have called freeObjects(). */
        ~ValueTreeObjectList() override
        {
            jassert (objects.isEmpty());
        }

        //==============================================================================
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& tree) override
        {
            if (! isChildTree (tree))
                return;

            const int index = parent.indexOf (tree);
            auto* newObject = createNewObject (tree);

            if (newObject == nullptr)
                return;

            {
                const typename CriticalSectionType::ScopedLockType sl (arrayLock);

                if (index == parent.getNumChildren() - 1)
                    objects.add (newObject);
                else
                    objects.addSorted (*this, newObject);
            }

            newObjectAdded (newObject);
        }

        void valueTreeChildRemoved (juce::ValueTree& exParent, juce::ValueTree& tree, int) override
        {
            if (exParent != parent || ! isSuitableType (tree))
                return;

            const int index = indexOf (tree);

            if (index < 0)
                return;

            ObjectType* removed = nullptr;

            {
                const typename CriticalSectionType::ScopedLockType sl (arrayLock);
                removed = objects.removeAndReturn (index);
            }

            objectRemoved (removed);
            deleteObject (removed);
        }

        void valueTreeChildOrderChanged (juce::ValueTree& tree, int, int) override
        {
            if (tree != parent)
                return;

            {
                const typename CriticalSectionType::ScopedLockType sl (arrayLock);

                if (objects.size() > 1)
                    objects.sort (*this);
            }

            objectOrderChanged();
        }

        void valueTreeParentChanged (juce::ValueTree&) override {}
        void valueTreeRedirected (juce::ValueTree&) override {}

        //==============================================================================
        /** Whether a child gets an object. */
        virtual bool isSuitableType (const juce::ValueTree&) const = 0;

        /** Makes the object of an accepted child; may return null, leaving the child without one. */
        virtual ObjectType* createNewObject (const juce::ValueTree&) = 0;

        /** Disposes of an object that has left the list. */
        virtual void deleteObject (ObjectType*) = 0;

        /** An object entered the list because its child was added. */
        virtual void newObjectAdded (ObjectType*) = 0;

        /** An object left the list because its child was removed; sent before deleteObject(). */
        virtual void objectRemoved (ObjectType*) = 0;

        /** The children of the parent were reordered and the list sorted again. */
        virtual void objectOrderChanged() = 0;

        //==============================================================================
        /** Builds the objects of the current children. Sends no notices and takes no lock. */
        void rebuildObjects()
        {
            jassert (objects.isEmpty()); // called once, by the list class

            for (const auto& child : parent)
                if (isSuitableType (child))
                    if (auto* newObject = createNewObject (child))
                        objects.add (newObject);
        }

        /** Stops listening, then disposes of every object, last first, without notices. */
        void freeObjects()
        {
            parent.removeListener (this);
            deleteAllObjects();
        }

        /** Under the lock, disposes of every object from the last to the first, without notices. */
        void deleteAllObjects()
        {
            const typename CriticalSectionType::ScopedLockType sl (arrayLock);

            while (! objects.isEmpty())
                deleteObject (objects.removeAndReturn (objects.size() - 1));
        }

        /** True when the tree is accepted and is a child of the parent node. */
        bool isChildTree (const juce::ValueTree& tree) const
        {
            return isSuitableType (tree) && tree.getParent() == parent;
        }

        /** The index in `objects` of the object made from this tree, or -1. */
        int indexOf (const juce::ValueTree& tree) const noexcept
        {
            for (int i = 0; i < objects.size(); ++i)
                if (objects.getUnchecked (i)->state == tree)
                    return i;

            return -1;
        }

        /** Compares the positions of the objects' trees among the children of the parent;
            a tree that is not a child has position -1. */
        int compareElements (ObjectType* first, ObjectType* second) const
        {
            return parent.indexOf (first->state) - parent.indexOf (second->state);
        }

        //==============================================================================
        /** The objects, in the order of their children. Read directly by the list's users. */
        juce::Array<ObjectType*> objects;

        /** Held while `objects` changes. */
        CriticalSectionType arrayLock;

        /** The node whose children the list follows. */
        juce::ValueTree parent;

    private:
        JUCE_DECLARE_NON_COPYABLE (ValueTreeObjectList)
    };
} // namespace ostrel::engine
