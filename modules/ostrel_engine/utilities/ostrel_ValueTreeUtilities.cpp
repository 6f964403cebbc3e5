#include "ostrel_ValueTreeUtilities.h"

namespace ostrel::engine
{
    juce::ValueTree& copyTreeContentsInto (juce::ValueTree& destination, const juce::ValueTree& source, juce::UndoManager* um)
    {
        if (! destination.getParent().isValid())
        {
            destination = source.createCopy();
            return destination;
        }

        destination.copyPropertiesFrom (source, um);
        destination.removeAllChildren (um);

        for (const auto& child : source)
            destination.appendChild (child.createCopy(), um);

        return destination;
    }
} // namespace ostrel::engine
