#include "../tracks/TrackTestSupport.h"

#include <ostrel_engine/model/automation/ostrel_AutomationCurve.h>

using namespace ostrel::engine;
using namespace ostrel::engine::test;
namespace core = ostrel::core;

namespace
{
    using AutomationCurveTests = TracksFixture;

    core::TimePosition secs (double s) { return core::TimePosition::fromSeconds (s); }
} // namespace

TEST_F (AutomationCurveTests, ValuesBeforeBetweenAndAfterThePoints)
{
    auto edit = loadEdit ("<EDIT/>");
    AutomationCurve curve (*edit, AutomationCurve::TimeBase::time);

    EXPECT_FLOAT_EQ (curve.getValueAt (secs (3.0), 0.7f), 0.7f);

    curve.addPoint (secs (2.0), 0.4f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ (curve.getValueAt (secs (0.0), 0.7f), 0.4f);
    EXPECT_FLOAT_EQ (curve.getValueAt (secs (9.0), 0.7f), 0.4f);

    curve.addPoint (secs (4.0), 0.8f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ (curve.getValueAt (secs (3.0), 0.0f), 0.6f);
    EXPECT_EQ (curve.indexAtOrBefore (secs (3.9)), 0);
    EXPECT_EQ (curve.indexAtOrBefore (secs (4.0)), 1);
    EXPECT_EQ (curve.indexAtOrBefore (secs (1.0)), -1);

    // A point at the time of two others goes after them.
    curve.addPoint (secs (4.0), 0.1f, 0.0f, nullptr);
    curve.addPoint (secs (4.0), 0.2f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ (curve.getPointValue (3), 0.2f);

    // At a step the seconds form gives the earlier point, the positional form the later one.
    EXPECT_FLOAT_EQ (curve.getValueAt (secs (4.0), 0.0f), 0.8f);
    EXPECT_FLOAT_EQ (curve.getValueAt (EditTime (secs (4.0)), 0.0f), 0.2f);

    // Out-of-range indexes read zeros.
    EXPECT_FLOAT_EQ (curve.getPointValue (17), 0.0f);
    EXPECT_DOUBLE_EQ (curve.getPointTime (-1).inSeconds(), 0.0);
}

TEST_F (AutomationCurveTests, CurvedSegments)
{
    auto edit = loadEdit ("<EDIT/>");
    AutomationCurve curve (*edit, AutomationCurve::TimeBase::time);
    curve.addPoint (secs (0.0), 0.0f, 0.5f, nullptr);
    curve.addPoint (secs (1.0), 1.0f, 0.0f, nullptr);

    EXPECT_NEAR (curve.getValueAt (secs (0.5), 0.0f), 0.086f, 0.001f);

    curve.setPointCurve (0, 1.0f, nullptr);
    EXPECT_FLOAT_EQ (curve.getValueAt (secs (0.9), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (curve.getValueAt (secs (1.0), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ (curve.getValueAt (EditTime (secs (1.0)), 0.0f), 1.0f);

    EXPECT_DOUBLE_EQ (quadraticBezierYAtX (0.3, 0.0, 0.5, 0.2, 0.9, 1.0, 0.5), 0.5);
}

TEST_F (AutomationCurveTests, TheElementIsInItsParentExactlyWhileItHasPoints)
{
    auto edit = loadEdit ("<EDIT/>");
    auto& um = edit->getUndoManager();
    juce::ValueTree parent ("PLUGIN");
    parent.appendChild (juce::ValueTree ("OTHER"), nullptr);

    AutomationCurve curve (*edit, parent, {});
    curve.setParameterID ("gain");
    EXPECT_EQ (parent.getNumChildren(), 1);

    curve.addPoint (secs (1.0), 0.5f, 0.0f, &um);
    ASSERT_EQ (parent.getNumChildren(), 2);
    EXPECT_EQ (parent.getChild (1), curve.getState());
    EXPECT_EQ (curve.getState().getChild (0).createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<POINT t=\"1.0\" v=\"0.5\" c=\"0.0\"/>");

    um.beginNewTransaction();
    curve.removePoint (0, &um);
    EXPECT_EQ (parent.getNumChildren(), 1);

    EXPECT_TRUE (um.undo());
    EXPECT_EQ (parent.getNumChildren(), 2);
    EXPECT_EQ (curve.getNumPoints(), 1);
    EXPECT_TRUE (um.undo());
    EXPECT_EQ (parent.getNumChildren(), 1);
    EXPECT_EQ (curve.getNumPoints(), 0);
}

TEST_F (AutomationCurveTests, RedundantPointsGoButALonePointStays)
{
    auto edit = loadEdit ("<EDIT/>");
    AutomationCurve curve (*edit, AutomationCurve::TimeBase::time);

    for (auto [t, v] : { std::pair { 0.0, 0.0f }, { 1.0, 0.5f }, { 2.0, 0.5f }, { 3.0, 0.5f }, { 4.0, 1.0f }, { 4.0, 1.0f } })
        curve.addPoint (secs (t), v, 0.0f, nullptr);

    curve.removeRedundantPoints (core::TimeRange::between (secs (0.0), secs (10.0)), nullptr);

    juce::StringArray left;

    for (int i = 0; i < curve.getNumPoints(); ++i)
        left.add (juce::String (curve.getPointTime (i).inSeconds()) + ":" + juce::String (curve.getPointValue (i)));

    EXPECT_EQ (left.joinIntoString (" "), "0:0 1:0.5 3:0.5 4:1");

    AutomationCurve single (*edit, AutomationCurve::TimeBase::time);
    single.addPoint (secs (1.0), 0.3f, 0.0f, nullptr);
    single.removeRedundantPoints (core::TimeRange::between (secs (0.0), secs (10.0)), nullptr);
    EXPECT_EQ (single.getNumPoints(), 1);
}

TEST_F (AutomationCurveTests, AParameterFindsItsCurveInItsOwnersElement)
{
    auto edit = loadEdit ("<EDIT><TRACK name='a'><PLUGIN type='testPlugin' name='Synth' params='cut,res'>"
                          "<AUTOMATIONCURVE name='res'><POINT t='1' v='0.25' c='0'/></AUTOMATIONCURVE>"
                          "<AUTOMATIONCURVE paramID='cut'><POINT t='2' v='0.75' c='0'/></AUTOMATIONCURVE>"
                          "</PLUGIN></TRACK></EDIT>");
    auto* plugin = testPlugin (*track (*edit, "a"));
    ASSERT_NE (plugin, nullptr);
    auto params = plugin->getAutomatableParameters();

    EXPECT_FLOAT_EQ (params[0]->getAutomationCurve().getPointValue (0), 0.75f);
    EXPECT_FLOAT_EQ (params[1]->getAutomationCurve().getPointValue (0), 0.25f);
    EXPECT_EQ (params[1]->getAutomationCurve().getParameterID(), "res");
}
