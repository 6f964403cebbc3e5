#include "ostrel_CurveEditor.h"

#include <algorithm>
#include <cmath>
#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_TempoSequence.h>
#include <ostrel_engine/selection/ostrel_SelectableList.h>
#include <ostrel_engine/selection/ostrel_SelectionManager.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_CurveEditorPoint.h>

namespace ostrel::engine
{
    namespace
    {
        /** The number inside a time, in its own unit. */
        double rawValue (EditTime t)
        {
            if (t.isBeats())
                return std::get<core::BeatPosition> (t.position).inBeats();

            return std::get<core::TimePosition> (t.position).inSeconds();
        }

        /** A time of the same kind as another, holding the number given. */
        EditTime withRawValue (EditTime kindOf, double value)
        {
            if (kindOf.isBeats())
                return core::BeatPosition::fromBeats (value);

            return core::TimePosition::fromSeconds (value);
        }

        core::TimePosition toTimePosition (EditTime t, TempoSequence& tempo)
        {
            if (t.isBeats())
                return tempo.toTime (std::get<core::BeatPosition> (t.position));

            return std::get<core::TimePosition> (t.position);
        }

        core::BeatPosition toBeatPosition (EditTime t, TempoSequence& tempo)
        {
            if (t.isBeats())
                return std::get<core::BeatPosition> (t.position);

            return tempo.toBeats (std::get<core::TimePosition> (t.position));
        }

        float squaredDistance (juce::Point<float> a, juce::Point<float> b)
        {
            return juce::square (a.x - b.x) + juce::square (a.y - b.y);
        }

        constexpr float hoverRadiusSquared = 25.0f; // 5 pixels
        constexpr int dragThreshold = 2;            // pixels
        constexpr float mergeDistance = 7.0f;       // pixels between a dropped point and its neighbour
        constexpr float doubleClickDistance = 8.0f; // pixels between a double-click and the curve
        constexpr float curvePixelsPerUnit = 75.0f; // handle drag for a curvature change of 1
        constexpr int hoverTimeMs = 200;
    } // namespace

    //==============================================================================
    /** Tells the editor when the mouse has rested over it, and when it moves on after that. */
    class CurveEditor::HoverDetector : public juce::MouseListener
        , private juce::Timer
    {
    public:
        explicit HoverDetector (CurveEditor& e)
            : owner (e)
        {
            owner.addMouseListener (this, false);
        }

        ~HoverDetector() override
        {
            stopTimer();
            owner.removeMouseListener (this);
        }

        void mouseEnter (const juce::MouseEvent&) override { restart(); }
        void mouseMove (const juce::MouseEvent&) override { restart(); }
        void mouseExit (const juce::MouseEvent&) override { stop(); }
        void mouseDown (const juce::MouseEvent&) override { stop(); }
        void mouseUp (const juce::MouseEvent&) override { stop(); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { stop(); }

    private:
        CurveEditor& owner;
        bool hasHovered = false;

        void movedOn()
        {
            if (hasHovered)
            {
                hasHovered = false;
                owner.hideBubbleForPointUnderMouse();
            }
        }

        void restart()
        {
            movedOn();
            startTimer (hoverTimeMs);
        }

        void stop()
        {
            movedOn();
            stopTimer();
        }

        void timerCallback() override
        {
            stopTimer();

            if (owner.reallyContains (owner.getMouseXYRelative(), false))
            {
                hasHovered = true;
                owner.showBubbleForPointUnderMouse();
            }
        }

        JUCE_DECLARE_NON_COPYABLE (HoverDetector)
    };

    //==============================================================================
    CurveEditor::CurveEditor (Edit& e, SelectionManager& sm)
        : edit (e)
        , undoManager (&e.getUndoManager())
        , selectionManager (sm)
    {
        setAlwaysOnTop (true);
        selectionManager.addChangeListener (this);
        hoverDetector = std::make_unique<HoverDetector> (*this);
    }

    CurveEditor::~CurveEditor()
    {
        hoverDetector.reset();
        selectionManager.removeChangeListener (this);

        juce::Array<CurveEditorPoint*> ownPoints;

        for (auto* p : selectionManager.getItemsOfType<CurveEditorPoint>())
            if (p->editor.get() == this)
                ownPoints.add (p);

        // The points must not reach back into an editor that is going.
        masterReference.clear();

        for (auto* p : ownPoints)
            selectionManager.deselect (p);

        deleteAllChildren();
    }

    //==============================================================================
    float CurveEditor::timeToX (EditTime t) const
    {
        const auto start = rawValue (visibleStart);
        const auto length = rawValue (visibleEnd) - start;

        if (length <= 0.0)
            return 0.0f;

        return (float) ((rawValue (t) - start) / length * getWidth());
    }

    EditTime CurveEditor::xToTime (double x) const
    {
        const auto start = rawValue (visibleStart);
        const auto length = rawValue (visibleEnd) - start;
        auto t = start;

        if (getWidth() > 0)
            t += length * x / getWidth();

        return withRawValue (visibleStart, std::max (0.0, t));
    }

    Track* CurveEditor::getTrack() { return nullptr; }
    EditTime CurveEditor::snapTime (EditTime t, juce::ModifierKeys) { return t; }
    juce::Colour CurveEditor::getFillColour() { return juce::Colours::white.withAlpha ((juce::uint8) 0); }

    float CurveEditor::getLineThickness (bool mouseOver, bool selected)
    {
        return (mouseOver || selected) ? 2.0f : 1.0f;
    }

    void CurveEditor::drawCurve (juce::Graphics& g, juce::Path& path, float thickness)
    {
        if (! g.isClipEmpty() && ! path.isEmpty())
            g.strokePath (path, juce::PathStrokeType (thickness));
    }

    EditTime CurveEditor::toEditTime (core::TimePosition t) { return t; }
    bool CurveEditor::shouldFillCurve() { return true; }
    bool CurveEditor::isTimeInBeats() { return false; }
    void CurveEditor::curveDragStarted() {}
    void CurveEditor::curveDragEnded() {}
    bool CurveEditor::shouldSelectItemOnLineClick() { return true; }

    EditTime CurveEditor::timeZero()
    {
        if (isTimeInBeats())
            return core::BeatPosition();

        return core::TimePosition();
    }

    //==============================================================================
    float CurveEditor::valueToY (float value)
    {
        const auto range = getValueRange();
        const auto length = range.getLength();
        const auto proportion = length != 0.0f ? (value - range.getStart()) / length : 0.0f;
        const auto usableHeight = (float) std::max (getHeight() - 2, 1);

        return (1.0f - proportion) * usableHeight + 1.0f;
    }

    float CurveEditor::yToValue (double y)
    {
        const auto range = getValueRange();
        const auto height = getHeight();
        const auto usableHeight = (double) std::max (height - 2, 1);
        const auto limitedY = std::clamp (y, 1.0, (double) std::max (height - 1, 1));
        const auto proportion = (limitedY - 1.0) / usableHeight;

        return range.getStart() + (float) (1.0 - proportion) * range.getLength();
    }

    juce::Point<float> CurveEditor::getPointPosition (int index)
    {
        return { timeToX (getPointTime (index)), valueToY (getPointValue (index)) };
    }

    //==============================================================================
    void CurveEditor::updateLineThickness()
    {
        const auto thickness = getLineThickness (isMouseOverOrDragging() || isDragging, itemSelected || anyPointSelected());

        if (thickness != lineThickness)
        {
            lineThickness = thickness;
            repaint();
        }
    }

    void CurveEditor::updateMouseOver (juce::Point<float> position)
    {
        // While a point is held, the point under the mouse is the one being dragged.
        if (getItem() == nullptr || pressedPoint >= 0)
            return;

        const auto numPoints = getNumPoints();
        const auto x = std::max (position.x, timeToX (timeZero()));
        const juce::Point<float> mouse (x, position.y);
        const auto end = rawValue (visibleEnd);
        int point = -1, handle = -1;

        for (int i = std::max (0, firstVisibleIndex); i < numPoints && rawValue (getPointTime (i)) < end; ++i)
        {
            if (squaredDistance (getPointPosition (i), mouse) < hoverRadiusSquared)
            {
                point = i;
                break;
            }

            if (i < numPoints - 1)
            {
                const auto h = getCurveHandle (i);

                if (squaredDistance ({ timeToX (h.time), valueToY (h.value) }, mouse) < hoverRadiusSquared)
                    handle = i;
            }
        }

        if (point != hoveredPoint)
        {
            hoveredPoint = point;
            repaint();
        }

        if (isDragging)
            return;

        if (point >= 0)
            handle = -1;

        if (handle != hoveredHandle)
        {
            hoveredHandle = handle;
            repaint();
        }

        int segment = -1;

        if (point < 0 && handle < 0)
        {
            const auto t = rawValue (xToTime (x));

            for (int i = 0; i < numPoints - 1; ++i)
                if (rawValue (getPointTime (i)) < t && t < rawValue (getPointTime (i + 1)))
                    segment = i;
        }

        if (segment != hoveredSegment)
        {
            hoveredSegment = segment;
            repaint();
        }
    }

    //==============================================================================
    bool CurveEditor::hitTest (int x, int y)
    {
        const auto yBefore = valueToY (getValueAt (xToTime (x - 3)));
        const auto yAfter = valueToY (getValueAt (xToTime (x + 3)));
        const auto fy = (float) y;

        if (std::min (yBefore, yAfter) - 4.0f < fy && fy < std::max (yBefore, yAfter) + 4.0f)
            return true;

        const auto numPoints = getNumPoints();
        const auto end = rawValue (visibleEnd);

        for (int i = std::max (0, firstVisibleIndex); i < numPoints && rawValue (getPointTime (i)) < end; ++i)
        {
            const auto pos = getPointPosition (i);

            if (std::abs ((float) x - pos.x) < 5.0f && std::abs (fy - pos.y) < 7.0f)
                return true;
        }

        return false;
    }

    juce::MouseCursor CurveEditor::getMouseCursor()
    {
        if (hoveredPoint >= 0 || hoveredHandle >= 0 || juce::ModifierKeys::currentModifiers.isAltDown())
            return juce::MouseCursor::NormalCursor;

        return juce::MouseCursor::UpDownResizeCursor;
    }

    void CurveEditor::visibilityChanged()
    {
        updateLineThickness();
    }

    //==============================================================================
    void CurveEditor::mouseMove (const juce::MouseEvent& e)
    {
        if (getItem() == nullptr)
            return;

        updateMouseOver (e.position);
        updateLineThickness();

        if (showNewPointPreview)
            repaint();
    }

    void CurveEditor::mouseEnter (const juce::MouseEvent& e)
    {
        mouseMove (e);
        updateLineThickness();
    }

    void CurveEditor::mouseExit (const juce::MouseEvent& e)
    {
        mouseMove (e);
        updateLineThickness();
    }

    void CurveEditor::mouseDown (const juce::MouseEvent& e)
    {
        CRASH_TRACER;
        auto* item = getItem();

        if (item == nullptr)
            return;

        if (e.mods.isAltDown())
        {
            mouseDoubleClick (e);
            return;
        }

        isDragging = false;
        pressedPoint = hoveredPoint;

        if (pressedPoint < 0)
        {
            shiftLaterPoints = false;

            if (hoveredHandle >= 0)
            {
                selectionManager.deselectAll();
                selectPoint (hoveredHandle, true);
            }
            else if (shouldSelectItemOnLineClick())
            {
                selectionManager.select (item, e.mods.isShiftDown());
            }

            return;
        }

        shiftLaterPoints = e.mods.isShiftDown() && e.mods.isCommandDown();

        if (e.mods.isShiftDown() && anyPointSelected())
        {
            int anchor = pressedPoint;

            for (auto* p : selectionManager.getItemsOfType<CurveEditorPoint>())
            {
                if (p->editor.get() == this)
                {
                    anchor = p->index;
                    break;
                }
            }

            selectionManager.deselectAll();

            for (int i = std::min (anchor, pressedPoint); i <= std::max (anchor, pressedPoint); ++i)
                selectPoint (i, true);
        }
        else if (e.mods.isCommandDown())
        {
            if (auto* selectedPoint = findSelectedPoint (pressedPoint))
                selectionManager.deselect (selectedPoint);
            else if (auto* newPoint = makeSelectableForPoint (pressedPoint))
                selectionManager.select (newPoint, true);
        }
        else
        {
            selectionManager.deselectAll();
            selectPoint (pressedPoint, false);
        }
    }

    void CurveEditor::mouseDrag (const juce::MouseEvent& e)
    {
        CRASH_TRACER;

        if (getItem() == nullptr)
            return;

        juce::Thread::yield();

        if (! isDragging)
        {
            if (e.getDistanceFromDragStart() < dragThreshold)
                return;

            startDrag (e);
        }

        // Each move of a point is applied to the state at drag start: the transaction holds
        // only the latest move.
        if (pressedPoint >= 0 && useUndoTransactions && undoManager != nullptr)
            undoManager->undoCurrentTransactionOnly();

        if (hoveredHandle >= 0 && pressedPoint < 0)
        {
            if (hoveredHandle < getNumPoints() - 1)
            {
                const auto dy = (float) juce::roundToInt (e.position.y - e.mouseDownPosition.y);
                const auto rising = getPointValue (hoveredHandle + 1) > getPointValue (hoveredHandle);
                const auto curve = juce::jlimit (-1.0f, 1.0f, curveAtDragStart + (rising ? dy : -dy) / curvePixelsPerUnit);
                setPointCurve (hoveredHandle, curve);
            }

            showBubbleForPointUnderMouse();
        }
        else if (pressedPoint >= 0)
        {
            dragPoint (e);
        }
        else
        {
            dragLine (e);
        }

        finishDragStep();
    }

    void CurveEditor::startDrag (const juce::MouseEvent& e)
    {
        isDragging = true;

        if (useUndoTransactions)
        {
            if (undoManager != nullptr)
                undoManager->beginNewTransaction();
        }
        else
        {
            curveDragStarted();
        }

        mouseDownTime = xToTime (e.mouseDownPosition.x);
        mouseDownValue = yToValue (e.mouseDownPosition.y);
        curveAtDragStart = hoveredHandle >= 0 ? getPointCurve (hoveredHandle) : 0.0f;

        const auto numPoints = getNumPoints();
        const auto nothingPressed = pressedPoint < 0 && hoveredHandle < 0;

        if (nothingPressed && hoveredSegment >= 0 && hoveredSegment < numPoints - 1)
        {
            if (e.mods.isCommandDown())
            {
                // Ctrl pulls the segment out of the curve: its ends are doubled, so that the copies
                // move and the originals stay.
                const auto s = hoveredSegment;
                const auto time1 = getPointTime (s), time2 = getPointTime (s + 1);
                const auto value1 = getPointValue (s), value2 = getPointValue (s + 1);
                const auto curve1 = getPointCurve (s), curve2 = getPointCurve (s + 1);

                addPoint (time1, value1, curve1);
                addPoint (withRawValue (time2, rawValue (time2) - 1.0e-7), value2, curve2);

                hoveredSegment = s + 1;
                selectionManager.deselectAll();
                selectPoint (hoveredSegment, true);
                selectPoint (hoveredSegment + 1, true);
            }

            firstValueAtDragStart = getPointValue (hoveredSegment);
            secondValueAtDragStart = getPointValue (hoveredSegment + 1);
        }
        else if (nothingPressed && numPoints <= 1)
        {
            firstValueAtDragStart = numPoints == 1 ? getPointValue (0) : getValueAt (timeZero());
        }
        else if (numPoints > 0)
        {
            firstValueAtDragStart = getPointValue (0);
            secondValueAtDragStart = getPointValue (numPoints - 1);
        }
    }

    void CurveEditor::dragPoint (const juce::MouseEvent& e)
    {
        // With undo transactions the state is back at drag start, where the point had its pressed
        // index; otherwise it is where the last move left it.
        const auto dragged = useUndoTransactions ? pressedPoint : hoveredPoint;

        if (dragged < 0 || dragged >= getNumPoints())
            return;

        auto t = snapTime (xToTime (e.position.x), e.mods);
        const auto dropPassedPoints = e.mods.isCommandDown();

        if (shiftLaterPoints)
        {
            const auto diff = rawValue (t) - rawValue (mouseDownTime);

            auto moveBy = [this, diff] (int index, bool drop)
            {
                const auto time = getPointTime (index);
                return movePoint (index, withRawValue (time, rawValue (time) + diff), getPointValue (index), drop);
            };

            if (diff > 0.0)
            {
                // Later points first, so that none is passed.
                for (int i = getNumPoints() - 1; i >= dragged; --i)
                {
                    const auto newIndex = moveBy (i, false);

                    if (i == dragged)
                        hoveredPoint = newIndex;
                }
            }
            else
            {
                hoveredPoint = moveBy (dragged, dropPassedPoints);

                if (hoveredPoint >= 0)
                    for (int i = hoveredPoint + 1; i < getNumPoints(); ++i)
                        moveBy (i, false);
            }
        }
        else
        {
            auto value = yToValue (e.position.y);

            if (e.mods.isShiftDown())
            {
                if (std::abs (e.position.y - e.mouseDownPosition.y) < std::abs (e.position.x - e.mouseDownPosition.x))
                    value = getPointValue (dragged);
                else
                    t = getPointTime (dragged);
            }

            hoveredPoint = movePoint (dragged, t, value, dropPassedPoints);
        }

        showBubbleForPointUnderMouse();
    }

    void CurveEditor::dragLine (const juce::MouseEvent& e)
    {
        const auto delta = mouseDownValue - yToValue (e.position.y);
        const auto range = getValueRange();
        const auto numPoints = getNumPoints();

        auto moveValue = [this, range] (int index, float value)
        {
            movePoint (index, getPointTime (index), range.clipValue (value), false);
        };

        if (hoveredSegment >= 0 && hoveredSegment < numPoints - 1)
        {
            moveValue (hoveredSegment, firstValueAtDragStart - delta);
            moveValue (hoveredSegment + 1, secondValueAtDragStart - delta);
        }
        else if (numPoints == 0)
        {
            setEmptyCurveValue (range.clipValue (firstValueAtDragStart - delta));
        }
        else if (numPoints > 1 && rawValue (mouseDownTime) >= rawValue (getPointTime (0)))
        {
            if (rawValue (mouseDownTime) > rawValue (getPointTime (numPoints - 1)))
                moveValue (numPoints - 1, secondValueAtDragStart - delta);
        }
        else
        {
            moveValue (0, firstValueAtDragStart - delta);
        }
    }

    void CurveEditor::finishDragStep()
    {
        CRASH_TRACER;
        updateLineThickness();
        repaint();

        for (auto* p : selectionManager.getItemsOfType<CurveEditorPoint>())
            if (p->editor.get() == this)
                p->changed();
    }

    void CurveEditor::mouseUp (const juce::MouseEvent& e)
    {
        if (getItem() == nullptr)
            return;

        if (isDragging && pressedPoint >= 0)
        {
            // A point dropped onto a neighbour merges into it. The dragged point is where the
            // last move put it.
            const auto numPoints = getNumPoints();
            const auto dropped = hoveredPoint;

            if (dropped >= 0 && dropped < numPoints)
            {
                const auto droppedPos = getPointPosition (dropped);

                for (auto neighbour : { dropped - 1, dropped + 1 })
                {
                    if (neighbour >= 0 && neighbour < numPoints && getPointPosition (neighbour).getDistanceFrom (droppedPos) < mergeDistance)
                    {
                        if (auto* selectedPoint = findSelectedPoint (dropped))
                            SelectionManager::deselectEverywhere (selectedPoint);

                        removePoint (dropped);
                        break;
                    }
                }
            }
        }

        if (isDragging)
        {
            if (useUndoTransactions)
            {
                if (undoManager != nullptr)
                    undoManager->beginNewTransaction();
            }
            else
            {
                curveDragEnded();
            }
        }

        isDragging = false;
        pressedPoint = -1;
        updateMouseOver (e.position);
        updateLineThickness();
        repaint();
        hideBubbleForPointUnderMouse();
    }

    void CurveEditor::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (getItem() == nullptr)
            return;

        if (hoveredPoint < 0)
        {
            const auto t = snapTime (xToTime (e.position.x), e.mods);
            const auto value = getValueAt (t);

            if (std::abs (valueToY (value) - e.position.y) < doubleClickDistance)
            {
                if (undoManager != nullptr)
                    undoManager->beginNewTransaction();

                const auto index = addPoint (t, value, defaultCurve);

                if (index >= 0)
                {
                    selectionManager.deselectAll();
                    selectPoint (index, false);
                }

                if (undoManager != nullptr)
                    undoManager->beginNewTransaction();
            }
        }
        else if (! isDragging)
        {
            const auto index = hoveredPoint;

            if (auto* selectedPoint = findSelectedPoint (index))
                SelectionManager::deselectEverywhere (selectedPoint);

            removePoint (index);
        }

        // The points under the mouse changed.
        updateMouseOver (e.position);
        repaint();
    }

    //==============================================================================
    void CurveEditor::selectPoint (int index, bool addToSelection)
    {
        if (index < 0 || index >= getNumPoints() || isPointSelected (index))
            return;

        if (auto* p = makeSelectableForPoint (index))
            selectionManager.select (p, addToSelection);
    }

    CurveEditorPoint* CurveEditor::findSelectedPoint (int index)
    {
        for (auto* p : selectionManager.getItemsOfType<CurveEditorPoint>())
            if (p->index == index && p->editor.get() == this)
                return p;

        return nullptr;
    }

    bool CurveEditor::isPointSelected (int index)
    {
        return findSelectedPoint (index) != nullptr;
    }

    bool CurveEditor::anyPointSelected()
    {
        for (auto* p : selectionManager.getItemsOfType<CurveEditorPoint>())
            if (p->editor.get() == this)
                return true;

        return false;
    }

    juce::Array<int> CurveEditor::getSelectedIndexes()
    {
        juce::Array<int> indexes;

        for (auto* p : selectionManager.getItemsOfType<CurveEditorPoint>())
            if (p->editor.get() == this)
                indexes.add (p->index);

        indexes.sort();
        return indexes;
    }

    EditTimeRange CurveEditor::getVisibleRange()
    {
        auto& tempo = edit.tempoSequence;

        if (isTimeInBeats())
            return core::BeatRange::between (toBeatPosition (visibleStart, tempo), toBeatPosition (visibleEnd, tempo));

        return core::TimeRange::between (toTimePosition (visibleStart, tempo), toTimePosition (visibleEnd, tempo));
    }

    //==============================================================================
    void CurveEditor::selectableObjectChanged (Selectable*) { updateLineThickness(); }
    void CurveEditor::selectableObjectAboutToBeDeleted (Selectable*) { updateLineThickness(); }

    void CurveEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        if (source == &selectionManager)
        {
            const auto nowSelected = selectionManager.isSelected (getItem());

            if (nowSelected == itemSelected)
            {
                if (isVisible())
                    updateLineThickness();
            }
            else
            {
                itemSelected = nowSelected;
                repaint();
                updateLineThickness();
            }

            return;
        }

        updateMouseOver (getMouseXYRelative().toFloat());
        repaint();
        updateLineThickness();
    }

    //==============================================================================
    void CurveEditor::paint (juce::Graphics& g)
    {
        CRASH_TRACER;

        if (rawValue (visibleEnd) <= rawValue (visibleStart))
            return;

        const auto mouseOver = getItem() != nullptr && (isMouseOverOrDragging() || isDragging);
        const auto clipRight = (float) g.getClipBounds().getRight();
        const auto width = (float) getWidth();
        const auto height = (float) getHeight();
        const auto numPoints = getNumPoints();

        // The curve's name, ending left of the label edge.
        if (mouseOver || itemSelected)
        {
            const juce::Font font (13.0f);
            const auto name = getCurveName();
            const auto w = (int) std::ceil (font.getStringWidthFloat (name));
            const juce::Rectangle<int> box (getLabelRightEdge() - 8 - w, 0, w + 6, 16);

            g.setColour (getLabelBackgroundColour());
            g.fillRect (box);
            g.setColour (getLabelTextColour());
            g.setFont (font);
            g.drawText (name, box, juce::Justification::centred, false);
        }

        // The path, from the left edge (or time 0) along the visible points to the right edge.
        const auto startX = std::max (0.0f, timeToX (timeZero()));
        const auto first = std::max (getFirstIndexAfter (visibleStart) - 1, 0);

        juce::Path path;
        path.startNewSubPath (startX, valueToY (getValueAt (visibleStart)));

        auto toXY = [this] (CurvePoint p)
        { return juce::Point<float> (timeToX (p.time), valueToY (p.value)); };

        for (int j = first; j < numPoints - 1; ++j)
        {
            if (j == first)
                path.lineTo (getPointPosition (j));

            const auto end = getPointPosition (j + 1);
            const auto curve = getPointCurve (j);

            if (curve == 0.0f)
            {
                path.lineTo (end);
            }
            else if (curve >= -0.5f && curve <= 0.5f)
            {
                path.quadraticTo (toXY (getControlPoint (j)), end);
            }
            else
            {
                const auto bend = getBendPoints (j);
                path.lineTo (toXY (bend.first));
                path.quadraticTo (toXY (getControlPoint (j)), toXY (bend.second));
                path.lineTo (end);
            }

            if (end.x > clipRight)
                break;
        }

        path.lineTo (width, path.getCurrentPosition().y);

        const auto fillColour = getFillColour();

        if (! fillColour.isTransparent() && shouldFillCurve())
        {
            auto fill = path;
            fill.lineTo (width, height + 1.0f);
            fill.lineTo (startX, height + 1.0f);
            fill.closeSubPath();
            g.setColour (fillColour);
            g.fillPath (fill);
        }

        g.setColour (getLineColour());
        drawCurve (g, path, lineThickness);

        // Points and curve handles.
        const auto selectedIndexes = getSelectedIndexes();

        if (mouseOver || itemSelected || ! selectedIndexes.isEmpty())
        {
            auto isSelected = [&selectedIndexes] (int i)
            { return std::binary_search (selectedIndexes.begin(), selectedIndexes.end(), i); };

            for (int i = first; i < numPoints; ++i)
            {
                const auto pos = getPointPosition (i);

                if (pos.x - 3.0f > clipRight)
                    break;

                if (isSelected (i))
                {
                    g.setColour (getSelectedPointColour());
                    g.fillRect (pos.x - 3.0f, pos.y - 3.0f, 6.0f, 6.0f);
                }
                else
                {
                    g.setColour (getPointColour());
                    g.fillRect (pos.x - 3.0f, pos.y - 3.0f, 6.0f, 6.0f);

                    if (i != hoveredPoint)
                    {
                        g.setColour (getBackgroundColour());
                        g.fillRect (pos.x - 2.0f, pos.y - 2.0f, 4.0f, 4.0f);
                    }
                }
            }

            for (int i = first; i < numPoints - 1; ++i)
            {
                if (timeToX (getPointTime (i)) > clipRight)
                    break;

                const auto handle = toXY (getCurveHandle (i));
                g.setColour (getLineColour());
                g.fillEllipse (handle.x - 3.0f, handle.y - 3.0f, 6.0f, 6.0f);

                if (i != hoveredHandle && ! isSelected (i))
                {
                    g.setColour (getBackgroundColour());
                    g.fillEllipse (handle.x - 2.0f, handle.y - 2.0f, 4.0f, 4.0f);
                }
            }
        }

        // Where a double-click would add a point.
        if (showNewPointPreview && mouseOver && hoveredPoint < 0)
        {
            const auto mouse = getMouseXYRelative().toFloat();
            const auto t = snapTime (xToTime (mouse.x), juce::ModifierKeys::currentModifiers);
            const auto y = valueToY (getValueAt (t));

            if (std::abs (y - mouse.y) < doubleClickDistance)
            {
                const auto x = timeToX (t);
                g.setColour (getLineColour());
                g.fillRect (x - 3.0f, y - 3.0f, 6.0f, 6.0f);
                g.setColour (getBackgroundColour());
                g.fillRect (x - 2.0f, y - 2.0f, 4.0f, 4.0f);
            }
        }
    }

    //==============================================================================
    CurveEditor* CurveEditor::gatherSelectedPointIndexes (const SelectableList& items, juce::Array<int>& indexes)
    {
        indexes.clearQuick();
        CurveEditor* editor = nullptr;

        for (auto* s : items)
        {
            if (auto* p = dynamic_cast<CurveEditorPoint*> (s))
            {
                indexes.add (p->index);
                editor = p->editor.get();
            }
        }

        indexes.sort();
        return editor;
    }

    bool CurveEditor::allPointsShareEditor (const SelectableList& items)
    {
        bool seenOne = false;
        CurveEditor* editor = nullptr;

        for (auto* s : items)
        {
            if (auto* p = dynamic_cast<CurveEditorPoint*> (s))
            {
                if (! seenOne)
                {
                    editor = p->editor.get();
                    seenOne = true;
                }
                else if (p->editor.get() != editor)
                {
                    return false;
                }
            }
        }

        return true;
    }

    bool CurveEditor::arePointIndexesContiguous (const SelectableList& items)
    {
        if (! allPointsShareEditor (items))
            return false;

        juce::Array<int> indexes;

        if (gatherSelectedPointIndexes (items, indexes) == nullptr || indexes.isEmpty())
            return false;

        for (int i = 1; i < indexes.size(); ++i)
            if (indexes[i] != indexes[i - 1] + 1)
                return false;

        return true;
    }

    EditTimeRange CurveEditor::getSelectedPointsTimeRange (const SelectableList& items)
    {
        juce::Array<int> indexes;
        auto* editor = gatherSelectedPointIndexes (items, indexes);

        if (editor == nullptr)
            return core::TimeRange();

        // Indexes of points that have gone since they were selected are ignored.
        const auto numPoints = editor->getNumPoints();
        indexes.removeIf ([numPoints] (int i)
                          { return i < 0 || i >= numPoints; });

        if (indexes.isEmpty())
            return core::TimeRange();

        const auto start = editor->getPointTime (indexes.getFirst());
        const auto end = editor->getPointTime (indexes.getLast());
        auto& tempo = editor->edit.tempoSequence;

        if (start.isBeats())
            return core::BeatRange::between (toBeatPosition (start, tempo), toBeatPosition (end, tempo));

        return core::TimeRange::between (toTimePosition (start, tempo), toTimePosition (end, tempo));
    }
} // namespace ostrel::engine
