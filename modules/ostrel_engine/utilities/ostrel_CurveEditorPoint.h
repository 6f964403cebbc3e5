#pragma once

#include <ostrel_engine/selection/ostrel_Selectable.h>

namespace ostrel::engine
{
    class CurveEditor;

    /** A selectable object that stands for one point of a curve drawn by a curve editor, such as
        a tempo change of the tempo curve. Selecting or deselecting it redraws its editor.
    */
    class CurveEditorPoint : public Selectable
    {
    public:
        CurveEditorPoint() = default;

        CurveEditorPoint (int pointIndex, juce::WeakReference<CurveEditor> curveEditor)
            : index (pointIndex)
            , editor (std::move (curveEditor))
        {
        }

        ~CurveEditorPoint() override;

        /** Updates the editor's line thickness and repaints it. */
        void selectionStatusChanged (bool isNowSelected) override;

        int index = 0;                           ///< the point's index in its curve
        juce::WeakReference<CurveEditor> editor; ///< the editor that shows the point, when there is one

    private:
        JUCE_DECLARE_NON_COPYABLE (CurveEditorPoint)
    };
} // namespace ostrel::engine
