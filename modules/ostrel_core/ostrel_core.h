#pragma once

// Master header of the ostrel_core module: includes every public header of the module.

#include <juce_core/juce_core.h>

#include <ostrel_core/time/ostrel_Time.h>
#include <ostrel_core/maths/ostrel_ApproximatelyEqual.h>
