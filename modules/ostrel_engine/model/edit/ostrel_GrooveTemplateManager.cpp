#include "ostrel_GrooveTemplateManager.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/playback/ostrel_TransportControl.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>
#include <tuple>
#include <vector>

namespace ostrel::engine
{
    namespace
    {
        const juce::Identifier grooveTemplatesTag ("GROOVETEMPLATES");
        constexpr int maxNameLength = 32;

        //==============================================================================
        // The built-in templates, made as the "GROOVETEMPLATES" documents they are stored as.

        struct GrooveSpec
        {
            juce::String name;
            int numberOfNotes, notesPerBeat;
            std::vector<float> shifts;
        };

        std::unique_ptr<juce::XmlElement> makeDocument (const std::vector<GrooveSpec>& specs, bool parameterized)
        {
            auto doc = std::make_unique<juce::XmlElement> (grooveTemplatesTag);

            for (auto& spec : specs)
            {
                GrooveTemplate t;
                t.name = spec.name;
                t.numberOfNotes = spec.numberOfNotes;
                t.notesPerBeat = spec.notesPerBeat;
                t.parameterized = parameterized;

                for (auto shift : spec.shifts)
                    t.latenesses.add (shift);

                doc->addChildElement (t.createXml().release());
            }

            return doc;
        }

        /** A value on the straight lines through (5, at5), (50, at50) and (95, at95), for a
            strength in percent, to the nearest 0.001. */
        float shapedValue (int percent, double at5, double at50, double at95)
        {
            const auto v = percent <= 50 ? at5 + (percent - 5) * (at50 - at5) / 45.0
                                         : at50 + (percent - 50) * (at95 - at50) / 45.0;
            return (float) (std::round (v * 1000.0) / 1000.0);
        }

        juce::String percentText (int percent)
        {
            return juce::String (percent).paddedLeft ('0', 2) + "%";
        }

        const std::vector<float> slightlyRandomShifts { 0.046f, -0.033f, -0.026f, 0.039f, -0.041f, 0.018f, 0.044f, -0.012f, -0.037f, 0.029f, -0.008f, 0.035f, -0.047f, 0.021f, 0.011f, -0.024f };

        const std::vector<float> moreRandomShifts { 0.145f, 0.026f, -0.112f, 0.046f, -0.087f, 0.131f, -0.054f, 0.102f, -0.139f, 0.067f, 0.009f, -0.121f, 0.093f, -0.038f, 0.148f, -0.073f };

        std::vector<float> swingShifts (float swing, float step4)
        {
            return { 0.0f, swing, 0.0f, swing, step4, swing, 0.0f, swing };
        }

        std::vector<float> snareShifts (float step4)
        {
            return { 0.0f, 0.0f, 0.0f, 0.0f, step4, 0.0f, 0.0f, 0.0f };
        }

        std::vector<float> scaled (std::vector<float> shifts, float factor)
        {
            for (auto& s : shifts)
                s *= factor;

            return shifts;
        }

        const std::vector<float> slowFastShape { 0.0f, 0.5f, 1.0f, 0.5f };
        const std::vector<float> slowFast2Shape { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f };

        std::unique_ptr<juce::XmlElement> createBuiltInPlainGrooves()
        {
            std::vector<GrooveSpec> specs;
            specs.push_back ({ "slightly random", 16, 2, slightlyRandomShifts });
            specs.push_back ({ "more random", 16, 2, moreRandomShifts });

            for (auto [grid, notesPerBeat] : { std::pair { "1/4", 4 }, std::pair { "1/2", 2 } })
            {
                const juce::String g (grid);

                for (int p = 5; p <= 95; p += 5)
                    specs.push_back ({ "Swing " + g + " " + percentText (p), 2, notesPerBeat, { 0.0f, shapedValue (p, 0.052, 0.506, 0.959) } });

                for (int p = 5; p <= 95; p += 5)
                    specs.push_back ({ "PushSwing " + g + " " + percentText (p), 8, notesPerBeat, swingShifts ((float) p / 100.0f, shapedValue (p, -0.032, -0.182, -0.272)) });

                for (int p = 5; p <= 95; p += 5)
                    specs.push_back ({ "PullSwing " + g + " " + percentText (p), 8, notesPerBeat, swingShifts ((float) p / 100.0f, -shapedValue (p, -0.032, -0.182, -0.272)) });

                for (int p = 5; p <= 50; p += 5)
                    specs.push_back ({ "PushSnare " + g + " " + percentText (p), 8, notesPerBeat, snareShifts (shapedValue (p, -0.052, -0.5, -0.948)) });

                for (int p = 5; p <= 50; p += 5)
                    specs.push_back ({ "PullSnare " + g + " " + percentText (p), 8, notesPerBeat, snareShifts (-shapedValue (p, -0.052, -0.5, -0.948)) });
            }

            for (auto [family, shape, sign] : { std::tuple { "SlowFast", &slowFastShape, 1.0f },
                                                std::tuple { "FastSlow", &slowFastShape, -1.0f },
                                                std::tuple { "SlowFast2", &slowFast2Shape, 1.0f },
                                                std::tuple { "FastSlow2", &slowFast2Shape, -1.0f } })
            {
                for (int p = 5; p <= 25; p += 5)
                    specs.push_back ({ juce::String (family) + " " + percentText (p), (int) shape->size(), 1, scaled (*shape, sign * (float) p / 100.0f) });
            }

            return makeDocument (specs, false);
        }

        std::unique_ptr<juce::XmlElement> createBuiltInParameterisedGrooves()
        {
            std::vector<GrooveSpec> specs;
            specs.push_back ({ "New Slightly Random", 16, 2, slightlyRandomShifts });
            specs.push_back ({ "new more random", 16, 2, moreRandomShifts });

            for (auto [grid, notesPerBeat] : { std::pair { "1/4", 4 }, std::pair { "1/2", 2 }, std::pair { "1/1", 1 } })
            {
                const juce::String g (grid);
                specs.push_back ({ "Swing " + g, 2, notesPerBeat, { 0.0f, 1.0f } });
                specs.push_back ({ "PushSwing " + g, 8, notesPerBeat, swingShifts (1.0f, -0.5f) });
                specs.push_back ({ "PullSwing " + g, 8, notesPerBeat, swingShifts (1.0f, 0.5f) });
                specs.push_back ({ "PushSnare " + g, 8, notesPerBeat, snareShifts (-1.0f) });
                specs.push_back ({ "PullSnare " + g, 8, notesPerBeat, snareShifts (1.0f) });
            }

            specs.push_back ({ "Slow Fast", 4, 1, slowFastShape });
            specs.push_back ({ "Fast Slow", 4, 1, scaled (slowFastShape, -1.0f) });
            specs.push_back ({ "Slow Fast 2", 8, 1, slowFast2Shape });
            specs.push_back ({ "Fast Slow 2", 8, 1, scaled (slowFast2Shape, -1.0f) });

            return makeDocument (specs, true);
        }

        std::unique_ptr<juce::XmlElement> createBasicSwingGrooves()
        {
            return makeDocument ({ { "Basic 8th Swing", 2, 2, { 0.0f, 0.66f } },
                                   { "Basic 16th Swing", 2, 4, { 0.0f, 0.66f } } },
                                 true);
        }

        //==============================================================================
        /** The name without a " (n)" counter: only when the text between its last "(" (not its
            first character) and a closing ")" at its end is one or more digits. */
        juce::String getBaseName (const juce::String& name)
        {
            const auto trimmed = name.trim();

            if (! trimmed.endsWithChar (')'))
                return name;

            const int open = trimmed.lastIndexOfChar ('(');
            const int close = trimmed.length() - 1;

            if (open <= 0 || open >= close)
                return name;

            const auto counter = trimmed.substring (open + 1, close);

            if (counter.isEmpty() || ! counter.containsOnly ("0123456789"))
                return name;

            return trimmed.substring (0, open).trim();
        }
    } // namespace

    //==============================================================================
    GrooveTemplateManager::GrooveTemplateManager (Engine& e)
        : engine (e)
    {
        reloadTemplates();

        if (knownGrooves.isEmpty())
            if (auto plain = createBuiltInPlainGrooves(); plain->hasTagName (grooveTemplatesTag.toString()))
                useTemplates (plain.get());

        auto isParameterised = [] (const GrooveTemplate* t)
        { return t->parameterized; };

        if (std::none_of (knownGrooves.begin(), knownGrooves.end(), isParameterised))
            if (auto parameterised = createBuiltInParameterisedGrooves())
                for (auto* xml : parameterised->getChildIterator())
                    knownGrooves.add (new GrooveTemplate (xml));

        if (auto basics = createBasicSwingGrooves())
        {
            for (auto* xml : basics->getChildIterator())
            {
                auto t = std::make_unique<GrooveTemplate> (xml);
                auto hasSameName = [&t] (const GrooveTemplate* other)
                { return other->name == t->name; };

                if (std::none_of (knownGrooves.begin(), knownGrooves.end(), hasSameName))
                    knownGrooves.add (t.release());
            }
        }
    }

    GrooveTemplateManager::~GrooveTemplateManager() = default;

    void GrooveTemplateManager::reloadTemplates()
    {
        if (auto xml = engine.getPropertyStorage().getXmlProperty (SettingID::GrooveTemplates))
            useTemplates (xml.get());
    }

    void GrooveTemplateManager::useTemplates (const juce::XmlElement* xml)
    {
        activeTemplates.clear();
        knownGrooves.clear();

        if (xml != nullptr && xml->getTagName().equalsIgnoreCase (grooveTemplatesTag.toString()))
            for (auto* child : xml->getChildWithTagNameIterator ("GROOVETEMPLATE"))
                knownGrooves.add (new GrooveTemplate (child));

        rebuildActiveTemplates();
    }

    void GrooveTemplateManager::updateActiveTemplates (bool useParameterised)
    {
        useParameterisedGrooves = useParameterised;
        rebuildActiveTemplates();
    }

    void GrooveTemplateManager::rebuildActiveTemplates()
    {
        activeTemplates.clearQuick();

        for (auto* t : knownGrooves)
            if (useParameterisedGrooves || ! t->parameterized)
                activeTemplates.add (t);
    }

    void GrooveTemplateManager::save()
    {
        juce::XmlElement xml (grooveTemplatesTag);

        for (auto* t : knownGrooves)
            xml.addChildElement (t->createXml().release());

        engine.getPropertyStorage().setXmlProperty (SettingID::GrooveTemplates, xml);
    }

    const GrooveTemplate* GrooveTemplateManager::getTemplateByName (const juce::String& name) const
    {
        for (auto* t : activeTemplates)
            if (t->name == name)
                return t;

        return nullptr;
    }

    void GrooveTemplateManager::updateTemplate (int activeIndex, const GrooveTemplate& newTemplate)
    {
        auto* old = activeTemplates[activeIndex];
        const int knownIndex = knownGrooves.indexOf (old);

        auto newName = newTemplate.name.trim();

        if (newName.isEmpty())
            newName = TRANS ("Unnamed");
        else if (newName.length() > maxNameLength)
            newName = newName.substring (0, maxNameLength);

        const auto baseName = getBaseName (newName);

        if (old != nullptr)
        {
            knownGrooves.removeObject (old);
            rebuildActiveTemplates();
        }

        for (int n = 2; getTemplateByName (newName) != nullptr; ++n)
            newName = baseName + " (" + juce::String (n) + ")";

        auto* copy = new GrooveTemplate (newTemplate);
        copy->name = newName;
        copy->parameterized = useParameterisedGrooves;

        if (knownIndex < 0 || knownIndex > knownGrooves.size())
            knownGrooves.add (copy);
        else
            knownGrooves.insert (knownIndex, copy);

        save();
        rebuildActiveTemplates();
        restartPlaybackEverywhere();
    }

    void GrooveTemplateManager::deleteTemplate (int activeIndex)
    {
        if (auto* t = activeTemplates[activeIndex])
            knownGrooves.removeObject (t);

        rebuildActiveTemplates();
        save();
        restartPlaybackEverywhere();
    }

    void GrooveTemplateManager::restartPlaybackEverywhere()
    {
        for (auto* edit : engine.getOpenEditRegistry().getEdits())
        {
            auto& transport = edit->getTransport();

            if (transport.isPlaying())
                transport.stop (false, false, true);

            edit->restartPlayback();
        }
    }
} // namespace ostrel::engine
