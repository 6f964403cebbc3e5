#pragma once

#include <juce_core/juce_core.h>
#include <ostrel_engine/project/ostrel_ProjectItemID.h>

namespace ostrel::engine
{
    /** An object that refers to media of a project, so that an export can gather and redirect that media. */
    class Exportable
    {
    public:
        virtual ~Exportable() = default;

        /** A part of a source that an object uses. */
        struct ReferencedItem
        {
            ProjectItemID itemID;
            double firstTimeUsed = 0.0;
            double lengthUsed = 0.0;

            bool operator== (const ReferencedItem&) const = default;
        };
    };
} // namespace ostrel::engine
