#include "ostrel_CurveEditorPoint.h"

#include <ostrel_engine/utilities/ostrel_CurveEditor.h>

namespace ostrel::engine
{
    CurveEditorPoint::~CurveEditorPoint()
    {
        notifyListenersOfDeletion();
    }

    void CurveEditorPoint::selectionStatusChanged (bool)
    {
        if (auto* e = editor.get())
        {
            e->updateLineThickness();
            e->repaint();
        }
    }
} // namespace ostrel::engine
