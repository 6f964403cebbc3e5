#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

namespace ostrel::engine
{
    /** How a pan position splits a level between the left and right sides. */
    enum class PanLaw : int
    {
        useDefault = -1,      ///< "Use Default": resolve to defaultPanLaw before computing gains
        linear = 0,           ///< "Linear"
        minus2_5dBCenter = 1, ///< "-2.5 dB Center"
        minus3dBCenter = 2,   ///< "-3.0 dB Center"
        minus4_5dBCenter = 3, ///< "-4.5 dB Center"
        minus6dBCenter = 4    ///< "-6.0 dB Center"
    };

    /** The process-wide pan law that stands in for PanLaw::useDefault. The
        application sets it from its "panLaw" setting at start-up and whenever the
        user changes it; audio threads read it, so it is atomic.
    */
    extern std::atomic<PanLaw> defaultPanLaw;

    /** The display names of the pan laws, in PanLaw order. With the default
        entry, "(Use Default)" comes first and index i stands for PanLaw i - 1;
        without it, index i stands for PanLaw i.
    */
    juce::StringArray getPanLawChoices (bool includeDefault);

    /** Left and right gains for a fader position and a pan from -1 (left) to
        1 (right). The linear law keeps full gain on both sides at the centre and
        doubles one side at a hard pan; the others use sine curves raised to 5/6,
        1, 1.5 or 2 (-2.5, -3, -4.5 or -6 dB at the centre). useDefault and any
        unknown value act as the -3 dB law: resolve useDefault first.
    */
    void getGainsFromSliderPositionAndPan (float sliderPosition,
                                           float pan,
                                           PanLaw panLaw,
                                           float& leftGain,
                                           float& rightGain) noexcept;
} // namespace ostrel::engine
