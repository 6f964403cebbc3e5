#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <ostrel_engine/control_surfaces/ostrel_ControlSurface.h>

namespace ostrel::engine
{
    class Engine;

    /** The control surface the user builds by binding the controls of any MIDI or OSC device to
        the engine's actions. All custom surfaces of the process are listed in one registry,
        whose settings are stored together under "customMidiControllers".
    */
    class CustomControlSurface : public ControlSurface
    {
    public:
        /** The registry of live custom surfaces, in the order they registered. One per process,
            living exactly as long as some custom surface holds it. */
        class CustomControlSurfaceManager
        {
        public:
            /** The live registry, or a new one. */
            static std::shared_ptr<CustomControlSurfaceManager> getInstance();

            /** The live registry, or null when no custom surface exists. */
            static std::shared_ptr<CustomControlSurfaceManager> getInstanceIfAlive();

            /** Registers a surface, once. */
            void addSurface (CustomControlSurface&);
            void removeSurface (CustomControlSurface&);

            /** Stores a "MIDICUSTOMCONTROLSURFACES" element holding every registered surface's
                settings, in registry order, as the engine's "customMidiControllers" setting. */
            void saveAllSettings (Engine&);

        private:
            juce::Array<CustomControlSurface*> surfaces;
        };

        CustomControlSurface();
        ~CustomControlSurface() override;

        /** The surface's "MIDICUSTOMCONTROLSURFACE" settings element. */
        virtual std::unique_ptr<juce::XmlElement> createXml();

        /** Stores the settings of every custom surface of the process in the engine's settings;
            nothing happens while no custom surface exists. */
        static void saveAllSettings (Engine&);

    private:
        std::shared_ptr<CustomControlSurfaceManager> manager;
    };
} // namespace ostrel::engine
