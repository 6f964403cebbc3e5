#include "ostrel_PluginCache.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/plugins/ostrel_PluginManager.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>

namespace ostrel::engine
{
    PluginCache::PluginCache (Edit& e)
        : edit (e)
    {
        startTimer (1000);
    }

    PluginCache::~PluginCache()
    {
        stopTimer();

        while (! cachedPlugins.isEmpty())
            cachedPlugins.remove (cachedPlugins.size() - 1);
    }

    Plugin::Ptr PluginCache::getPluginFor (EditItemID id) const
    {
        if (id.isInvalid())
            return {};

        const juce::ScopedLock sl (lock);

        for (auto* p : cachedPlugins)
            if (EditItemID::fromID (p->state) == id)
                return p;

        return {};
    }

    Plugin::Ptr PluginCache::getPluginFor (const juce::ValueTree& v) const
    {
        const juce::ScopedLock sl (lock);

        for (auto* p : cachedPlugins)
            if (p->state == v)
                return p;

        return {};
    }

    Plugin::Ptr PluginCache::getOrCreatePluginFor (const juce::ValueTree& v)
    {
        const juce::ScopedLock sl (lock);

        if (auto p = getPluginFor (v))
            return p;

        if (auto p = edit.engine.getPluginManager().createPlugin (edit, v, false))
            return addPluginToCache (p);

        return {};
    }

    Plugin::Array PluginCache::getPlugins() const
    {
        const juce::ScopedLock sl (lock);
        return cachedPlugins;
    }

    Plugin::Ptr PluginCache::addPluginToCache (Plugin::Ptr p)
    {
        if (p == nullptr)
            return {};

        const juce::ScopedLock sl (lock);

        if (auto existing = getPluginFor (p->state))
            return existing;

        cachedPlugins.add (p);
        return p;
    }

    void PluginCache::timerCallback()
    {
        Plugin::Array toDelete;

        {
            const juce::ScopedLock sl (lock);

            for (int i = cachedPlugins.size(); --i >= 0;)
            {
                if (cachedPlugins.getObjectPointerUnchecked (i)->getReferenceCount() == 1)
                {
                    toDelete.add (cachedPlugins.getObjectPointerUnchecked (i));
                    cachedPlugins.remove (i);
                }
            }
        }

        // Deleted in cache order, the earliest added first, outside the lock.
        while (! toDelete.isEmpty())
            toDelete.remove (toDelete.size() - 1);
    }
} // namespace ostrel::engine
