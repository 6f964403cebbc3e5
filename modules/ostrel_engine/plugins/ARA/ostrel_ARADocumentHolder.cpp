#include "ostrel_ARADocumentHolder.h"

namespace ostrel::engine
{
    ARADocumentHolder::ARADocumentHolder (Edit& e, const juce::ValueTree& v)
        : edit (e)
        , state (v)
    {
    }

    ARADocumentHolder::~ARADocumentHolder() = default;
} // namespace ostrel::engine
