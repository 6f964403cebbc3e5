#include "ostrel_CurveEditorPoint.h"

namespace ostrel::engine
{
    CurveEditorPoint::~CurveEditorPoint()
    {
        notifyListenersOfDeletion();
    }
} // namespace ostrel::engine
