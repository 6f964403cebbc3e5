#include "ostrel_ParameterControlMappings.h"

namespace ostrel::engine
{
    ParameterControlMappings::ParameterControlMappings (Edit& e)
        : edit (e)
    {
    }

    ParameterControlMappings::~ParameterControlMappings() = default;

    void ParameterControlMappings::readFromEdit()
    {
        // The table keeps no rows yet, so there is nothing to replace.
    }

    void ParameterControlMappings::rebindMissingParameters()
    {
        // Without rows no parameter can be missing.
    }
} // namespace ostrel::engine
