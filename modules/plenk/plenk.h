#pragma once

// Master header of the plenk module: includes every public header of the module.

#include <juce_core/juce_core.h>

#include <plenk/file/plenk_File.h>
#include <plenk/json/plenk_JSON.h>
#include <plenk/value/plenk_Value.h>
