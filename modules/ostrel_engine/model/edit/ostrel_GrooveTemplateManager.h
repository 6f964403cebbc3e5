#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's set of groove templates, kept in the setting "GrooveTemplates". */
    class GrooveTemplateManager
    {
    public:
        explicit GrooveTemplateManager (Engine&);
        ~GrooveTemplateManager();

        Engine& engine;

    private:
        JUCE_DECLARE_NON_COPYABLE (GrooveTemplateManager)
    };
} // namespace ostrel::engine
