#include "ostrel_EditFileOperations.h"

#include <ostrel_engine/model/edit/ostrel_OldEditConversion.h>
#include <ostrel_engine/utilities/ostrel_CrashTracer.h>
#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    juce::ValueTree loadEditFromFile (Engine& engine, const juce::File& file, ProjectItemID projectItemID)
    {
        CRASH_TRACER;

        juce::ValueTree state;

        if (file.existsAsFile() && file.getSize() > 0)
        {
            if (auto xml = juce::parseXML (file))
            {
                OldEditConversion::convert (*xml);
                state = juce::ValueTree::fromXml (*xml);
            }

            if (! state.isValid())
                return {};
        }
        else
        {
            state = juce::ValueTree ("EDIT");
            state.setProperty ("appVersion", engine.getPropertyStorage().getApplicationVersion(), nullptr);
        }

        const auto idText = projectItemID.toString();

        if (state.getProperty ("projectID").toString() != idText)
            state.setProperty ("projectID", idText, nullptr);

        return state;
    }
} // namespace ostrel::engine
