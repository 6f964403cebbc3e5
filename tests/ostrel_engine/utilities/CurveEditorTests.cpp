#include "EngineTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CurveEditor.h>
#include <ostrel_engine/utilities/ostrel_CurveEditorPoint.h>
#include <zephlan_test_support/MessageLoop.h>

#include <optional>
#include <tuple>
#include <vector>

using namespace ostrel;
using namespace ostrel::engine;
using namespace ostrel::engine::test;
using zephlan::test::runMessageLoopFor;
using zephlan::test::runMessageLoopUntil;

namespace
{
    double seconds (EditTime t)
    {
        return t.isBeats() ? std::get<core::BeatPosition> (t.position).inBeats()
                           : std::get<core::TimePosition> (t.position).inSeconds();
    }

    EditTime at (double s) { return core::TimePosition::fromSeconds (s); }

    class TestPoint : public CurveEditorPoint
    {
    public:
        TestPoint (int i, CurveEditor& e)
            : CurveEditorPoint (i, &e)
        {
        }

        juce::String getSelectableDescription() override { return "Test Point"; }
    };

    class TestItem : public Selectable
    {
    public:
        ~TestItem() override { notifyListenersOfDeletion(); }
        juce::String getSelectableDescription() override { return "Curve Item"; }
    };

    const auto lineColour = juce::Colours::red;
    const auto pointColour = juce::Colours::lime;
    const auto selectedPointColour = juce::Colours::blue;
    const auto backgroundColour = juce::Colours::black;
    const auto labelBackgroundColour = juce::Colours::yellow;

    /** A curve of points with straight segments, kept in a value tree that is changed through
        the edit's undo manager. The handle and control point of a segment lie above its middle
        by half its curvature. */
    class TestCurveEditor : public CurveEditor
    {
    public:
        TestCurveEditor (Edit& e, SelectionManager& sm, juce::OwnedArray<TestPoint>& store, Selectable* curveItem)
            : CurveEditor (e, sm)
            , pointStore (store)
            , item (curveItem)
        {
        }

        /** Replaces the points (time in seconds, value, curve), without undo. */
        void setPoints (std::vector<std::tuple<double, float, float>> points)
        {
            curve.removeAllChildren (nullptr);

            for (auto [t, v, c] : points)
                curve.appendChild (makePoint (t, v, c), nullptr);
        }

        std::vector<std::pair<double, float>> points()
        {
            std::vector<std::pair<double, float>> result;

            for (int i = 0; i < getNumPoints(); ++i)
                result.emplace_back (time (i), getPointValue (i));

            return result;
        }

        double time (int i) { return curve.getChild (i)["t"]; }

        float getValueAt (EditTime t) override
        {
            const auto n = getNumPoints();
            const auto x = seconds (t);

            if (n == 0)
                return curve.getProperty ("empty", 0.5f);

            if (x <= time (0))
                return getPointValue (0);

            for (int i = 0; i < n - 1; ++i)
                if (x < time (i + 1))
                    return getPointValue (i) + (float) ((x - time (i)) / (time (i + 1) - time (i))) * (getPointValue (i + 1) - getPointValue (i));

            return getPointValue (n - 1);
        }

        EditTime getPointTime (int i) override
        {
            if (inBeats)
                return core::BeatPosition::fromBeats (time (i));

            return at (time (i));
        }

        float getPointValue (int i) override { return curve.getChild (i)["v"]; }
        float getPointCurve (int i) override { return curve.getChild (i)["c"]; }
        void removePoint (int i) override { curve.removeChild (i, undoManager); }

        int addPoint (EditTime t, float value, float c) override
        {
            int i = 0;

            while (i < getNumPoints() && time (i) <= seconds (t))
                ++i;

            curve.addChild (makePoint (seconds (t), value, c), i, undoManager);
            return i;
        }

        int getNumPoints() override { return curve.getNumChildren(); }

        CurvePoint getCurveHandle (int i) override
        {
            return { at ((time (i) + time (i + 1)) / 2),
                     (getPointValue (i) + getPointValue (i + 1)) / 2 + getPointCurve (i) / 2 };
        }

        CurvePoint getControlPoint (int i) override { return getCurveHandle (i); }

        int getFirstIndexAfter (EditTime t) override
        {
            int i = 0;

            while (i < getNumPoints() && time (i) <= seconds (t))
                ++i;

            return i;
        }

        std::pair<CurvePoint, CurvePoint> getBendPoints (int i) override
        {
            const auto length = time (i + 1) - time (i);
            return { { at (time (i) + length / 4), getPointValue (i) }, { at (time (i) + length * 3 / 4), getPointValue (i + 1) } };
        }

        void getBendPointValues (int i, double& t1, float& v1, double& t2, float& v2) override
        {
            auto [a, b] = getBendPoints (i);
            t1 = seconds (a.time);
            v1 = a.value;
            t2 = seconds (b.time);
            v2 = b.value;
        }

        int movePoint (int i, EditTime t, float value, bool dropPassedPoints) override
        {
            ++moves;
            const auto newTime = std::max (0.0, seconds (t));
            auto p = curve.getChild (i);
            p.setProperty ("t", newTime, undoManager);
            p.setProperty ("v", juce::jlimit (0.0f, 1.0f, value), undoManager);

            if (dropPassedPoints)
            {
                while (i > 0 && time (i - 1) > newTime)
                    curve.removeChild (--i, undoManager);

                while (i < getNumPoints() - 1 && time (i + 1) < newTime)
                    curve.removeChild (i + 1, undoManager);
            }
            else
            {
                for (; i > 0 && time (i - 1) > newTime; --i)
                    curve.moveChild (i, i - 1, undoManager);

                for (; i < getNumPoints() - 1 && time (i + 1) < newTime; ++i)
                    curve.moveChild (i, i + 1, undoManager);
            }

            return i;
        }

        void setEmptyCurveValue (float value) override { curve.setProperty ("empty", value, undoManager); }
        CurveEditorPoint* makeSelectableForPoint (int i) override { return pointStore.add (new TestPoint (i, *this)); }
        void setPointCurve (int i, float c) override { curve.getChild (i).setProperty ("c", c, undoManager); }
        juce::String getCurveName() override { return "Volume"; }
        int getLabelRightEdge() override { return getWidth(); }
        Selectable* getItem() override { return item; }
        bool hasCurve() override { return true; }
        void refreshFromSource() override {}
        juce::Colour getLineColour() override { return lineColour; }
        juce::Colour getFillColour() override { return fillColour.has_value() ? *fillColour : CurveEditor::getFillColour(); }
        juce::Colour getLabelTextColour() override { return juce::Colours::white; }
        juce::Colour getSelectedPointColour() override { return selectedPointColour; }
        juce::Colour getBackgroundColour() override { return backgroundColour; }
        juce::Colour getLabelBackgroundColour() override { return labelBackgroundColour; }
        juce::Colour getPointColour() override { return pointColour; }
        juce::Range<float> getValueRange() override { return { 0.0f, 1.0f }; }
        bool isTimeInBeats() override { return inBeats; }
        void showBubbleForPointUnderMouse() override { ++bubblesShown; }
        void hideBubbleForPointUnderMouse() override { ++bubblesHidden; }
        void curveDragStarted() override { ++dragsStarted; }
        void curveDragEnded() override { ++dragsEnded; }
        juce::String getTooltip() override { return {}; }

        EditTime snapTime (EditTime t, juce::ModifierKeys) override
        {
            if (snapStep > 0.0)
                return at (std::round (seconds (t) / snapStep) * snapStep);

            return t;
        }

        juce::ValueTree curve { "CURVE" };
        juce::OwnedArray<TestPoint>& pointStore;
        Selectable* item = nullptr;
        std::optional<juce::Colour> fillColour;
        double snapStep = 0.0;
        bool inBeats = false;
        int moves = 0, dragsStarted = 0, dragsEnded = 0, bubblesShown = 0, bubblesHidden = 0;

    private:
        static juce::ValueTree makePoint (double t, float v, float c)
        {
            juce::ValueTree p ("POINT");
            p.setProperty ("t", t, nullptr);
            p.setProperty ("v", v, nullptr);
            p.setProperty ("c", c, nullptr);
            return p;
        }
    };

    constexpr auto shift = juce::ModifierKeys::shiftModifier;
    constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr auto alt = juce::ModifierKeys::altModifier;

    /** An editor of 200 x 102 pixels showing 0 to 20 s: 10 pixels a second, and a value v at
        y = 1 + (1 - v) x 100. The default points are at (20, 81), (80, 21) and (140, 51), the
        handles of their segments at (50, 51) and (110, 36). */
    class CurveEditorTests : public EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            engine = makeEngine();
            item = std::make_unique<TestItem>(); // made after the engine, so that it is tracked as live
            edit = Edit::createEdit (*engine, Edit::forEditing);
            ASSERT_NE (edit, nullptr);
            selection = std::make_unique<SelectionManager> (*engine);
            editor = makeEditor();
            editor->setPoints ({ { 2.0, 0.2f, 0.0f }, { 8.0, 0.8f, 0.0f }, { 14.0, 0.5f, 0.0f } });
            undo().clearUndoHistory();
        }

        void TearDown() override
        {
            editor.reset();
            points.clear();
            selection.reset();
            item.reset();
            edit.reset();
            engine.reset();
            EngineFixture::TearDown();
        }

        std::unique_ptr<TestCurveEditor> makeEditor (Selectable* curveItem = nullptr)
        {
            auto e = std::make_unique<TestCurveEditor> (*edit, *selection, points, curveItem != nullptr ? curveItem : item.get());
            e->setBounds (0, 0, 200, 102);
            e->visibleStart = at (0.0);
            e->visibleEnd = at (20.0);
            e->setVisible (true);
            return e;
        }

        juce::UndoManager& undo() { return edit->getUndoManager(); }

        juce::MouseEvent event (juce::Point<float> pos, int mods, juce::Point<float> down, int clicks = 1)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), pos, juce::ModifierKeys (mods), juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, editor.get(), editor.get(), now, down, now, clicks, pos != down);
        }

        void move (float x, float y) { editor->mouseMove (event ({ x, y }, 0, { x, y })); }

        void press (float x, float y, int mods = 0)
        {
            move (x, y);
            downPos = { x, y };
            editor->mouseDown (event (downPos, mods | juce::ModifierKeys::leftButtonModifier, downPos));
        }

        void dragTo (float x, float y, int mods = 0)
        {
            editor->mouseDrag (event ({ x, y }, mods | juce::ModifierKeys::leftButtonModifier, downPos));
        }

        void release (float x, float y, int mods = 0) { editor->mouseUp (event ({ x, y }, mods, downPos)); }

        void click (float x, float y, int mods = 0)
        {
            press (x, y, mods);
            release (x, y, mods);
        }

        void drag (float x1, float y1, float x2, float y2, int mods = 0)
        {
            press (x1, y1, mods);
            dragTo (x2, y2, mods);
            release (x2, y2, mods);
        }

        void doubleClick (float x, float y, int mods = 0)
        {
            move (x, y);
            editor->mouseDoubleClick (event ({ x, y }, mods, { x, y }, 2));
        }

        /** The indexes of the selected points, in selection order. */
        std::vector<int> selectedIndexes()
        {
            std::vector<int> result;

            for (auto* p : selection->getItemsOfType<TestPoint>())
                result.push_back (p->index);

            return result;
        }

        juce::Image render()
        {
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            juce::Graphics g (image);
            editor->paint (g);
            return image;
        }

        static bool looksLike (juce::Colour pixel, juce::Colour expected)
        {
            return pixel.getAlpha() > 100 && std::abs (pixel.getRed() - expected.getRed()) < 60 && std::abs (pixel.getGreen() - expected.getGreen()) < 60 && std::abs (pixel.getBlue() - expected.getBlue()) < 60;
        }

        std::unique_ptr<Engine> engine;
        std::unique_ptr<Edit> edit;
        std::unique_ptr<SelectionManager> selection;
        juce::OwnedArray<TestPoint> points;
        std::unique_ptr<TestItem> item;
        std::unique_ptr<TestCurveEditor> editor;
        juce::Point<float> downPos;
    };

    using Points = std::vector<std::pair<double, float>>;
} // namespace

//==============================================================================
TEST_F (CurveEditorTests, ValuesAndTimesMapToPixelsWithinTheMargins)
{
    EXPECT_FLOAT_EQ (editor->valueToY (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (editor->valueToY (0.0f), 101.0f);
    EXPECT_FLOAT_EQ (editor->valueToY (0.25f), 76.0f);

    for (auto [y, value] : std::vector<std::pair<double, float>> { { 1.0, 1.0f }, { 101.0, 0.0f }, { 51.0, 0.5f }, { -20.0, 1.0f }, { 0.0, 1.0f }, { 500.0, 0.0f } })
        EXPECT_NEAR (editor->yToValue (y), value, 1.0e-6) << "y " << y;

    EXPECT_FLOAT_EQ (editor->timeToX (at (5.0)), 50.0f);
    EXPECT_NEAR (seconds (editor->xToTime (125.0)), 12.5, 1.0e-9);

    editor->visibleStart = at (2.0);
    editor->visibleEnd = at (12.0);
    EXPECT_FLOAT_EQ (editor->timeToX (at (2.0)), 0.0f);
    EXPECT_FLOAT_EQ (editor->timeToX (at (0.0)), -40.0f);
    EXPECT_NEAR (seconds (editor->xToTime (-100.0)), 0.0, 1.0e-9) << "never below 0";
    EXPECT_FALSE (editor->xToTime (-100.0).isBeats());

    editor->visibleStart = core::BeatPosition::fromBeats (4.0);
    editor->visibleEnd = core::BeatPosition::fromBeats (8.0);
    EXPECT_TRUE (editor->xToTime (100.0).isBeats()) << "times are made in the kind of the visible range";
    EXPECT_NEAR (seconds (editor->xToTime (100.0)), 6.0, 1.0e-9);

    editor->setSize (200, 2);
    EXPECT_TRUE (std::isfinite (editor->yToValue (1.0)));
    EXPECT_FLOAT_EQ (editor->yToValue (1.0), 1.0f);
}

TEST_F (CurveEditorTests, TheVisibleRangeIsGivenInTheEditorsKind)
{
    auto range = editor->getVisibleRange();
    ASSERT_FALSE (range.isBeats());
    EXPECT_DOUBLE_EQ (seconds (range.getEnd()), 20.0);

    editor->inBeats = true;
    range = editor->getVisibleRange();
    ASSERT_TRUE (range.isBeats());
    EXPECT_NEAR (seconds (range.getStart()), 0.0, 1.0e-9);
    EXPECT_NEAR (seconds (range.getEnd()), 40.0, 1.0e-6) << "120 bpm";
}

TEST_F (CurveEditorTests, TheMouseIsTakenOnlyNearTheCurveOrAPoint)
{
    struct Case
    {
        int x, y;
        bool hit;
    };

    // The curve rises 1 pixel for each pixel from (20, 81) to (80, 21).
    for (auto c : std::vector<Case> { { 50, 51, true },
                                      { 50, 57, true }, // within 4 pixels of the curve 3 pixels to the left
                                      { 50, 59, false },
                                      { 50, 45, true },
                                      { 50, 43, false },
                                      { 24, 87, true },  // 4 and 6 pixels from the point at (20, 81)
                                      { 24, 89, false }, // 8 pixels below it
                                      { 26, 86, false }, // 6 pixels right of it
                                      { 170, 51, true },
                                      { 170, 10, false } })
        EXPECT_EQ (editor->hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;

    editor->firstVisibleIndex = 1;
    EXPECT_FALSE (editor->hitTest (24, 87)) << "points before the first visible index are not tested";
}

TEST_F (CurveEditorTests, MouseOverFindsPointsHandlesAndSegments)
{
    struct Case
    {
        float x, y;
        int point, handle, segment;
        juce::MouseCursor::StandardCursorType cursor;
    };

    using C = juce::MouseCursor;

    for (auto c : std::vector<Case> { { 23.0f, 84.0f, 0, -1, -1, C::NormalCursor }, // 4.2 pixels from the first point
                                      { 24.0f, 84.0f, -1, -1, 0, C::UpDownResizeCursor },
                                      { 52.0f, 49.0f, -1, 0, -1, C::NormalCursor },
                                      { 65.0f, 36.0f, -1, -1, 0, C::UpDownResizeCursor },
                                      { 110.0f, 37.0f, -1, 1, -1, C::NormalCursor },
                                      { 120.0f, 40.0f, -1, -1, 1, C::UpDownResizeCursor },
                                      { 10.0f, 81.0f, -1, -1, -1, C::UpDownResizeCursor },
                                      { 180.0f, 51.0f, -1, -1, -1, C::UpDownResizeCursor } })
    {
        move (c.x, c.y);
        EXPECT_EQ (editor->hoveredPoint, c.point) << c.x << ", " << c.y;
        EXPECT_EQ (editor->hoveredHandle, c.handle) << c.x << ", " << c.y;
        EXPECT_EQ (editor->hoveredSegment, c.segment) << c.x << ", " << c.y;
        EXPECT_TRUE (editor->getMouseCursor() == juce::MouseCursor (c.cursor)) << c.x << ", " << c.y;
    }
}

TEST_F (CurveEditorTests, WithoutAnItemTheEditorIgnoresTheMouse)
{
    editor.reset();
    struct NoItem : public TestCurveEditor
    {
        using TestCurveEditor::TestCurveEditor;
        Selectable* getItem() override { return nullptr; }
    };

    editor = std::make_unique<NoItem> (*edit, *selection, points, nullptr);
    editor->setBounds (0, 0, 200, 102);
    editor->visibleEnd = at (20.0);
    editor->setPoints ({ { 2.0, 0.2f, 0.0f }, { 8.0, 0.8f, 0.0f } });
    const auto before = editor->points();

    move (20.0f, 81.0f);
    EXPECT_EQ (editor->hoveredPoint, -1);
    press (20.0f, 81.0f);
    dragTo (60.0f, 30.0f);
    release (60.0f, 30.0f);
    doubleClick (50.0f, 51.0f);
    press (50.0f, 51.0f, alt);

    EXPECT_EQ (editor->points(), before);
    EXPECT_EQ (selection->getNumObjectsSelected(), 0);
    EXPECT_FALSE (undo().canUndo());

    auto image = render();
    EXPECT_FALSE (looksLike (image.getPixelAt (196, 2), labelBackgroundColour)) << "no name label";
    EXPECT_FALSE (looksLike (image.getPixelAt (17, 78), pointColour)) << "no points";
    EXPECT_TRUE (looksLike (image.getPixelAt (35, 65), lineColour)) << "the curve is still drawn";
}

//==============================================================================
TEST_F (CurveEditorTests, ClicksChangeTheSelectionOnly)
{
    click (20.0f, 81.0f);
    EXPECT_EQ (selectedIndexes(), std::vector<int> { 0 });

    click (140.0f, 51.0f, shift);
    EXPECT_EQ (selectedIndexes(), (std::vector<int> { 0, 1, 2 })) << "shift selects the range from the first selected point";

    click (80.0f, 21.0f, ctrl);
    EXPECT_EQ (selectedIndexes(), (std::vector<int> { 0, 2 })) << "ctrl toggles";
    click (80.0f, 21.0f, ctrl);
    EXPECT_EQ (selectedIndexes(), (std::vector<int> { 0, 2, 1 }));

    click (80.0f, 21.0f);
    EXPECT_EQ (selectedIndexes(), std::vector<int> { 1 }) << "a plain click selects the point alone";

    click (110.0f, 37.0f);
    EXPECT_EQ (selectedIndexes(), std::vector<int> { 1 }) << "a handle selects its segment's first point";

    click (65.0f, 36.0f);
    EXPECT_TRUE (selection->isSelected (item.get())) << "a click on the line selects the item";
    EXPECT_EQ (selection->getNumObjectsSelected(), 1);

    click (140.0f, 51.0f);
    click (125.0f, 43.0f, shift);
    EXPECT_EQ (selection->getNumObjectsSelected(), 2) << "with shift the item is added";
    EXPECT_TRUE (selection->isSelected (item.get()));

    // A press that moves less than 2 pixels is still a click.
    press (80.0f, 21.0f);
    dragTo (81.0f, 22.0f);
    release (81.0f, 22.0f);
    EXPECT_EQ (selectedIndexes(), std::vector<int> { 1 });
    EXPECT_EQ (editor->points(), (Points { { 2.0, 0.2f }, { 8.0, 0.8f }, { 14.0, 0.5f } }));
    EXPECT_EQ (editor->moves, 0);
    EXPECT_FALSE (undo().canUndo());
}

TEST_F (CurveEditorTests, ThePointsSelectionRedrawsTheEditorWhichDeselectsItsPointsWhenItGoes)
{
    EXPECT_FLOAT_EQ (editor->lineThickness, 1.0f);
    editor->selectPoint (1, false);
    EXPECT_FLOAT_EQ (editor->lineThickness, 2.0f) << "selecting a point updates the thickness at once";

    selection->deselectAll();
    ASSERT_TRUE (runMessageLoopUntil ([this]
                                      { return editor->lineThickness == 1.0f; }));

    selection->select (item.get());
    ASSERT_TRUE (runMessageLoopUntil ([this]
                                      { return editor->itemSelected; }));
    EXPECT_FLOAT_EQ (editor->lineThickness, 2.0f);
    selection->deselectAll();
    ASSERT_TRUE (runMessageLoopUntil ([this]
                                      { return ! editor->itemSelected; }));
    EXPECT_FLOAT_EQ (editor->lineThickness, 1.0f);

    auto other = makeEditor();
    other->setPoints ({ { 1.0, 0.5f, 0.0f } });
    editor->selectPoint (0, true);
    other->selectPoint (0, true);
    selection->select (item.get(), true);
    ASSERT_EQ (selection->getNumObjectsSelected(), 3);

    auto* otherPoint = other->findSelectedPoint (0);
    ASSERT_NE (otherPoint, nullptr);
    EXPECT_EQ (editor->findSelectedPoint (0)->editor.get(), editor.get());
    EXPECT_FLOAT_EQ (editor->getLineThickness (true, false), 2.0f);
    EXPECT_FLOAT_EQ (editor->getLineThickness (false, false), 1.0f);

    editor.reset();
    EXPECT_EQ (selection->getNumObjectsSelected(), 2) << "only the editor's own points are deselected";
    EXPECT_TRUE (selection->isSelected (otherPoint));
    EXPECT_TRUE (selection->isSelected (item.get()));
    EXPECT_EQ (points[0]->editor.get(), nullptr);
}

//==============================================================================
TEST_F (CurveEditorTests, APointDragIsOneUndoTransactionRebuiltOnEveryMove)
{
    editor->snapStep = 0.5;
    press (80.0f, 21.0f);
    dragTo (83.0f, 21.0f);
    EXPECT_TRUE (editor->isDragging);
    dragTo (13.0f, 40.0f, ctrl); // passes the first point, which ctrl drops
    EXPECT_EQ (editor->getNumPoints(), 2);
    dragTo (103.0f, 40.0f); // every move starts again from the state at drag start
    release (103.0f, 40.0f);

    EXPECT_EQ (editor->points(), (Points { { 2.0, 0.2f }, { 10.5, 0.61f }, { 14.0, 0.5f } })) << "the time is snapped";
    EXPECT_EQ (editor->dragsStarted, 0);
    EXPECT_GT (editor->bubblesShown, 0);
    EXPECT_GT (editor->bubblesHidden, 0);

    undo().undo();
    EXPECT_EQ (editor->points(), (Points { { 2.0, 0.2f }, { 8.0, 0.8f }, { 14.0, 0.5f } }));
    EXPECT_FALSE (undo().canUndo()) << "the whole drag was one transaction";
    undo().redo();
    EXPECT_EQ (editor->time (1), 10.5);
}

TEST_F (CurveEditorTests, ModifiersShapeAPointDrag)
{
    struct Case
    {
        const char* what;
        int pointIndex, mods;
        float toX, toY;
        Points expected;
    };

    const std::vector<Case> cases {
        { "plain", 1, 0, 100.0f, 31.0f, { { 2.0, 0.2f }, { 10.0, 0.7f }, { 14.0, 0.5f } } },
        { "shift, mostly across: the value stays", 1, shift, 100.0f, 31.0f, { { 2.0, 0.2f }, { 10.0, 0.8f }, { 14.0, 0.5f } } },
        { "shift, mostly down: the time stays", 1, shift, 90.0f, 51.0f, { { 2.0, 0.2f }, { 8.0, 0.5f }, { 14.0, 0.5f } } },
        { "ctrl drops passed points", 0, ctrl, 150.0f, 81.0f, { { 15.0, 0.2f } } },
        { "passed points are kept without ctrl", 0, 0, 110.0f, 81.0f, { { 8.0, 0.8f }, { 11.0, 0.2f }, { 14.0, 0.5f } } },
        { "shift+ctrl moves the later points too", 1, shift | ctrl, 100.0f, 71.0f, { { 2.0, 0.2f }, { 10.0, 0.8f }, { 16.0, 0.5f } } },
        { "and back", 1, shift | ctrl, 50.0f, 71.0f, { { 2.0, 0.2f }, { 5.0, 0.8f }, { 11.0, 0.5f } } },
        { "back past a point that ctrl drops", 2, shift | ctrl, 10.0f, 71.0f, { { 1.0, 0.5f } } },
    };

    for (auto& c : cases)
    {
        editor->setPoints ({ { 2.0, 0.2f, 0.0f }, { 8.0, 0.8f, 0.0f }, { 14.0, 0.5f, 0.0f } });
        const auto pos = editor->getPointPosition (c.pointIndex);
        drag (pos.x, pos.y, c.toX, c.toY, c.mods);

        auto actual = editor->points();
        ASSERT_EQ (actual.size(), c.expected.size()) << c.what;

        for (size_t i = 0; i < actual.size(); ++i)
        {
            EXPECT_NEAR (actual[i].first, c.expected[i].first, 1.0e-6) << c.what << ", point " << i;
            EXPECT_NEAR (actual[i].second, c.expected[i].second, 1.0e-6) << c.what << ", point " << i;
        }
    }
}

TEST_F (CurveEditorTests, APointDroppedOnItsNeighbourIsRemoved)
{
    drag (80.0f, 21.0f, 135.0f, 48.0f); // 5.8 pixels from the last point
    EXPECT_EQ (editor->points(), (Points { { 2.0, 0.2f }, { 14.0, 0.5f } }));
    EXPECT_TRUE (selectedIndexes().empty()) << "the removed point leaves the selection";
    undo().undo();
    EXPECT_EQ (editor->getNumPoints(), 3) << "the removal belongs to the drag's transaction";

    drag (80.0f, 21.0f, 133.0f, 51.0f); // 7 pixels away: kept
    EXPECT_EQ (editor->getNumPoints(), 3);
    EXPECT_NEAR (editor->time (1), 13.3, 1.0e-6);
}

TEST_F (CurveEditorTests, WithoutUndoTransactionsTheSubclassIsToldOfTheDrag)
{
    editor->useUndoTransactions = false;
    press (80.0f, 21.0f);
    dragTo (90.0f, 21.0f);
    dragTo (150.0f, 21.0f); // past the last point: the point's index changes
    dragTo (125.0f, 11.0f);
    release (125.0f, 11.0f);

    EXPECT_EQ (editor->dragsStarted, 1);
    EXPECT_EQ (editor->dragsEnded, 1);
    EXPECT_EQ (editor->points(), (Points { { 2.0, 0.2f }, { 12.5, 0.9f }, { 14.0, 0.5f } }));

    undo().undo();
    EXPECT_EQ (editor->points(), (Points { { 2.0, 0.2f }, { 8.0, 0.8f }, { 14.0, 0.5f } })) << "no move was undone by the editor";
}

TEST_F (CurveEditorTests, DraggingAHandleBendsItsSegment)
{
    struct Case
    {
        float fromX, fromY, dy, startCurve, expectedCurve;
    };

    // Segment 0 rises, segment 1 falls; its handle moves with its curvature.
    for (auto c : std::vector<Case> { { 50.0f, 51.0f, 75.0f, 0.0f, 1.0f },
                                      { 50.0f, 51.0f, 30.0f, 0.0f, 0.4f },
                                      { 50.0f, 51.0f, -150.0f, 0.0f, -1.0f },
                                      { 50.0f, 46.0f, 150.0f, 0.1f, 1.0f },
                                      { 110.0f, 36.0f, 75.0f, 0.0f, -1.0f },
                                      { 110.0f, 36.0f, -15.0f, 0.0f, 0.2f } })
    {
        const auto segment = c.fromX < 80.0f ? 0 : 1;
        editor->setPoints ({ { 2.0, 0.2f, 0.0f }, { 8.0, 0.8f, 0.0f }, { 14.0, 0.5f, 0.0f } });
        editor->curve.getChild (segment).setProperty ("c", c.startCurve, nullptr);
        drag (c.fromX, c.fromY, c.fromX, c.fromY + c.dy);
        EXPECT_NEAR (editor->getPointCurve (segment), c.expectedCurve, 1.0e-6) << c.fromX << " by " << c.dy;
        EXPECT_EQ (editor->points(), (Points { { 2.0, 0.2f }, { 8.0, 0.8f }, { 14.0, 0.5f } }));
    }
}

TEST_F (CurveEditorTests, DraggingTheLineMovesASegmentAnEndPointOrTheLevel)
{
    drag (65.0f, 36.0f, 65.0f, 46.0f); // the first segment, 0.1 down
    auto p = editor->points();
    EXPECT_NEAR (p[0].second, 0.1f, 1.0e-6);
    EXPECT_NEAR (p[1].second, 0.7f, 1.0e-6);
    EXPECT_NEAR (p[2].second, 0.5f, 1.0e-6);
    undo().undo();
    EXPECT_NEAR (editor->getPointValue (0), 0.2f, 1.0e-6) << "one transaction";

    drag (65.0f, 36.0f, 65.0f, 6.0f, ctrl); // ctrl pulls the segment out: its ends are doubled
    p = editor->points();
    ASSERT_EQ (p.size(), 5u);
    EXPECT_NEAR (p[1].first, 2.0, 1.0e-9);
    EXPECT_NEAR (p[1].second, 0.5f, 1.0e-6);
    EXPECT_NEAR (p[2].first, 8.0 - 1.0e-7, 1.0e-12);
    EXPECT_NEAR (p[2].second, 1.0f, 1.0e-6) << "limited to the value range";
    EXPECT_NEAR (p[0].second, 0.2f, 1.0e-6);
    EXPECT_NEAR (p[3].second, 0.8f, 1.0e-6);
    EXPECT_EQ (selectedIndexes(), (std::vector<int> { 1, 2 }));
    undo().undo();
    EXPECT_EQ (editor->getNumPoints(), 3);

    drag (10.0f, 81.0f, 10.0f, 61.0f); // before the first point: the first point moves
    EXPECT_NEAR (editor->getPointValue (0), 0.4f, 1.0e-6);
    EXPECT_NEAR (editor->getPointValue (2), 0.5f, 1.0e-6);

    drag (170.0f, 51.0f, 170.0f, 81.0f); // after the last point: the last point moves
    EXPECT_NEAR (editor->getPointValue (2), 0.2f, 1.0e-6);
    EXPECT_NEAR (editor->getPointValue (0), 0.4f, 1.0e-6);

    editor->setPoints ({});
    drag (100.0f, 51.0f, 100.0f, 31.0f); // an empty curve changes its level
    EXPECT_NEAR (editor->getValueAt (at (0.0)), 0.7f, 1.0e-6);
}

//==============================================================================
TEST_F (CurveEditorTests, ADoubleClickAddsAPointOrRemovesOne)
{
    editor->defaultCurve = 0.25f;
    undo().beginNewTransaction();
    editor->curve.setProperty ("before", 1, &undo()); // an earlier change, in a transaction of its own

    doubleClick (110.0f, 43.0f); // 7 pixels below the curve at 11 s
    ASSERT_EQ (editor->getNumPoints(), 4);
    EXPECT_NEAR (editor->time (2), 11.0, 1.0e-6);
    EXPECT_NEAR (editor->getPointValue (2), 0.65f, 1.0e-6) << "the point goes onto the curve";
    EXPECT_FLOAT_EQ (editor->getPointCurve (2), 0.25f);
    EXPECT_EQ (selectedIndexes(), std::vector<int> { 2 });

    undo().undo();
    EXPECT_EQ (editor->getNumPoints(), 3);
    EXPECT_TRUE (editor->curve.hasProperty ("before")) << "the point was added in a transaction of its own";
    undo().redo();

    doubleClick (110.0f, 28.0f); // 8 pixels above the curve
    EXPECT_EQ (editor->getNumPoints(), 4);

    doubleClick (110.0f, 36.0f); // on the new point: removed, and deselected
    EXPECT_EQ (editor->getNumPoints(), 3);
    EXPECT_TRUE (selectedIndexes().empty());

    press (170.0f, 51.0f, alt); // alt+click acts as a double-click
    release (170.0f, 51.0f, alt);
    EXPECT_EQ (editor->getNumPoints(), 4);
    EXPECT_NEAR (editor->time (3), 17.0, 1.0e-6);
    press (170.0f, 51.0f, alt);
    EXPECT_EQ (editor->getNumPoints(), 3);
}

//==============================================================================
TEST_F (CurveEditorTests, PaintDrawsTheLabelThePathThePointsAndTheHandles)
{
    auto image = render();
    EXPECT_TRUE (looksLike (image.getPixelAt (35, 65), lineColour));
    EXPECT_TRUE (looksLike (image.getPixelAt (190, 51), lineColour)) << "the line goes on to the right edge";
    EXPECT_TRUE (looksLike (image.getPixelAt (5, 81), lineColour)) << "and starts at the left edge";
    EXPECT_FALSE (looksLike (image.getPixelAt (196, 2), labelBackgroundColour)) << "no label while the curve is not selected";
    EXPECT_FALSE (looksLike (image.getPixelAt (137, 48), pointColour)) << "no points either";

    selection->select (item.get());
    ASSERT_TRUE (runMessageLoopUntil ([this]
                                      { return editor->itemSelected; }));
    editor->selectPoint (2, true);
    move (110.0f, 37.0f); // over the second handle
    image = render();

    EXPECT_TRUE (looksLike (image.getPixelAt (196, 2), labelBackgroundColour)) << "the label ends 2 pixels left of its edge";
    EXPECT_FALSE (looksLike (image.getPixelAt (199, 2), labelBackgroundColour));
    EXPECT_TRUE (looksLike (image.getPixelAt (77, 18), pointColour)) << "an unselected point is an outline";
    EXPECT_TRUE (looksLike (image.getPixelAt (80, 21), backgroundColour));
    EXPECT_TRUE (looksLike (image.getPixelAt (140, 51), selectedPointColour)) << "a selected point is filled";
    EXPECT_TRUE (looksLike (image.getPixelAt (50, 51), backgroundColour)) << "a handle is an outline";
    EXPECT_TRUE (looksLike (image.getPixelAt (110, 36), lineColour)) << "unless it is under the mouse";
    EXPECT_FLOAT_EQ (editor->lineThickness, 2.0f);
}

TEST_F (CurveEditorTests, PaintDrawsBentSegmentsFillsAndEmptyCurves)
{
    editor->curve.getChild (0).setProperty ("c", 0.4f, nullptr);  // a quadratic through (50, 31)
    editor->curve.getChild (1).setProperty ("c", -0.8f, nullptr); // bent: flat from (80, 21) to (95, 21)
    auto image = render();
    EXPECT_TRUE (looksLike (image.getPixelAt (49, 41), lineColour));
    EXPECT_FALSE (looksLike (image.getPixelAt (35, 65), lineColour)) << "not the straight line";
    EXPECT_TRUE (looksLike (image.getPixelAt (88, 21), lineColour));

    editor->fillColour = juce::Colours::cyan;
    image = render();
    EXPECT_TRUE (looksLike (image.getPixelAt (160, 90), juce::Colours::cyan)) << "below the curve";
    EXPECT_EQ (image.getPixelAt (160, 20).getAlpha(), 0) << "above it";

    editor->fillColour.reset();
    editor->setPoints ({});
    editor->curve.setProperty ("empty", 0.3f, nullptr);
    image = render();

    for (int x : { 0, 100, 199 })
        EXPECT_TRUE (looksLike (image.getPixelAt (x, 71), lineColour)) << x;

    editor->visibleEnd = editor->visibleStart;
    image = render();
    EXPECT_EQ (image.getPixelAt (100, 71).getAlpha(), 0) << "nothing is drawn for an empty visible range";
}

//==============================================================================
TEST_F (CurveEditorTests, HelpersSummariseSelectedPoints)
{
    auto other = makeEditor();
    other->setPoints ({ { 1.0, 0.5f, 0.0f }, { 3.0, 0.5f, 0.0f } });

    auto* p0 = points.add (new TestPoint (0, *editor));
    auto* p1 = points.add (new TestPoint (1, *editor));
    auto* p2 = points.add (new TestPoint (2, *editor));
    auto* q1 = points.add (new TestPoint (1, *other));
    auto* stale = points.add (new TestPoint (7, *editor));

    juce::Array<int> indexes;
    EXPECT_EQ (CurveEditor::gatherSelectedPointIndexes ({ p2, item.get(), p0 }, indexes), editor.get());
    EXPECT_EQ (indexes, (juce::Array<int> { 0, 2 }));
    EXPECT_EQ (CurveEditor::gatherSelectedPointIndexes ({ item.get() }, indexes), nullptr);
    EXPECT_TRUE (indexes.isEmpty());

    struct Case
    {
        SelectableList items;
        bool shareEditor, contiguous;
    };

    for (auto& c : std::vector<Case> { { { p0, p1, item.get() }, true, true },
                                       { { p2, p0 }, true, false },
                                       { { p2, p1 }, true, true },
                                       { { p0, q1 }, false, false },
                                       { { item.get() }, true, false },
                                       { {}, true, false } })
    {
        EXPECT_EQ (CurveEditor::allPointsShareEditor (c.items), c.shareEditor) << c.items.size();
        EXPECT_EQ (CurveEditor::arePointIndexesContiguous (c.items), c.contiguous) << c.items.size();
    }

    auto range = CurveEditor::getSelectedPointsTimeRange ({ p2, p0, stale });
    ASSERT_FALSE (range.isBeats());
    EXPECT_DOUBLE_EQ (seconds (range.getStart()), 2.0);
    EXPECT_DOUBLE_EQ (seconds (range.getEnd()), 14.0);

    range = CurveEditor::getSelectedPointsTimeRange ({ item.get() });
    EXPECT_FALSE (range.isBeats());
    EXPECT_DOUBLE_EQ (seconds (range.getStart()), 0.0);
    EXPECT_DOUBLE_EQ (seconds (range.getEnd()), 0.0);

    editor->inBeats = true;
    range = CurveEditor::getSelectedPointsTimeRange ({ p1, p0 });
    ASSERT_TRUE (range.isBeats()) << "in the kind of the first point's time";
    EXPECT_DOUBLE_EQ (seconds (range.getStart()), 2.0);
    EXPECT_DOUBLE_EQ (seconds (range.getEnd()), 8.0);
}

TEST_F (CurveEditorTests, TheMouseOverTheCurveShowsTheLabelAThickerLineAndTheNewPointPreview)
{
    // A real window: the mouse position is read back from the window system.
    editor->showNewPointPreview = true;
    editor->setTopLeftPosition (100, 100);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    ASSERT_NE (editor->getPeer(), nullptr);
    EXPECT_FLOAT_EQ (editor->lineThickness, 1.0f);

    auto moveMouseTo = [this] (juce::Point<int> pos)
    {
        juce::Desktop::setMousePosition (editor->localPointToGlobal (pos));
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos.toFloat(), {}, 0.0f, 0.0f, juce::Time::currentTimeMillis());
    };

    moveMouseTo ({ 165, 50 }); // just above the flat end of the curve
    ASSERT_TRUE (runMessageLoopUntil ([this]
                                      { return editor->isMouseOver(); }));
    EXPECT_FLOAT_EQ (editor->lineThickness, 2.0f);
    EXPECT_TRUE (runMessageLoopUntil ([this]
                                      { return editor->bubblesShown == 1; }))
        << "after resting 200 ms";

    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (looksLike (image.getPixelAt (196, 2), labelBackgroundColour));
    EXPECT_TRUE (looksLike (image.getPixelAt (162, 48), lineColour)) << "the preview square";
    EXPECT_TRUE (looksLike (image.getPixelAt (165, 51), backgroundColour));
    EXPECT_TRUE (looksLike (image.getPixelAt (137, 48), pointColour)) << "points are shown";

    const auto hidden = editor->bubblesHidden;
    moveMouseTo ({ 100, 95 }); // away from the curve
    ASSERT_TRUE (runMessageLoopUntil ([this]
                                      { return ! editor->isMouseOver(); }));
    EXPECT_GT (editor->bubblesHidden, hidden);
    EXPECT_FLOAT_EQ (editor->lineThickness, 1.0f);

    image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    EXPECT_FALSE (looksLike (image.getPixelAt (196, 2), labelBackgroundColour));
    EXPECT_TRUE (looksLike (image.getPixelAt (165, 51), lineColour)) << "no preview";
}
