#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    class Engine;

    /** Reads the state tree of an edit from its file and sets its "projectID" to the identifier.
        A missing or empty file gives a new "EDIT" tree carrying the application's version; a
        file with content that cannot be read gives an invalid tree. */
    juce::ValueTree loadEditFromFile (Engine&, const juce::File&, ProjectItemID);
} // namespace ostrel::engine
