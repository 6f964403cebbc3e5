#pragma once

#include <functional>
#include <ostrel_engine/utilities/ostrel_ValueTreeAllEventListener.h>

namespace ostrel::engine
{
    /** Watches a value tree and calls function objects when it changes.

        The three detailed callbacks, when set, are called first; every event of the tree (a
        property, a child added, removed or moved, the parent changed, the tree redirected) then
        calls onValueTreeChanged, when set. The listener keeps its own copy of the tree and stops
        watching it when it is destroyed.
    */
    class LambdaValueTreeAllEventListener : public ValueTreeAllEventListener
    {
    public:
        explicit LambdaValueTreeAllEventListener (const juce::ValueTree& treeToWatch)
            : tree (treeToWatch)
        {
            tree.addListener (this);
        }

        ~LambdaValueTreeAllEventListener() override
        {
            tree.removeListener (this);
        }

        void valueTreeChanged() override
        {
            if (onValueTreeChanged)
                onValueTreeChanged();
        }

        void valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier& i) override
        {
            if (onPropertyChanged)
                onPropertyChanged (v, i);

            valueTreeChanged();
        }

        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override
        {
            if (onChildAdded)
                onChildAdded (parent, child);

            valueTreeChanged();
        }

        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override
        {
            if (onChildRemoved)
                onChildRemoved (parent, child, index);

            valueTreeChanged();
        }

        const juce::ValueTree& getTree() const noexcept { return tree; }

        std::function<void()> onValueTreeChanged;
        std::function<void (juce::ValueTree&, const juce::Identifier&)> onPropertyChanged;
        std::function<void (juce::ValueTree& parent, juce::ValueTree& child)> onChildAdded;
        std::function<void (juce::ValueTree& parent, juce::ValueTree& child, int formerIndex)> onChildRemoved;

    private:
        juce::ValueTree tree;

        JUCE_DECLARE_NON_COPYABLE (LambdaValueTreeAllEventListener)
    };
} // namespace ostrel::engine
