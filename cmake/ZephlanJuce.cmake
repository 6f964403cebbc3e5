# JUCE is compiled exactly once, into the static library `juce`, which every
# target links. Its include paths and preprocessor definitions travel with it as
# usage requirements, so every translation unit sees the same configuration.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

# Debian's JUCE leaves out the bundled codec and image sources; use the system libraries.
pkg_check_modules(JUCE_SYSTEM_DEPS REQUIRED IMPORTED_TARGET
    libpng libjpeg flac vorbis vorbisfile vorbisenc ogg zlib)

add_library(juce STATIC)

target_link_libraries(juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_cryptography
        juce::juce_dsp
        juce::juce_osc
        juce::juce_opengl
    PUBLIC
        PkgConfig::JUCE_SYSTEM_DEPS)

target_compile_definitions(juce
    PUBLIC
        JUCE_STANDALONE_APPLICATION=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_PLUGINHOST_LV2=1
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_USE_OGGVORBIS=1
        JUCE_USE_FLAC=1
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_INCLUDE_ZLIB_CODE=0
    INTERFACE
        $<TARGET_PROPERTY:juce,COMPILE_DEFINITIONS>)

target_include_directories(juce INTERFACE $<TARGET_PROPERTY:juce,INCLUDE_DIRECTORIES>)

# JUCE's own sources are third-party code: no warnings, and never part of a unity build.
set_target_properties(juce PROPERTIES UNITY_BUILD OFF)
target_compile_options(juce PRIVATE -w)

find_package(Threads REQUIRED)
target_link_libraries(juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
