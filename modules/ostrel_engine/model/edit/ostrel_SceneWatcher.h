#pragma once

#include <cstdint>
#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <map>
#include <memory>
#include <optional>

namespace ostrel::engine
{
    class Clip;
    class ClipSlot;
    class Edit;
    class LaunchHandle;

    /** Watches the launch and recording state of every clip slot of every audio track while the
        edit has scenes, and tells its listeners which slots changed.

        It polls every 33 ms on the message thread, only while the watched "SCENES" element has
        children. A slot is known by its key: the index of its audio track among the edit's audio
        tracks (depth-first) and its index among that track's slots. Each change of a slot's
        observed state, and each slot that is no longer observed, is reported once, at the next
        poll. Message thread only.
    */
    class SceneWatcher : private juce::ValueTree::Listener
        , private juce::Timer
    {
    public:
        SceneWatcher (const juce::ValueTree& scenesState, Edit&);
        ~SceneWatcher() override;

        /** Told on the message thread about slots whose state changed or went away. */
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void slotUpdated (int audioTrackIndex, int slotIndex) = 0;
        };

        /** Adds a listener when it isn't there yet. */
        void addListener (Listener*);

        /** Safe while the listeners are being called. */
        void removeListener (Listener*);

        /** True while the poll timer runs. */
        bool isPolling() const { return isTimerRunning(); }

        /** Where the poll finds the launch handle of a slot's clip. Until clips carry their own
            handles this is the only source of them, and it finds none unless it is replaced. */
        std::function<std::shared_ptr<LaunchHandle> (Clip&)> launchHandleOfClip;

        juce::ValueTree state;
        Edit& edit;

    private:
        struct SlotKey
        {
            int audioTrackIndex = 0, slotIndex = 0;

            auto operator<=> (const SlotKey&) const = default;
        };

        struct SlotRecord
        {
            unsigned int generation = 0;
            std::uint8_t playState = 0;
            std::optional<std::uint8_t> queuedState;
            int recordingState = 0;

            bool hasSameStateAs (const SlotRecord&) const;
        };

        unsigned int generation = 0;
        std::map<SlotKey, SlotRecord> slotStates;
        juce::ListenerList<Listener> listeners;

        void updateTimer();
        void timerCallback() override;
        std::optional<SlotRecord> observeSlot (ClipSlot&, double currentPosition);
        double getCurrentPosition() const;
        void notify (SlotKey);

        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;

        JUCE_DECLARE_NON_COPYABLE (SceneWatcher)
    };
} // namespace ostrel::engine
