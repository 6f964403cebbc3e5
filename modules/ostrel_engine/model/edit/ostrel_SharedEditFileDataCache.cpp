#include "ostrel_SharedEditFileDataCache.h"

#include <ostrel_engine/model/edit/ostrel_Edit.h>
#include <ostrel_engine/model/edit/ostrel_EditFileOperations.h>
#include <ostrel_engine/model/edit/ostrel_EditSnapshot.h>
#include <ostrel_engine/model/edit/ostrel_ThreadedEditFileWriter.h>
#include <ostrel_engine/project/ostrel_ProjectItem.h>

namespace ostrel::engine
{
    std::shared_ptr<SharedEditFileDataCache> SharedEditFileDataCache::getInstance()
    {
        static juce::SpinLock instanceLock;
        static std::weak_ptr<SharedEditFileDataCache> current;

        const juce::SpinLock::ScopedLockType sl (instanceLock);

        if (auto existing = current.lock())
            return existing;

        auto created = std::make_shared<SharedEditFileDataCache>();
        current = created;
        return created;
    }

    //==============================================================================
    SharedEditFileDataCache::Data::Data (Edit& e)
        : edit (&e)
        , lastSaveTime (juce::Time::currentTimeMillis())
        , editSnapshot (EditSnapshot::getEditSnapshot (e.engine, e.getProjectItemID()))
    {
    }

    SharedEditFileDataCache::Data::~Data()
    {
        // A quick copy still waiting would bring back the file deleted below.
        if (auto w = writer.lock())
            w->cancelWritesFrom (this);

        if (auto item = getProjectItemForEdit (*edit))
            EditFileOperations::getTempVersionFile (item->getSourceFile()).deleteFile();

        editSnapshot = nullptr;
    }

    //==============================================================================
    SharedEditFileDataCache::Handle::Handle (Edit& edit)
        : cache (SharedEditFileDataCache::getInstance())
    {
        data = cache->getOrCreateData (edit);
        writer = ThreadedEditFileWriter::getInstance();
        data->writer = writer;
    }

    SharedEditFileDataCache::Handle::~Handle()
    {
        data.reset();
        cache->purge();
        writer.reset();
        cache.reset();
    }

    //==============================================================================
    std::shared_ptr<SharedEditFileDataCache::Data> SharedEditFileDataCache::getOrCreateData (Edit& edit)
    {
        for (auto& d : cache)
            if (d != nullptr && d->edit == &edit)
                return d;

        cache.push_back (std::make_shared<Data> (edit));
        return cache.back();
    }

    void SharedEditFileDataCache::purge()
    {
        // Records leave the vector before they are destroyed: a record's destructor may reach
        // the cache again.
        std::vector<std::shared_ptr<Data>> kept, unused;
        kept.reserve (cache.size());

        for (auto& d : cache)
            (d == nullptr || d.use_count() > 1 ? kept : unused).push_back (std::move (d));

        cache = std::move (kept);
        unused.clear();
    }

    void SharedEditFileDataCache::reloadSnapshots()
    {
        for (auto& d : cache)
            if (d != nullptr && d->editSnapshot != nullptr)
                d->editSnapshot->reloadFromProjectItem();
    }
} // namespace ostrel::engine
