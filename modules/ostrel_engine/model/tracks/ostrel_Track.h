#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** A track's automation mode, stored as "read", "touch", "latch" or "write". */
    enum class AutomationMode : int
    {
        read = 0,
        touch = 1,
        latch = 2,
        write = 3
    };

    /** The stored text; a value outside the four gives "latch". */
    juce::String automationModeToString (AutomationMode);

    /** Exact, case-sensitive reading of the stored text; any other text gives latch. */
    AutomationMode automationModeFromString (const juce::String&);
} // namespace ostrel::engine

namespace juce
{
    template <>
    struct VariantConverter<ostrel::engine::AutomationMode>
    {
        static ostrel::engine::AutomationMode fromVar (const var& v) { return ostrel::engine::automationModeFromString (v.toString()); }
        static var toVar (ostrel::engine::AutomationMode m) { return ostrel::engine::automationModeToString (m); }
    };
} // namespace juce
