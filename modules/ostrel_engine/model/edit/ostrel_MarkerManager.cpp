#include "ostrel_MarkerManager.h"

namespace ostrel::engine
{
    MarkerManager::MarkerManager (Edit& e, const juce::ValueTree& v)
        : edit (e)
        , state (v)
    {
        state.addListener (this);
    }

    MarkerManager::~MarkerManager()
    {
        state.removeListener (this);
    }

    void MarkerManager::treeChanged (const juce::ValueTree& v)
    {
        // The marker track itself and its clips; changes deeper down are not the markers' own.
        if (v == state || v.getParent().hasType ("MARKERTRACK"))
            sendChangeMessage();
    }

    void MarkerManager::valueTreePropertyChanged (juce::ValueTree& v, const juce::Identifier&) { treeChanged (v); }
    void MarkerManager::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) { treeChanged (parent); }
    void MarkerManager::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) { treeChanged (parent); }
    void MarkerManager::valueTreeParentChanged (juce::ValueTree& v) { treeChanged (v); }
} // namespace ostrel::engine
