#include "ostrel_RackTypeList.h"

#include <ostrel_engine/utilities/ostrel_CrashTracer.h>

namespace ostrel::engine
{
    RackTypeList::RackTypeList (Edit& e)
        : edit (e)
    {
    }

    RackTypeList::~RackTypeList() = default;

    void RackTypeList::initialise (const juce::ValueTree& racks)
    {
        CRASH_TRACER;
        state = racks;
    }
} // namespace ostrel::engine
