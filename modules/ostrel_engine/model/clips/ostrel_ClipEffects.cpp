#include "ostrel_ClipEffects.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameter.h>
#include <ostrel_engine/model/clips/ostrel_AudioClipBase.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/plugins/ostrel_PluginCache.h>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier effectType ("EFFECT"), pluginType ("PLUGIN"), typeProperty ("type");

        const char* const kindNames[] = { "volume", "fadeInOut", "tapeStartStop", "stepVolume", "pitchShift", "warpTime",
                                          "normalise", "makeMono", "reverse", "invert", "filter" };
    } // namespace

    std::int64_t hashStateTree (std::int64_t seed, const juce::ValueTree& v)
    {
        auto parent = v.getParent();
        const auto index = parent.isValid() ? parent.indexOf (v) : -1;

        // Wrapping 64-bit arithmetic, done on unsigned values.
        auto h = (std::uint64_t) seed ^ ((std::uint64_t) v.getType().toString().hashCode64() * (std::uint64_t) (std::int64_t) (index + 1));

        for (int i = v.getNumProperties(); --i >= 0;)
            h ^= (std::uint64_t) v.getProperty (v.getPropertyName (i)).toString().hashCode64();

        for (int i = v.getNumChildren(); --i >= 0;)
            h ^= (std::uint64_t) hashStateTree ((std::int64_t) h, v.getChild (i));

        return (std::int64_t) h;
    }

    //==============================================================================
    ClipEffect::ClipEffect (const juce::ValueTree& v, ClipEffects& owner)
        : edit (owner.clip.edit)
        , state (v)
        , clipEffects (owner)
        , destinationFile (owner.clip.edit.engine, {})
    {
        state.addListener (this);
    }

    ClipEffect::~ClipEffect()
    {
        state.removeListener (this);
    }

    ClipEffect::EffectKind ClipEffect::kindFromString (const juce::String& text)
    {
        for (int i = 0; i < (int) std::size (kindNames); ++i)
            if (text == kindNames[i])
                return static_cast<EffectKind> (i + 1);

        return EffectKind::none;
    }

    std::unique_ptr<ClipEffect> ClipEffect::create (const juce::ValueTree& v, ClipEffects& owner)
    {
        switch (kindFromString (v.getProperty (typeProperty).toString()))
        {
            case EffectKind::volume:
                return std::make_unique<VolumeEffect> (v, owner);
            case EffectKind::pitchShift:
                return std::make_unique<PitchShiftEffect> (v, owner);
            case EffectKind::filter:
                return std::make_unique<PluginEffect> (v, owner);
            case EffectKind::none:
            case EffectKind::fadeInOut:
            case EffectKind::tapeStartStop:
            case EffectKind::stepVolume:
            case EffectKind::warpTime:
            case EffectKind::normalise:
            case EffectKind::makeMono:
            case EffectKind::reverse:
            case EffectKind::invert:
                break;
        }

        // The other kinds get their objects as their renders join the engine.
        return {};
    }

    void ClipEffect::valueTreeChanged()
    {
        clipEffects.restartChainTimer();
    }

    std::int64_t ClipEffect::getOwnHash() const
    {
        return hashStateTree (0, state);
    }

    std::int64_t ClipEffect::getHash() const
    {
        const auto index = clipEffects.state.indexOf (state);
        auto h = (std::uint64_t) (std::int64_t) index ^ clipEffects.clip.itemID.getRawID();

        for (int i = 0; i <= index; ++i)
            if (auto* effect = clipEffects.getEffectForState (clipEffects.state.getChild (i)))
                h ^= (std::uint64_t) effect->getOwnHash() * (std::uint64_t) (i + 1);

        return (std::int64_t) h;
    }

    //==============================================================================
    ClipEffects::ClipEffects (const juce::ValueTree& effectsState, AudioClipBase& owner)
        : ValueTreeObjectList<ClipEffect> (effectsState)
        , clip (owner)
        , state (effectsState)
    {
        rebuildObjects();
    }

    ClipEffects::~ClipEffects()
    {
        stopTimer();
        freeObjects();
    }

    ClipEffects::RenderInhibitor::RenderInhibitor (ClipEffects& o)
        : owner (o)
    {
        ++owner.renderInhibitCount;
    }

    ClipEffects::RenderInhibitor::~RenderInhibitor()
    {
        --owner.renderInhibitCount;
    }

    std::int64_t ClipEffects::getChainHash()
    {
        if (cachedHash == -1)
            cachedHash = objects.isEmpty() ? -1 : objects.getLast()->getHash();

        return cachedHash;
    }

    void ClipEffects::invalidateOutputs()
    {
        cachedHash = -1;

        for (auto* effect : objects)
        {
            effect->destinationFile = AudioFile (clip.edit.engine, {});
            effect->sourceFileChanged();
        }
    }

    ClipEffect* ClipEffects::getEffectForState (const juce::ValueTree& v) const
    {
        for (auto* effect : objects)
            if (effect->state == v)
                return effect;

        return nullptr;
    }

    bool ClipEffects::isSuitableType (const juce::ValueTree& v) const
    {
        return v.hasType (effectType);
    }

    ClipEffect* ClipEffects::createNewObject (const juce::ValueTree& v)
    {
        auto* effect = ClipEffect::create (v, *this).release();

        if (effect != nullptr)
            listeners.call ([effect] (Listener& l) { l.clipEffectAdded (*effect); });

        return effect;
    }

    void ClipEffects::deleteObject (ClipEffect* effect)
    {
        listeners.call ([effect] (Listener& l) { l.clipEffectRemoved (*effect); });
        delete effect;
    }

    void ClipEffects::newObjectAdded (ClipEffect*) { invalidateOutputs(); }
    void ClipEffects::objectRemoved (ClipEffect*) { invalidateOutputs(); }

    void ClipEffects::objectOrderChanged()
    {
        invalidateOutputs();
        restartChainTimer();
        listeners.call ([] (Listener& l) { l.clipEffectsReordered(); });
    }

    void ClipEffects::timerCallback()
    {
        if (renderInhibitCount > 0)
            return;

        invalidateOutputs();
        listeners.call ([] (Listener& l) { l.clipEffectsChanged(); });
        stopTimer();
    }

    //==============================================================================
    PluginHostingClipEffect::PluginHostingClipEffect (const juce::ValueTree& v, ClipEffects& owner)
        : ClipEffect (v, owner)
    {
    }

    PluginHostingClipEffect::~PluginHostingClipEffect() = default;

    void PluginHostingClipEffect::updatePluginParameters()
    {
        if (plugin == nullptr)
            return;

        const auto position = clipEffects.clip.getPosition().getStart();

        for (auto* param : plugin->getAutomatableParameters())
            param->updateFromSources (position);
    }

    PluginEffect::PluginEffect (const juce::ValueTree& v, ClipEffects& owner)
        : PluginHostingClipEffect (v, owner)
    {
        if (auto pluginState = state.getChildWithName (pluginType); pluginState.isValid())
            plugin = edit.getPluginCache().getOrCreatePluginFor (pluginState);
    }
} // namespace ostrel::engine
