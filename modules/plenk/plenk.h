#pragma once

// Master header of the plenk module: includes every public header of the module.

#include <juce_core/juce_core.h>

#include <plenk/audio/plenk_AudioBuffer.h>
#include <plenk/audio/plenk_AudioFileFormat.h>
#include <plenk/audio/plenk_FLACAudioFileFormat.h>
#include <plenk/audio/plenk_MP3AudioFileFormat.h>
#include <plenk/audio/plenk_OggAudioFileFormat.h>
#include <plenk/audio/plenk_WAVAudioFileFormat.h>
#include <plenk/file/plenk_File.h>
#include <plenk/json/plenk_JSON.h>
#include <plenk/misc/plenk_LicenceNotices.h>
#include <plenk/text/plenk_StringUtilities.h>
#include <plenk/ui/plenk_InMemoryLibrary.h>
#include <plenk/ui/plenk_WebView.h>
#include <plenk/value/plenk_Value.h>
