#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <ostrel_engine/model/edit/ostrel_EditTime.h>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <utility>

namespace ostrel::engine
{
    class CurveEditorPoint;
    class Edit;
    class SelectableList;
    class SelectionManager;
    class Track;

    /** The base of every component that draws and edits a breakpoint curve: a list of points,
        each with the curvature of the segment that leaves it, shown over a visible time range.

        The subclass tells where the points are and how values map; the base owns the geometry,
        the hit testing, the mouse gestures and the undo transactions:
        - a click selects a point (shift: a range, ctrl: toggles), a curve handle's segment or the
          curve's item; a click that moves less than 2 pixels changes only the selection;
        - dragging a point moves it (shift locks one axis, shift+ctrl moves the later points with
          it, ctrl drops the points it passes); a point dropped within 7 pixels of a neighbour is
          removed; dragging a handle bends its segment; dragging the line moves a segment, the
          level of an empty curve or an end point;
        - a double-click near the curve adds a point, on a point removes it; alt+click does the
          same.

        The base reads the number inside each EditTime as it is, whatever its kind: a subclass
        keeps visibleStart, visibleEnd and its point times in one kind, and the times the base
        makes are of the kind of visibleStart.

        The selectables that makeSelectableForPoint() returns stay owned by the subclass.
    */
    class CurveEditor : public juce::Component
        , public SelectableListener
        , public juce::ChangeListener
        , public juce::TooltipClient
    {
    public:
        CurveEditor (Edit&, SelectionManager&);
        ~CurveEditor() override;

        /** A position on the curve. */
        struct CurvePoint
        {
            EditTime time;
            float value = 0.0f;
        };

        //==============================================================================
        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void visibilityChanged() override;
        bool hitTest (int x, int y) override;
        juce::MouseCursor getMouseCursor() override;
        void paint (juce::Graphics&) override;

        //==============================================================================
        /** The x of a time: visibleStart at 0, visibleEnd at the width. */
        virtual float timeToX (EditTime) const;

        /** The time at an x, never below 0, in the kind of visibleStart. */
        virtual EditTime xToTime (double x) const;

        virtual Track* getTrack();

        /** The time a dragged or added point goes to; unchanged by default. */
        virtual EditTime snapTime (EditTime, juce::ModifierKeys);

        virtual float getValueAt (EditTime) = 0;
        virtual EditTime getPointTime (int index) = 0;
        virtual float getPointValue (int index) = 0;

        /** The curvature, -1 to 1, of the segment from point index to index + 1. */
        virtual float getPointCurve (int index) = 0;

        virtual void removePoint (int index) = 0;

        /** Adds a point; returns its index, negative when none was added. */
        virtual int addPoint (EditTime, float value, float curve) = 0;

        virtual int getNumPoints() = 0;

        /** Where the handle that bends segment index is drawn and grabbed. */
        virtual CurvePoint getCurveHandle (int index) = 0;

        /** The control point of segment index. */
        virtual CurvePoint getControlPoint (int index) = 0;

        /** The index of the first point after a time. */
        virtual int getFirstIndexAfter (EditTime) = 0;

        /** Where a strongly bent segment leaves the straight line and meets it again. */
        virtual std::pair<CurvePoint, CurvePoint> getBendPoints (int index) = 0;

        /** The same as getBendPoints(), as plain numbers. */
        virtual void getBendPointValues (int index, double& time1, float& value1, double& time2, float& value2) = 0;

        /** Moves a point; returns its index after the move. With dropPassedPoints, the points it
            passes are removed. */
        virtual int movePoint (int index, EditTime, float value, bool dropPassedPoints) = 0;

        /** Sets the level of a curve that has no points. */
        virtual void setEmptyCurveValue (float value) = 0;

        /** A selectable for point index, or null; the subclass keeps ownership. */
        virtual CurveEditorPoint* makeSelectableForPoint (int index) = 0;

        virtual void setPointCurve (int index, float curve) = 0;
        virtual juce::String getCurveName() = 0;

        /** The x at which the name label ends. */
        virtual int getLabelRightEdge() = 0;

        /** The object the curve belongs to; while it is null the editor ignores the mouse. */
        virtual Selectable* getItem() = 0;

        virtual bool hasCurve() = 0;

        /** Called by the owner after creating the editor and whenever the curve's source may have changed. */
        virtual void refreshFromSource() = 0;

        virtual juce::Colour getLineColour() = 0;

        /** Transparent by default: no fill. */
        virtual juce::Colour getFillColour();

        virtual juce::Colour getLabelTextColour() = 0;
        virtual juce::Colour getSelectedPointColour() = 0;
        virtual juce::Colour getBackgroundColour() = 0;
        virtual juce::Colour getLabelBackgroundColour() = 0;
        virtual juce::Colour getPointColour() = 0;

        /** 2 when the mouse is over the curve or it is selected, else 1. */
        virtual float getLineThickness (bool mouseOver, bool selected);

        /** Strokes the path, unless it or the clip region is empty. */
        virtual void drawCurve (juce::Graphics&, juce::Path&, float thickness);

        virtual EditTime toEditTime (core::TimePosition);

        /** The values at the bottom and the top of the component. */
        virtual juce::Range<float> getValueRange() = 0;

        virtual bool shouldFillCurve();
        virtual bool isTimeInBeats();

        /** Called when the mouse has rested for 200 ms. */
        virtual void showBubbleForPointUnderMouse() = 0;

        /** Called when the mouse moves after resting, and at mouse-up. */
        virtual void hideBubbleForPointUnderMouse() = 0;

        /** Called at the start and at the end of a drag when useUndoTransactions is false. */
        virtual void curveDragStarted();
        virtual void curveDragEnded();

        virtual bool shouldSelectItemOnLineClick();

        //==============================================================================
        void selectableObjectChanged (Selectable*) override;
        void selectableObjectAboutToBeDeleted (Selectable*) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        //==============================================================================
        /** The y of a value, keeping a 1-pixel margin at the top and the bottom. */
        float valueToY (float value);

        /** The value at a y, limited to the range. */
        float yToValue (double y);

        /** The x of a point's time and the y of its value. */
        juce::Point<float> getPointPosition (int index);

        void updateLineThickness();
        void updateMouseOver (juce::Point<float>);

        /** Selects point index, unless it is out of range or already selected. */
        void selectPoint (int index, bool addToSelection);

        bool isPointSelected (int index);
        bool anyPointSelected();

        /** The selected selectable of point index, or null. */
        CurveEditorPoint* findSelectedPoint (int index);

        /** The visible range, in beats when isTimeInBeats(), else in seconds. */
        EditTimeRange getVisibleRange();

        //==============================================================================
        /** Fills the sorted indexes of the curve points in the list; returns the editor of the
            last of them, or null. */
        static CurveEditor* gatherSelectedPointIndexes (const SelectableList&, juce::Array<int>& indexes);

        /** True when every curve point in the list belongs to one editor, also when there is none. */
        static bool allPointsShareEditor (const SelectableList&);

        /** True when the list holds curve points of one editor whose indexes have no gaps. */
        static bool arePointIndexesContiguous (const SelectableList&);

        /** From the time of the lowest to that of the highest selected point, in the kind of the
            first one's time; an empty range in seconds when there is no point. */
        static EditTimeRange getSelectedPointsTimeRange (const SelectableList&);

        //==============================================================================
        Edit& edit;
        juce::UndoManager* undoManager = nullptr;
        SelectionManager& selectionManager;

        EditTime visibleStart, visibleEnd;

        int firstVisibleIndex = 0;
        int hoveredPoint = -1;
        int pressedPoint = -1;
        int hoveredHandle = -1;
        int hoveredSegment = -1;
        bool isDragging = false;
        bool shiftLaterPoints = false;
        EditTime mouseDownTime;
        float mouseDownValue = 0.0f;
        bool itemSelected = false;
        float curveAtDragStart = 0.0f;
        float firstValueAtDragStart = 0.0f, secondValueAtDragStart = 0.0f;
        bool useUndoTransactions = true;
        float defaultCurve = 0.0f;
        float lineThickness = 1.0f;
        bool showNewPointPreview = false;

    private:
        class HoverDetector;
        std::unique_ptr<HoverDetector> hoverDetector;

        void startDrag (const juce::MouseEvent&);
        void dragPoint (const juce::MouseEvent&);
        void dragLine (const juce::MouseEvent&);
        void finishDragStep();
        EditTime timeZero();
        juce::Array<int> getSelectedIndexes();

        JUCE_DECLARE_WEAK_REFERENCEABLE (CurveEditor)
        JUCE_DECLARE_NON_COPYABLE (CurveEditor)
    };
} // namespace ostrel::engine
