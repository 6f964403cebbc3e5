#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Selectable;

    /** An ordered list of selectable objects. */
    class SelectableList
    {
    public:
        SelectableList() = default;
        SelectableList (std::initializer_list<Selectable*> items)
            : items (items)
        {
        }

        int size() const noexcept { return items.size(); }
        bool isEmpty() const noexcept { return items.isEmpty(); }
        Selectable* operator[] (int index) const noexcept { return items[index]; }
        void add (Selectable* s) { items.add (s); }

        Selectable* const* begin() const noexcept { return items.begin(); }
        Selectable* const* end() const noexcept { return items.end(); }

        bool operator== (const SelectableList& other) const { return items == other.items; }

    private:
        juce::Array<Selectable*> items;
    };
} // namespace ostrel::engine
