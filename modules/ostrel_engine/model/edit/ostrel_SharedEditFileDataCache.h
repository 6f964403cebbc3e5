#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

namespace ostrel::engine
{
    class Edit;
    class EditSnapshot;
    class ThreadedEditFileWriter;

    /** One record per edit that has EditFileOperations handles, shared by all of them: when the
        edit was last saved, and its snapshot.

        One cache per process while anybody holds it (getInstance). The records are made, walked
        and purged on the message thread only.
    */
    class SharedEditFileDataCache
    {
    public:
        static std::shared_ptr<SharedEditFileDataCache> getInstance();

        /** The shared record of one edit. When the last holder lets it go, the temporary copy of
            the edit's file is deleted, and writes of that copy still queued are dropped. */
        struct Data
        {
            explicit Data (Edit&);
            ~Data();

            Edit* edit;

            /** Milliseconds since 1970: when the record was made, then each successful full write. */
            juce::int64 lastSaveTime;

            /** The snapshot of the edit's project item; empty when the edit has no item id. */
            juce::ReferenceCountedObjectPtr<EditSnapshot> editSnapshot;

            /** The writer that the record's quick copies are queued on. */
            std::weak_ptr<ThreadedEditFileWriter> writer;

            JUCE_DECLARE_NON_COPYABLE (Data)
        };

        /** What each EditFileOperations handle holds: the cache, its edit's record and the writer. */
        class Handle
        {
        public:
            explicit Handle (Edit&);

            /** Drops the record, purges the cache, then lets go of the writer and the cache. */
            ~Handle();

            std::shared_ptr<SharedEditFileDataCache> cache;
            std::shared_ptr<Data> data;
            std::shared_ptr<ThreadedEditFileWriter> writer;

            JUCE_DECLARE_NON_COPYABLE (Handle)
        };

        /** The record of the edit, made and appended when there is none. */
        std::shared_ptr<Data> getOrCreateData (Edit&);

        /** Removes, in order, the records that nobody but the cache holds any more. */
        void purge();

        /** Every record that has a snapshot reads it again from its project item. */
        void reloadSnapshots();

        /** The records, in order of creation. */
        const std::vector<std::shared_ptr<Data>>& getRecords() const noexcept { return cache; }

    private:
        std::vector<std::shared_ptr<Data>> cache;
    };
} // namespace ostrel::engine
