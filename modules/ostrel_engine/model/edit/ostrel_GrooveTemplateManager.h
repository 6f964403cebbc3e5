#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/model/edit/ostrel_GrooveTemplate.h>

namespace ostrel::engine
{
    class Engine;

    /** The engine's set of groove templates, kept in the setting "GrooveTemplates".

        Every known template is kept in order; the active ones, those offered to the user, are
        all of them while parameterised templates are in use, else only the plain ones. Indexes
        given to the editing operations count active templates. The first time, when the
        settings hold no template, the built-in sets are used. Message thread only.
    */
    class GrooveTemplateManager
    {
    public:
        /** Reads the templates from the settings, falling back on the built-in sets. */
        explicit GrooveTemplateManager (Engine&);
        ~GrooveTemplateManager();

        /** Uses the templates of the setting "GrooveTemplates", when there is one. */
        void reloadTemplates();

        /** Replaces every known template by those of a "GROOVETEMPLATES" element (its tag
            compared ignoring case; any other element leaves none), then rebuilds the active list. */
        void useTemplates (const juce::XmlElement*);

        /** Stores the choice and rebuilds the active list from the known templates, in order. */
        void updateActiveTemplates (bool useParameterised);

        /** Writes every known template to the setting "GrooveTemplates". */
        void save();

        int getNumTemplates() const { return activeTemplates.size(); }

        /** The active template at the index, or null. */
        const GrooveTemplate* getTemplate (int activeIndex) const { return activeTemplates[activeIndex]; }

        /** The first active template with exactly that name (case matters), or null. */
        const GrooveTemplate* getTemplateByName (const juce::String&) const;

        /** Stores a copy of the template in place of the active template at the index, or after
            every template when the index names none. Its name is trimmed, cut to 32 characters
            ("Unnamed" when empty) and made unique among the active templates with " (2)", " (3)"
            and so on. Then saves and restarts playback. */
        void updateTemplate (int activeIndex, const GrooveTemplate&);

        /** Removes the active template at the index (nothing when there is none), then saves and
            restarts playback. */
        void deleteTemplate (int activeIndex);

        Engine& engine;

    private:
        juce::OwnedArray<GrooveTemplate> knownGrooves;
        juce::Array<GrooveTemplate*> activeTemplates;
        bool useParameterisedGrooves = false;

        void rebuildActiveTemplates();
        void restartPlaybackEverywhere();

        JUCE_DECLARE_NON_COPYABLE (GrooveTemplateManager)
    };
} // namespace ostrel::engine
