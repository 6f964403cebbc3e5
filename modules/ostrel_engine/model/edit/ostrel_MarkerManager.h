#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace ostrel::engine
{
    class Edit;

    /** The edit's view of its markers, the clips of its marker track. Sends a change message
        whenever the marker track's element or one of its clips changes.
    */
    class MarkerManager : public juce::ChangeBroadcaster
        , private juce::ValueTree::Listener
    {
    public:
        /** Listens to the edit's "MARKERTRACK" element. */
        MarkerManager (Edit&, const juce::ValueTree& markerTrackState);
        ~MarkerManager() override;

        Edit& edit;
        juce::ValueTree state;

    private:
        void treeChanged (const juce::ValueTree&);

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override;
        void valueTreeParentChanged (juce::ValueTree&) override;
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
        void valueTreeRedirected (juce::ValueTree&) override {}

        JUCE_DECLARE_NON_COPYABLE (MarkerManager)
    };
} // namespace ostrel::engine
