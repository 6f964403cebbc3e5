#pragma once

#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/clips/ostrel_Clip.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace ostrel::engine::test
{
    /** A UI behaviour that keeps the warnings it is asked to show and lets a test choose the
        focused edit, the focused selection manager and the clips associated with a selection. */
    class ClipEditingUIBehaviour : public UIBehaviour
    {
    public:
        Edit* getLastFocusedEdit() override { return focusedEdit; }
        SelectionManager* getCurrentlyFocusedSelectionManager() override { return focusedSelection; }
        void showWarningMessage (const juce::String& message) override { warnings.add (message); }

        SelectableList expandSelectionForEditing (const SelectableList& items) override
        {
            return expand != nullptr ? expand (items) : items;
        }

        juce::StringArray warnings;
        Edit* focusedEdit = nullptr;
        SelectionManager* focusedSelection = nullptr;
        std::function<SelectableList (const SelectableList&)> expand;
    };

    /** Edits whose engine has a ClipEditingUIBehaviour, with helpers for clips and automation. */
    class ClipEditingFixture : public TracksFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = std::make_unique<Engine> (std::make_unique<TestPropertyStorage> (temp.file ("prefs")),
                                               std::make_unique<ClipEditingUIBehaviour>(),
                                               std::make_unique<TestEngineBehaviour>());
            engine->getPluginManager().addBuiltInType (std::make_unique<PluginManager::BuiltInTypeBase<TestPlugin>>());
        }

        ClipEditingUIBehaviour& ui() { return dynamic_cast<ClipEditingUIBehaviour&> (engine->getUIBehaviour()); }

        static core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
        static core::TimeRange range (double a, double b) { return core::TimeRange::between (secs (a), secs (b)); }

        static ClipTrack& clipTrack (const Edit& edit, const juce::String& name)
        {
            auto* t = dynamic_cast<ClipTrack*> (track (edit, name));
            EXPECT_NE (t, nullptr) << name;
            return *t;
        }

        static Clip& clip (const Edit& edit, juce::uint64 id)
        {
            auto* c = findClipForID (edit, EditItemID::fromRawID (id));
            EXPECT_NE (c, nullptr) << id;
            return *c;
        }

        /** A number with at most 4 decimals and no trailing zeros. */
        static juce::String num (double v)
        {
            std::ostringstream out;
            out << std::round (v * 10000.0) / 10000.0;
            return out.str();
        }

        /** "start-end" of every clip of the track, with "+offset" when the offset is not 0,
            joined by spaces in order of start. */
        static juce::String describeClips (const ClipTrack& t)
        {
            juce::StringArray parts;
            auto clips = t.getClips();
            std::stable_sort (clips.begin(), clips.end(), [] (Clip* a, Clip* b)
                              { return a->getPosition().getStart() < b->getPosition().getStart(); });

            for (auto* c : clips)
            {
                const auto p = c->getPosition();
                auto text = num (p.getStart().inSeconds()) + "-" + num (p.getEnd().inSeconds());

                if (p.offset.inSeconds() != 0.0)
                    text << "+" << num (p.offset.inSeconds());

                parts.add (text);
            }

            return parts.joinIntoString (" ");
        }

        /** "time:value" of every point of the curve, joined by spaces. */
        static juce::String describeCurve (const AutomationCurve& curve)
        {
            juce::StringArray parts;

            for (int i = 0; i < curve.getNumPoints(); ++i)
                parts.add (num (curve.getPointTime (i).inSeconds()) + ":" + num (curve.getPointValue (i)));

            return parts.joinIntoString (" ");
        }

        static AutomationCurve& curveOf (Track& t, int paramIndex = 0)
        {
            return t.getAllPlugins()[0]->getAutomatableParameters()[paramIndex]->getAutomationCurve();
        }
    };
} // namespace ostrel::engine::test
