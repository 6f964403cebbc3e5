#pragma once

#include <juce_events/juce_events.h>
#include <memory>
#include <ostrel_engine/audio_files/ostrel_AudioFile.h>
#include <ostrel_engine/model/edit/ostrel_ValueTreeObjectList.h>
#include <ostrel_engine/plugins/ostrel_Plugin.h>
#include <ostrel_engine/utilities/ostrel_ValueTreeAllEventListener.h>

namespace ostrel::engine
{
    class AudioClipBase;
    class ClipEffects;
    class Edit;

    //==============================================================================
    /** One step of an audio clip's effect chain, the live object of an "EFFECT" element whose
        "type" names its kind. Any change of its element restarts the chain's timer, so that a
        burst of edits leads to one render. */
    class ClipEffect : public ValueTreeAllEventListener
    {
    public:
        /** The kinds, numbered as the "type" texts are listed; none for any other text. */
        enum class EffectKind : int
        {
            none = 0,
            volume,
            fadeInOut,
            tapeStartStop,
            stepVolume,
            pitchShift,
            warpTime,
            normalise,
            makeMono,
            reverse,
            invert,
            filter
        };

        ClipEffect (const juce::ValueTree&, ClipEffects&);
        ~ClipEffect() override;

        /** The kind a "type" text names, by exact comparison; none for anything else. */
        static EffectKind kindFromString (const juce::String&);

        /** The effect object for an "EFFECT" element, or null for a kind without one. */
        static std::unique_ptr<ClipEffect> create (const juce::ValueTree&, ClipEffects&);

        EffectKind getEffectKind() const { return kindFromString (state.getProperty ("type").toString()); }

        /** Restarts the chain's timer. */
        void valueTreeChanged() override;

        /** Lets the effect's plugin recompute its parameter values; nothing for kinds without a plugin. */
        virtual void updatePluginParameters() {}

        /** Told when the file the effect reads from may have changed. */
        virtual void sourceFileChanged() {}

        /** The hash of the effect's own settings: the tree hash of its element. */
        virtual std::int64_t getOwnHash() const;

        /** The hash of the effect's output: its own hash and those of the effects before it,
            weighed by their positions, and the clip's identifier. */
        std::int64_t getHash() const;

        Edit& edit;
        juce::ValueTree state;
        ClipEffects& clipEffects;

        /** The rendered output of the effect; no file until it is made. */
        AudioFile destinationFile;

    private:
        JUCE_DECLARE_NON_COPYABLE (ClipEffect)
    };

    //==============================================================================
    /** The effect chain of an audio clip: one ClipEffect per "EFFECT" child of the clip's
        "EFFECTS" element, in child order. */
    class ClipEffects : public ValueTreeObjectList<ClipEffect>
        , private juce::Timer
    {
    public:
        ClipEffects (const juce::ValueTree& effectsState, AudioClipBase&);
        ~ClipEffects() override;

        struct Listener
        {
            virtual ~Listener() = default;
            virtual void clipEffectsChanged() {}
            virtual void clipEffectAdded (ClipEffect&) {}
            virtual void clipEffectRemoved (ClipEffect&) {}
            virtual void clipEffectsReordered() {}
            virtual void clipRenderedFileChanged() {}
        };

        void addListener (Listener* l) { listeners.add (l); }
        void removeListener (Listener* l) { listeners.remove (l); }

        /** While one of these lives, the chain's timer waits instead of re-rendering. */
        struct RenderInhibitor
        {
            explicit RenderInhibitor (ClipEffects&);
            ~RenderInhibitor();

            ClipEffects& owner;

            JUCE_DECLARE_NON_COPYABLE (RenderInhibitor)
        };

        /** The hash of the last effect's output; -1 for an empty chain. Cached until the chain
            changes. */
        std::int64_t getChainHash();

        /** Forgets the chain hash and every effect's output file, and tells each effect its
            source may have changed. */
        void invalidateOutputs();

        /** Restarts the 500 ms timer after which the chain is made again. */
        void restartChainTimer() { startTimer (500); }
        bool isChainTimerRunning() const { return isTimerRunning(); }

        int getRenderInhibitCount() const noexcept { return renderInhibitCount; }

        /** The effect made from the element, or null. */
        ClipEffect* getEffectForState (const juce::ValueTree&) const;

        const juce::Array<ClipEffect*>& getEffects() const noexcept { return objects; }

        AudioClipBase& clip;
        juce::ValueTree state;

        //==============================================================================
        bool isSuitableType (const juce::ValueTree&) const override;
        ClipEffect* createNewObject (const juce::ValueTree&) override;
        void deleteObject (ClipEffect*) override;
        void newObjectAdded (ClipEffect*) override;
        void objectRemoved (ClipEffect*) override;
        void objectOrderChanged() override;

    private:
        juce::ListenerList<Listener> listeners;
        std::int64_t cachedHash = -1;
        int renderInhibitCount = 0;

        void timerCallback() override;

        JUCE_DECLARE_NON_COPYABLE (ClipEffects)
    };

    /** The hash of a tree: its type weighed by its position in its parent, its property values
        and its children, all mixed into the seed. */
    std::int64_t hashStateTree (std::int64_t seed, const juce::ValueTree&);

    //==============================================================================
    /** The effects that render through a plugin kept in their element's "PLUGIN" child. Asked
        to refresh, they let every parameter of the plugin recompute its value from its
        automation sources. */
    class PluginHostingClipEffect : public ClipEffect
    {
    public:
        PluginHostingClipEffect (const juce::ValueTree&, ClipEffects&);
        ~PluginHostingClipEffect() override;

        void updatePluginParameters() override;

        /** The effect's plugin, or null. */
        Plugin::Ptr plugin;

    private:
        JUCE_DECLARE_NON_COPYABLE (PluginHostingClipEffect)
    };

    /** The "volume" effect: renders through a volume and pan plugin. */
    class VolumeEffect : public PluginHostingClipEffect
    {
    public:
        using PluginHostingClipEffect::PluginHostingClipEffect;
    };

    /** The "pitchShift" effect: renders through a pitch-shift plugin. */
    class PitchShiftEffect : public PluginHostingClipEffect
    {
    public:
        using PluginHostingClipEffect::PluginHostingClipEffect;
    };

    /** The "filter" effect: renders through a plugin the user chose, taken from the edit's
        plugin cache. */
    class PluginEffect : public PluginHostingClipEffect
    {
    public:
        PluginEffect (const juce::ValueTree&, ClipEffects&);
    };
} // namespace ostrel::engine
