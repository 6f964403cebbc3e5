#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ostrel::engine
{
    /** A value-tree listener for which every kind of event (a property, a child added, removed
        or moved, the parent changed, the tree redirected) is one notice: valueTreeChanged(). */
    class ValueTreeAllEventListener : public juce::ValueTree::Listener
    {
    public:
        ~ValueTreeAllEventListener() override = default;

        virtual void valueTreeChanged() = 0;

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { valueTreeChanged(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { valueTreeChanged(); }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { valueTreeChanged(); }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { valueTreeChanged(); }
        void valueTreeParentChanged (juce::ValueTree&) override { valueTreeChanged(); }
        void valueTreeRedirected (juce::ValueTree&) override { valueTreeChanged(); }
    };
} // namespace ostrel::engine
