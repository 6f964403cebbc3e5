#include "ostrel_EditInputDevices.h"

namespace ostrel::engine
{
    EditInputDevices::EditInputDevices (Edit& e, const juce::ValueTree& v)
        : edit (e)
        , state (v)
    {
    }

    EditInputDevices::~EditInputDevices() = default;
} // namespace ostrel::engine
