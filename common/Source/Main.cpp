#include "misc/ZephlanApplication.h"

START_JUCE_APPLICATION (ZephlanApplication)
