#include "ostrel_FileDragList.h"

namespace ostrel::engine
{
    juce::var FileDragList::create (const juce::Array<juce::File>& files, juce::int64 placement)
    {
        Ptr list (new FileDragList());
        list->files = files;
        list->placement = placement;
        return juce::var (list.get());
    }

    FileDragList::Ptr FileDragList::getFromDescription (const juce::var& description)
    {
        return Ptr (dynamic_cast<FileDragList*> (description.getObject()));
    }
} // namespace ostrel::engine
