#pragma once

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** The first file beside the given one whose name is the given name with its
        trailing number (optionally written "#3") counted up, as "name 4.ext"; a
        name without a number gets " 1". Empty paths and folders come back unchanged.
    */
    juce::File getFileNameWithNextNumber (const juce::File& file);
} // namespace ostrel::engine
