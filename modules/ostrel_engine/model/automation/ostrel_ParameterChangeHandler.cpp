#include "ostrel_ParameterChangeHandler.h"

namespace ostrel::engine
{
    ParameterChangeHandler::ParameterChangeHandler (Edit& e)
        : edit (e)
    {
    }

    ParameterChangeHandler::~ParameterChangeHandler() = default;
} // namespace ostrel::engine
