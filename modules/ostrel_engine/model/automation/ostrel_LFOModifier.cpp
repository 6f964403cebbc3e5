#include "ostrel_LFOModifier.h"

#include <cmath>

namespace ostrel::engine
{
    LFOModifier::LFOModifier (Edit& e, const juce::ValueTree& v)
        : Modifier (e, v)
    {
    }

    LFOModifier::~LFOModifier()
    {
        notifyListenersOfDeletion();
    }

    juce::String LFOModifier::getName() const
    {
        return TRANS ("LFO Modifier");
    }

    namespace
    {
        float stepValue (float scaledPhase, int numSteps)
        {
            if (numSteps < 2)
                return 0.0f;

            const auto k = juce::jlimit (0, numSteps - 1, (int) std::floor (scaledPhase));
            return (float) k / (float) (numSteps - 1);
        }
    } // namespace

    float LFOModifier::steppedRise (float x, int numSteps)
    {
        return stepValue ((float) numSteps * x, numSteps);
    }

    float LFOModifier::steppedFall (float x, int numSteps)
    {
        return stepValue ((float) numSteps * (1.0f - x), numSteps);
    }

    AutomatableParameter::ModifierAssignment::Ptr LFOModifier::createAssignment (const juce::ValueTree& v)
    {
        return new Assignment (*this, v);
    }
} // namespace ostrel::engine
