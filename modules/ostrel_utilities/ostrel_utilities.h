#pragma once

// Master header of the ostrel_utilities module: includes every public header of the module.

#include <juce_core/juce_core.h>

#include <ostrel_utilities/ostrel_RecordingThumbnailManager.h>
#include <ostrel_utilities/ostrel_SharedTimer.h>
