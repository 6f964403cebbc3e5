#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_BreakpointOscillatorModifier.h>
#include <ostrel_engine/model/automation/ostrel_EnvelopeFollowerModifier.h>
#include <ostrel_engine/model/automation/ostrel_LFOModifier.h>
#include <ostrel_engine/model/automation/ostrel_MIDITrackerModifier.h>
#include <ostrel_engine/model/automation/ostrel_MacroParameter.h>
#include <ostrel_engine/model/automation/ostrel_ModifierList.h>
#include <ostrel_engine/model/automation/ostrel_RandomModifier.h>
#include <ostrel_engine/model/automation/ostrel_StepModifier.h>
#include <ostrel_engine/model/clips/ostrel_ArrangerClip.h>
#include <ostrel_engine/model/clips/ostrel_ChordClip.h>
#include <ostrel_engine/model/clips/ostrel_ClipEffects.h>
#include <ostrel_engine/model/clips/ostrel_ClipLevel.h>
#include <ostrel_engine/model/clips/ostrel_EditClip.h>
#include <ostrel_engine/model/clips/ostrel_MarkerClip.h>
#include <ostrel_engine/model/clips/ostrel_MidiClip.h>
#include <ostrel_engine/model/clips/ostrel_StepClip.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/edit/ostrel_EditUtilities.h>
#include <ostrel_engine/plugins/ostrel_PluginList.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>
#include <zephlan_test_support/MessageLoop.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

namespace
{
    using ModifierKindTests = TracksFixture;
    using ClipRowTests = TracksFixture;

    template <typename ClipType>
    ClipType* clipWithID (const Edit& edit, juce::uint64 id)
    {
        return dynamic_cast<ClipType*> (findClipForID (edit, EditItemID::fromRawID (id)));
    }
} // namespace

TEST_F (ModifierKindTests, EveryKindIsMadeFromItsElementWithItsNameAndItsOwnAssignments)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MODIFIERS>"
                          "<LFO id='2001'/><STEP id='2002'/><RANDOM id='2003'/><ENVELOPEFOLLOWER id='2004'/>"
                          "<BREAKPOINTOSCILLATOR id='2005'/><MIDITRACKER id='2006'/><NOTAMODIFIER id='2007'/>"
                          "</MODIFIERS></TRACK></EDIT>");
    auto* list = track (*edit, "a")->getModifierList();
    ASSERT_NE (list, nullptr);

    struct Row
    {
        juce::uint64 id;
        const char* name;
        bool (*isKind) (Modifier&);
    };

    const Row rows[] = {
        { 2001, "LFO Modifier", [] (Modifier& m) { return dynamic_cast<LFOModifier*> (&m) != nullptr; } },
        { 2002, "Step Modifier", [] (Modifier& m) { return dynamic_cast<StepModifier*> (&m) != nullptr; } },
        { 2003, "Random Modifier", [] (Modifier& m) { return dynamic_cast<RandomModifier*> (&m) != nullptr; } },
        { 2004, "Envelope Follower Modifier", [] (Modifier& m) { return dynamic_cast<EnvelopeFollowerModifier*> (&m) != nullptr; } },
        { 2005, "Breakpoint Modifier", [] (Modifier& m) { return dynamic_cast<BreakpointOscillatorModifier*> (&m) != nullptr; } },
        { 2006, "MIDI Tracker Modifier", [] (Modifier& m) { return dynamic_cast<MIDITrackerModifier*> (&m) != nullptr; } },
    };

    auto modifiers = list->getModifiers();
    ASSERT_EQ (modifiers.size(), (int) std::size (rows));

    for (auto& r : rows)
    {
        SCOPED_TRACE (r.name);
        auto m = list->findModifierForID (EditItemID::fromRawID (r.id));
        ASSERT_NE (m, nullptr);
        EXPECT_TRUE (r.isKind (*m));
        EXPECT_EQ (m->getName(), r.name);
        EXPECT_EQ (m->getSelectableDescription(), r.name);

        // An assignment is for its own modifier only, never for another kind with another ID.
        auto assignment = m->createAssignment (juce::ValueTree ("LFOASSIGNMENT"));
        for (auto* other : modifiers)
            EXPECT_EQ (assignment->isForModifierSource (*other), other == m.get()) << other->getName();
    }
}

TEST_F (ModifierKindTests, AMacroIsNamedByItsNameAndIdentifiedByItsID)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><MODIFIERS><LFO id='2001'/></MODIFIERS></TRACK></EDIT>");
    auto owner = track (*edit, "a")->getModifierList()->findModifierForID (EditItemID::fromRawID (2001));
    ASSERT_NE (owner, nullptr);

    juce::ValueTree macroState ("MACROPARAMETER");
    macroState.setProperty ("id", (juce::int64) 1234567890123, nullptr).setProperty ("name", "Macro 1", nullptr);
    MacroParameter::Ptr macro = new MacroParameter (*owner, *edit, macroState);

    EXPECT_EQ (macro->paramID, "1234567890123");
    EXPECT_EQ (macro->getDisplayName(), "Macro 1");
    EXPECT_FLOAT_EQ (macro->getCurrentValue(), 0.5f);

    macroState.setProperty ("name", "Filter sweep", nullptr);
    EXPECT_EQ (macro->getDisplayName(), "Filter sweep");

    macro->setParameter (0.25f, juce::sendNotification);
    EXPECT_FLOAT_EQ ((float) macroState.getProperty ("value"), 0.25f);
}

TEST_F (ClipRowTests, MidiAndStepClipsReadTheirLoopsTakesAndLaunchSettings)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'>"
                          "<MIDICLIP id='5001' start='0' length='4'/>"
                          "<MIDICLIP id='5002' start='4' length='4' loopStartBeats='1' loopLengthBeats='2' currentTake='1'>"
                          "<TAKES><SEQUENCE/><SEQUENCE/></TAKES></MIDICLIP>"
                          "<STEPCLIP id='5003' start='8' length='4' loopStartBeats='1' loopLengthBeats='2'/>"
                          "<CLIPSLOTS><CLIPSLOT id='1401'><STEPCLIP id='5004' start='0' length='4' loopStartBeats='1' loopLengthBeats='2'/></CLIPSLOT>"
                          "<CLIPSLOT id='1402'><STEPCLIP id='5005' start='0' length='4'/></CLIPSLOT></CLIPSLOTS>"
                          "</TRACK></EDIT>");
    auto* plain = clipWithID<MidiClip> (*edit, 5001);
    auto* looped = clipWithID<MidiClip> (*edit, 5002);
    auto* onTrack = clipWithID<StepClip> (*edit, 5003);
    auto* inSlot = clipWithID<StepClip> (*edit, 5004);
    auto* inSlotNoLoop = clipWithID<StepClip> (*edit, 5005);
    ASSERT_TRUE (plain != nullptr && looped != nullptr && onTrack != nullptr && inSlot != nullptr && inSlotNoLoop != nullptr);

    EXPECT_FALSE (plain->isLooping());
    EXPECT_FALSE (plain->loopsInBeats());
    EXPECT_TRUE (looped->isLooping());
    EXPECT_TRUE (looped->loopsInBeats());
    EXPECT_DOUBLE_EQ (looped->getLoopStartBeats().inBeats(), 1.0);
    EXPECT_DOUBLE_EQ (looped->getLoopLengthBeats().inBeats(), 2.0);

    EXPECT_FALSE (plain->hasAnyTakes());
    EXPECT_EQ (plain->getCurrentTake(), 0);
    EXPECT_TRUE (looped->hasAnyTakes());
    EXPECT_EQ (looped->getCurrentTake(), 1);

    // A step clip keeps its loop range only while it sits in a launcher slot.
    EXPECT_FALSE (onTrack->canLoop());
    EXPECT_FALSE (onTrack->isLooping());
    EXPECT_DOUBLE_EQ (onTrack->getLoopStartBeats().inBeats(), 0.0);
    EXPECT_DOUBLE_EQ (onTrack->getLoopLengthBeats().inBeats(), 0.0);
    EXPECT_TRUE (inSlot->canLoop());
    EXPECT_TRUE (inSlot->isLooping());
    EXPECT_DOUBLE_EQ (inSlot->getLoopStartBeats().inBeats(), 1.0);
    EXPECT_DOUBLE_EQ (inSlot->getLoopLengthBeats().inBeats(), 2.0);
    EXPECT_TRUE (inSlotNoLoop->canLoop());
    EXPECT_FALSE (inSlotNoLoop->isLooping());

    auto launchQuantisation = [&edit] (auto* clip)
    {
        EXPECT_TRUE (clip->usesGlobalLaunchQuantisation());
        clip->setUsesGlobalLaunchQuantisation (false);
        EXPECT_TRUE ((bool) clip->state.getProperty ("useClipLaunchQuantisation"));
        EXPECT_FALSE (clip->usesGlobalLaunchQuantisation());
        edit->getUndoManager().undo();
        EXPECT_TRUE (clip->usesGlobalLaunchQuantisation());
    };

    launchQuantisation (plain);
    launchQuantisation (onTrack);
}

TEST_F (ClipRowTests, AudioMidiAndStepClipsKeepGainPanAndMuteInTheirSharedLevel)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'>"
                          "<AUDIOCLIP id='5001' start='0' length='1' gain='-6' pan='0.5'/>"
                          "<MIDICLIP id='5002' start='1' length='1' volDb='-3' mute='1'/>"
                          "<STEPCLIP id='5003' start='2' length='1' volDb='2'/>"
                          "</TRACK></EDIT>");
    auto* audio = clipWithID<WaveAudioClip> (*edit, 5001);
    auto* midi = clipWithID<MidiClip> (*edit, 5002);
    auto* step = clipWithID<StepClip> (*edit, 5003);
    ASSERT_TRUE (audio != nullptr && midi != nullptr && step != nullptr);

    EXPECT_FLOAT_EQ (audio->level->dbGain.get(), -6.0f);
    EXPECT_FLOAT_EQ (audio->level->pan.get(), 0.5f);
    EXPECT_FLOAT_EQ (midi->level->dbGain.get(), -3.0f);
    EXPECT_FLOAT_EQ (step->level->dbGain.get(), 2.0f);

    struct Row
    {
        Clip* clip;
        bool mutedAtStart;
    };

    for (auto r : { Row { audio, false }, Row { midi, true }, Row { step, false } })
    {
        SCOPED_TRACE (r.clip->state.getType().toString());
        EXPECT_EQ (r.clip->isMuted(), r.mutedAtStart);

        r.clip->setMuted (! r.mutedAtStart);
        EXPECT_EQ (r.clip->isMuted(), ! r.mutedAtStart);
        EXPECT_EQ ((bool) r.clip->state.getProperty ("mute"), ! r.mutedAtStart);

        edit->getUndoManager().undo();
        EXPECT_EQ (r.clip->isMuted(), r.mutedAtStart);

        // A change made to the element reaches the level too.
        r.clip->state.setProperty ("mute", ! r.mutedAtStart, nullptr);
        EXPECT_EQ (r.clip->isMuted(), ! r.mutedAtStart);
    }

    // The playback graph may keep the level after the clip has gone.
    std::shared_ptr<ClipLevel> kept = midi->level;
    EXPECT_GT (kept.use_count(), 1);
}

TEST_F (ClipRowTests, GlobalTrackClipsAreMadeForTheirTracksAndEveryClipKindCanLast48Hours)
{
    auto edit = loadEdit ("<EDIT>"
                          "<ARRANGERTRACK name='arranger'><ARRANGERCLIP id='5101' name='Verse' start='0' length='8'/></ARRANGERTRACK>"
                          "<CHORDTRACK name='chords'><CHORDCLIP id='5102' start='0' length='8'/></CHORDTRACK>"
                          "<MARKERTRACK name='markers'><MARKERCLIP id='5103' start='0' length='1'/></MARKERTRACK>"
                          "<TRACK name='a'><MIDICLIP id='5104' start='0' length='1'/><STEPCLIP id='5105' start='1' length='1'/></TRACK>"
                          "</EDIT>");
    auto* arranger = clipWithID<ArrangerClip> (*edit, 5101);
    auto* chord = clipWithID<ChordClip> (*edit, 5102);
    ASSERT_NE (arranger, nullptr);
    ASSERT_NE (chord, nullptr);

    EXPECT_EQ (arranger->getSelectableDescription(), "Arranger Clip - \"Verse\"");
    EXPECT_EQ (chord->getSelectableDescription(), "Chord Clip");
    EXPECT_EQ (arranger->getDefaultColour(), juce::Colours::red.withHue (7.0f / 9.0f));
    EXPECT_EQ (chord->getDefaultColour(), juce::Colours::red.withHue (1.0f / 9.0f));
    EXPECT_FALSE (arranger->isMuted());

    // Each global-track clip belongs on its own track only.
    ASSERT_TRUE (arranger->getParent() != nullptr && chord->getParent() != nullptr);
    auto* audioTrack = dynamic_cast<ClipOwner*> (track (*edit, "a"));
    ASSERT_NE (audioTrack, nullptr);
    EXPECT_TRUE (arranger->canBeAddedTo (*arranger->getParent()));
    EXPECT_FALSE (arranger->canBeAddedTo (*chord->getParent()));
    EXPECT_TRUE (chord->canBeAddedTo (*chord->getParent()));
    EXPECT_FALSE (chord->canBeAddedTo (*audioTrack));

    for (auto id : { 5101, 5102, 5103, 5104, 5105 })
    {
        auto* clip = findClipForID (*edit, EditItemID::fromRawID ((juce::uint64) id));
        ASSERT_NE (clip, nullptr) << id;
        EXPECT_DOUBLE_EQ (clip->getMaximumLength().inSeconds(), 172800.0) << id;
    }
}

TEST_F (ClipRowTests, AnAudioClipKeepsItsOwnPluginList)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'>"
                          "<AUDIOCLIP id='5001' start='0' length='1'><PLUGIN type='testPlugin' id='6001' name='on clip'/></AUDIOCLIP>"
                          "</TRACK></EDIT>");
    auto* clip = clipWithID<WaveAudioClip> (*edit, 5001);
    ASSERT_NE (clip, nullptr);

    auto* list = clip->getPluginList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getOwnerClip(), clip);
    EXPECT_EQ (list->getOwnerTrack(), nullptr);
    ASSERT_EQ (list->getPlugins().size(), 1);
    EXPECT_EQ (list->getPlugins()[0]->getName(), "on clip");
}

TEST_F (ClipRowTests, AnEditClipReportsTheLengthOfTheEditItPlays)
{
    const auto source = ProjectItemID (77, 12);
    auto snapshot = EditSnapshot::getEditSnapshot (*engine, source);
    ASSERT_NE (snapshot, nullptr);
    snapshot->setState (juce::ValueTree ("EDIT"), ostrel::core::TimeDuration::fromSeconds (42.5));

    auto edit = loadEdit ("<EDIT><TRACK name='a'>"
                          "<EDITCLIP id='5001' start='0' length='10' source='" + source.toString() + "'/>"
                          "<EDITCLIP id='5002' start='10' length='10'/>"
                          "</TRACK></EDIT>");
    auto* withSource = clipWithID<EditClip> (*edit, 5001);
    auto* withoutSource = clipWithID<EditClip> (*edit, 5002);
    ASSERT_TRUE (withSource != nullptr && withoutSource != nullptr);

    EXPECT_EQ (withSource->getEditSnapshot(), snapshot);
    EXPECT_DOUBLE_EQ (withSource->getSourceLength(), 42.5);
    EXPECT_DOUBLE_EQ (withoutSource->getSourceLength(), 0.0);
    EXPECT_EQ (withSource->getHash(), 0);

    const auto info = static_cast<AudioClipBase*> (withSource)->getWaveInfo();
    EXPECT_EQ (info.engine, engine.get());
    EXPECT_EQ (info.lengthInSamples, 0);
    EXPECT_FALSE (info.wasParsedOk);
}

//==============================================================================
namespace
{
    struct ClipEffectsTests : public TracksFixture
    {
        static bool runUntil (const std::function<bool()>& condition, int timeoutMs) { return zephlan::test::runMessageLoopUntil (condition, timeoutMs); }
        static void runFor (int ms) { zephlan::test::runMessageLoopFor (ms); }

        struct Recorder : public ClipEffects::Listener
        {
            void clipEffectsChanged() override { events.add ("changed"); }
            void clipEffectAdded (ClipEffect& e) override { events.add ("added " + e.state.getProperty ("type").toString()); }
            void clipEffectRemoved (ClipEffect& e) override { events.add ("removed " + e.state.getProperty ("type").toString()); }
            void clipEffectsReordered() override { events.add ("reordered"); }

            juce::StringArray events;
        };

        static juce::ValueTree effect (const juce::String& type) { return juce::ValueTree ("EFFECT").setProperty ("type", type, nullptr); }
    };
} // namespace

TEST_F (ClipEffectsTests, TheChainFollowsItsEffectChildrenAndItsHashIsRemadeAfterChanges)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><AUDIOCLIP id='5001' start='0' length='1'/></TRACK></EDIT>");
    auto* clip = clipWithID<WaveAudioClip> (*edit, 5001);
    ASSERT_NE (clip, nullptr);

    juce::ValueTree effects ("EFFECTS");
    effects.appendChild (effect ("volume"), nullptr);
    effects.appendChild (juce::ValueTree ("NOTANEFFECT"), nullptr);
    effects.appendChild (effect ("noSuchKind"), nullptr);
    clip->state.appendChild (effects, nullptr);

    ClipEffects chain (effects, *clip);
    Recorder recorder;
    chain.addListener (&recorder);

    ASSERT_EQ (chain.getEffects().size(), 1);
    EXPECT_NE (dynamic_cast<VolumeEffect*> (chain.getEffects()[0]), nullptr);

    const auto firstHash = chain.getChainHash();
    EXPECT_NE (firstHash, -1);
    EXPECT_EQ (chain.getChainHash(), firstHash);

    chain.getEffects()[0]->destinationFile = AudioFile (*engine, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("x.wav"));

    // Adding an effect tells the listeners and forgets every output and the hash.
    effects.appendChild (effect ("pitchShift"), nullptr);
    effects.appendChild (effect ("filter"), nullptr);
    ASSERT_EQ (chain.getEffects().size(), 3);
    EXPECT_EQ (recorder.events.joinIntoString ("|"), "added pitchShift|added filter");
    EXPECT_TRUE (chain.getEffects()[0]->destinationFile.getFile() == juce::File());
    EXPECT_NE (chain.getChainHash(), firstHash);

    // Reordering restarts the timer, which later reports one change.
    recorder.events.clear();
    effects.moveChild (0, 4, nullptr);
    EXPECT_EQ (recorder.events.joinIntoString ("|"), "reordered");
    EXPECT_TRUE (chain.isChainTimerRunning());

    {
        ClipEffects::RenderInhibitor hold (chain);
        runFor (700);
        EXPECT_EQ (recorder.events.joinIntoString ("|"), "reordered");
        EXPECT_TRUE (chain.isChainTimerRunning());
    }

    EXPECT_TRUE (runUntil ([&] { return recorder.events.contains ("changed"); }, 2000));
    EXPECT_FALSE (chain.isChainTimerRunning());

    // A change inside one effect restarts the timer too.
    chain.getEffects()[0]->state.setProperty ("something", 1, nullptr);
    EXPECT_TRUE (chain.isChainTimerRunning());

    recorder.events.clear();
    effects.removeChild (effects.getChildWithProperty ("type", "pitchShift"), nullptr);
    EXPECT_EQ (recorder.events.joinIntoString ("|"), "removed pitchShift");
    EXPECT_EQ (chain.getEffects().size(), 2);

    chain.removeListener (&recorder);
}

TEST_F (ClipEffectsTests, AnEmptyChainHasNoHashAndPluginEffectsRefreshOnlyWithAPlugin)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><AUDIOCLIP id='5001' start='0' length='1'>"
                          "<EFFECTS><EFFECT type='filter'><PLUGIN type='testPlugin' id='6001' params='a,b'/></EFFECT>"
                          "<EFFECT type='volume'/></EFFECTS></AUDIOCLIP></TRACK></EDIT>");
    auto* clip = clipWithID<WaveAudioClip> (*edit, 5001);
    ASSERT_NE (clip, nullptr);

    ClipEffects chain (clip->state.getChildWithName ("EFFECTS"), *clip);
    ASSERT_EQ (chain.getEffects().size(), 2);

    auto* pluginEffect = dynamic_cast<PluginEffect*> (chain.getEffects()[0]);
    auto* volume = dynamic_cast<VolumeEffect*> (chain.getEffects()[1]);
    ASSERT_TRUE (pluginEffect != nullptr && volume != nullptr);
    ASSERT_NE (pluginEffect->plugin, nullptr);
    EXPECT_EQ (pluginEffect->plugin->getAutomatableParameters().size(), 2);
    EXPECT_EQ (volume->plugin, nullptr);

    pluginEffect->updatePluginParameters();
    volume->updatePluginParameters();

    juce::ValueTree emptyEffects ("EFFECTS");
    ClipEffects emptyChain (emptyEffects, *clip);
    EXPECT_EQ (emptyChain.getChainHash(), -1);
    EXPECT_EQ (emptyChain.getChainHash(), -1);
}

TEST (ClipEffectHashTests, TreeHashesWeighTheTypeByPositionAndIgnoreTheRootsType)
{
    juce::ValueTree a ("A"), b ("B");
    a.setProperty ("x", 1, nullptr);
    b.setProperty ("x", 1, nullptr);
    EXPECT_EQ (hashStateTree (0, a), hashStateTree (0, b));

    juce::ValueTree parent ("EFFECTS");
    auto first = juce::ValueTree ("EFFECT").setProperty ("type", "normalise", nullptr);
    auto second = first.createCopy();
    parent.appendChild (first, nullptr);
    parent.appendChild (second, nullptr);
    EXPECT_NE (hashStateTree (0, first), hashStateTree (0, second));

    struct Row
    {
        const char* text;
        ClipEffect::EffectKind kind;
    };

    for (auto r : { Row { "volume", ClipEffect::EffectKind::volume }, Row { "filter", ClipEffect::EffectKind::filter },
                    Row { "invert", ClipEffect::EffectKind::invert }, Row { "Volume", ClipEffect::EffectKind::none },
                    Row { "", ClipEffect::EffectKind::none } })
        EXPECT_EQ (ClipEffect::kindFromString (r.text), r.kind) << r.text;
}
