#include "ostrel_SelectableClass.h"

#include <map>
#include <ostrel_engine/selection/ostrel_Selectable.h>
#include <typeindex>

namespace ostrel::engine
{
    namespace
    {
        // The registrations in order, and the class found for each dynamic type. Kept together
        // so that both outlive every registration, which may be a static object too.
        struct Registry
        {
            juce::Array<SelectableClass::ClassInstanceBase*> classes;
            std::map<std::type_index, SelectableClass*> cache;
        };

        Registry& getRegistry()
        {
            static Registry registry;
            return registry;
        }
    } // namespace

    SelectableClass::ClassInstanceBase::ClassInstanceBase()
    {
        getRegistry().classes.add (this);
    }

    SelectableClass::ClassInstanceBase::~ClassInstanceBase()
    {
        auto& registry = getRegistry();
        registry.classes.removeFirstMatchingValue (this);

        // The cache may point at the class this registration owned.
        registry.cache.clear();
    }

    SelectableClass* SelectableClass::findClassFor (const Selectable* object)
    {
        if (object == nullptr)
            return nullptr;

        const std::type_index type (typeid (*object));
        auto& registry = getRegistry();
        auto& cache = registry.cache;

        if (auto found = cache.find (type); found != cache.end())
            return found->second;

        for (auto* instance : registry.classes)
        {
            if (auto* c = instance->getClassForObject (object))
            {
                cache[type] = c;
                return c;
            }
        }

        return nullptr;
    }
} // namespace ostrel::engine
