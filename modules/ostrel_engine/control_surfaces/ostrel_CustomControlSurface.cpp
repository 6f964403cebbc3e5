#include "ostrel_CustomControlSurface.h"

#include <ostrel_engine/utilities/ostrel_Engine.h>
#include <ostrel_engine/utilities/ostrel_PropertyStorage.h>

namespace ostrel::engine
{
    namespace
    {
        juce::SpinLock managerLock;
        std::weak_ptr<CustomControlSurface::CustomControlSurfaceManager> currentManager;
    } // namespace

    std::shared_ptr<CustomControlSurface::CustomControlSurfaceManager> CustomControlSurface::CustomControlSurfaceManager::getInstance()
    {
        const juce::SpinLock::ScopedLockType sl (managerLock);

        if (auto existing = currentManager.lock())
            return existing;

        auto created = std::make_shared<CustomControlSurfaceManager>();
        currentManager = created;
        return created;
    }

    std::shared_ptr<CustomControlSurface::CustomControlSurfaceManager> CustomControlSurface::CustomControlSurfaceManager::getInstanceIfAlive()
    {
        const juce::SpinLock::ScopedLockType sl (managerLock);
        return currentManager.lock();
    }

    void CustomControlSurface::CustomControlSurfaceManager::addSurface (CustomControlSurface& surface)
    {
        surfaces.addIfNotAlreadyThere (&surface);
    }

    void CustomControlSurface::CustomControlSurfaceManager::removeSurface (CustomControlSurface& surface)
    {
        surfaces.removeAllInstancesOf (&surface);
    }

    void CustomControlSurface::CustomControlSurfaceManager::saveAllSettings (Engine& engine)
    {
        juce::XmlElement root ("MIDICUSTOMCONTROLSURFACES");

        for (auto* surface : surfaces)
            if (auto xml = surface->createXml())
                root.addChildElement (xml.release());

        engine.getPropertyStorage().setXmlProperty (SettingID::customMidiControllers, root);
    }

    //==============================================================================
    CustomControlSurface::CustomControlSurface()
        : manager (CustomControlSurfaceManager::getInstance())
    {
        manager->addSurface (*this);
    }

    CustomControlSurface::~CustomControlSurface()
    {
        manager->removeSurface (*this);
    }

    std::unique_ptr<juce::XmlElement> CustomControlSurface::createXml()
    {
        return std::make_unique<juce::XmlElement> ("MIDICUSTOMCONTROLSURFACE");
    }

    void CustomControlSurface::saveAllSettings (Engine& engine)
    {
        if (auto registry = CustomControlSurfaceManager::getInstanceIfAlive())
            registry->saveAllSettings (engine);
    }
} // namespace ostrel::engine
