#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomatableParameterTree.h>
#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>
#include <ostrel_engine/model/automation/ostrel_LFOModifier.h>
#include <ostrel_engine/model/clips/ostrel_WaveAudioClip.h>
#include <ostrel_engine/model/tracks/ostrel_ClipTrack.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;

TEST (LFOWaveShapeTests, SteppedShapesClimbAndFallInEqualSteps)
{
    struct Row
    {
        float x;
        int steps;
        float rise, fall;
    };

    for (auto r : { Row { 0.0f, 4, 0.0f, 1.0f }, Row { 0.2499f, 4, 0.0f, 1.0f }, Row { 0.25f, 4, 1.0f / 3.0f, 1.0f },
                    Row { 0.3f, 4, 1.0f / 3.0f, 2.0f / 3.0f }, Row { 0.5f, 4, 2.0f / 3.0f, 2.0f / 3.0f },
                    Row { 0.75f, 4, 1.0f, 1.0f / 3.0f }, Row { 0.99f, 4, 1.0f, 0.0f }, Row { 1.0f, 4, 1.0f, 0.0f },
                    Row { 1.7f, 4, 1.0f, 0.0f }, Row { -0.5f, 4, 0.0f, 1.0f }, Row { 0.5f, 8, 4.0f / 7.0f, 4.0f / 7.0f } })
    {
        SCOPED_TRACE (juce::String (r.x) + " with " + juce::String (r.steps) + " steps");
        EXPECT_FLOAT_EQ (LFOModifier::steppedRise (r.x, r.steps), r.rise);
        EXPECT_FLOAT_EQ (LFOModifier::steppedFall (r.x, r.steps), r.fall);
    }
}

TEST (AutomatableParameterTreeTests, NodesKnowTheirParentsAndClearingStartsAgain)
{
    AutomatableParameterTree tree;
    EXPECT_EQ (tree.rootNode->name, "root");
    EXPECT_EQ (tree.rootNode->kind, AutomatableParameterTree::NodeKind::group);

    auto* group = new AutomatableParameterTree::TreeNode ("Filter");
    auto* inner = new AutomatableParameterTree::TreeNode ("Envelope");
    tree.rootNode->addSubNode (group);
    group->addSubNode (inner);
    group->addSubNode (new AutomatableParameterTree::TreeNode ("LFO"));

    EXPECT_EQ (group->parent, tree.rootNode.get());
    EXPECT_EQ (inner->parent, group);
    ASSERT_EQ (group->subNodes.size(), 2);
    EXPECT_EQ (group->subNodes[1]->name, "LFO");

    tree.clear();
    EXPECT_EQ (tree.rootNode->name, "root");
    EXPECT_TRUE (tree.rootNode->subNodes.isEmpty());
    EXPECT_EQ (tree.rootNode->parent, nullptr);
}

TEST (CurveChildTests, FindsTheCurveOfATypeOrAddsOneUndoably)
{
    juce::UndoManager um;
    juce::ValueTree parent ("AUTOMATIONCURVEMODIFIER");
    parent.appendChild (juce::ValueTree ("POINT").setProperty ("type", "relative", nullptr), nullptr);
    auto relative = juce::ValueTree ("AUTOMATIONCURVE").setProperty ("type", "relative", nullptr);
    parent.appendChild (relative, nullptr);

    EXPECT_EQ (getOrCreateCurveChild (parent, "relative", &um), relative);
    EXPECT_FALSE (um.canUndo());

    auto scale = getOrCreateCurveChild (parent, "scale", &um);
    EXPECT_TRUE (scale.hasType ("AUTOMATIONCURVE"));
    EXPECT_EQ (scale.getProperty ("type").toString(), "scale");
    EXPECT_EQ (scale.getParent(), parent);
    EXPECT_EQ (getOrCreateCurveChild (parent, "scale", &um), scale);

    um.undo();
    EXPECT_FALSE (scale.getParent().isValid());

    juce::ValueTree invalid;
    auto loose = getOrCreateCurveChild (invalid, "absolute", &um);
    EXPECT_EQ (loose.getProperty ("type").toString(), "absolute");
    EXPECT_FALSE (loose.getParent().isValid());
}

namespace
{
    using AudioClipFlagTests = TracksFixture;
} // namespace

TEST_F (AudioClipFlagTests, LoopingEffectsTakesAndLaunchQuantisationReadTheClipsProperties)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'>"
                          "<AUDIOCLIP id='5001' name='plain' start='0' length='1'/>"
                          "<AUDIOCLIP id='5002' name='beats' start='1' length='1' autoTempo='1' loopLengthBeats='4' loopLength='0'/>"
                          "<AUDIOCLIP id='5003' name='secs' start='2' length='1' loopLength='2' loopLengthBeats='4'/>"
                          "<AUDIOCLIP id='5004' name='warped' start='3' length='1' warpTime='1'><TAKES><TAKE/></TAKES></AUDIOCLIP>"
                          "</TRACK></EDIT>");
    auto* t = dynamic_cast<ClipTrack*> (track (*edit, "a"));
    ASSERT_NE (t, nullptr);
    auto clip = [t] (juce::uint64 id) { return dynamic_cast<WaveAudioClip*> (t->findClipForID (EditItemID::fromRawID (id))); };

    auto* plain = clip (5001);
    auto* beats = clip (5002);
    auto* secs = clip (5003);
    auto* warped = clip (5004);
    ASSERT_TRUE (plain != nullptr && beats != nullptr && secs != nullptr && warped != nullptr);

    EXPECT_FALSE (plain->isLooping());
    EXPECT_TRUE (beats->isLooping());
    EXPECT_TRUE (beats->loopsInBeats());
    EXPECT_TRUE (secs->isLooping());
    EXPECT_FALSE (secs->loopsInBeats());

    EXPECT_TRUE (plain->canHaveEffects());
    EXPECT_FALSE (warped->canHaveEffects());
    plain->isReversed = true;
    EXPECT_FALSE (plain->canHaveEffects());

    EXPECT_FALSE (plain->hasAnyTakes());
    EXPECT_TRUE (warped->hasAnyTakes());

    EXPECT_TRUE (plain->usesGlobalLaunchQuantisation());
    plain->setUsesGlobalLaunchQuantisation (false);
    EXPECT_TRUE ((bool) plain->state.getProperty ("useClipLaunchQuantisation"));
    EXPECT_FALSE (plain->usesGlobalLaunchQuantisation());
    edit->getUndoManager().undo();
    EXPECT_TRUE (plain->usesGlobalLaunchQuantisation());

    plain->setShowingTakes (true);
    EXPECT_TRUE (plain->isShowingTakes());
    EXPECT_EQ (plain->getAudioFile(), plain->getSourceFile());
}
