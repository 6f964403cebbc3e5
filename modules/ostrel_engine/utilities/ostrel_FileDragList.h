#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** The description object of a drag of files between the application's own
        components, from the file browser and media lists to the track and mixer
        drop targets.
    */
    class FileDragList : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<FileDragList>;

        /** How the drop target should lay the files out: the file browser sets 1
            when it replaced a folder dragged with shift held by the folder's
            files, else 0.
        */
        juce::int64 placement = 0;

        /** The dragged files, in order. */
        juce::Array<juce::File> files;

        /** A new list holding copies of the files, wrapped in a var: the drag
            description.
        */
        static juce::var create (const juce::Array<juce::File>& files, juce::int64 placement);

        /** The list inside a drag description, or null when it holds none. */
        static Ptr getFromDescription (const juce::var& description);
    };
} // namespace ostrel::engine
