#pragma once

// Master header of the ostrel_graph module: includes every public header of the module.

#include <juce_core/juce_core.h>

#include <ostrel_graph/playhead/ostrel_PlayHead.h>
