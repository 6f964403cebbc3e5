#pragma once

// Loads a shared library whose file image is held in memory, without writing it to
// a file on disk.

#include <cstddef>
#include <string>
#include <string_view>

namespace plenk
{
    /** A shared object loaded from bytes in memory. The image is put into an anonymous
        in-memory file and opened from there with the system's dynamic loader, which
        maps it, resolves its dependencies and runs its initialisers. Destruction
        unloads it again.
    */
    class InMemoryLibrary
    {
    public:
        InMemoryLibrary() = default;
        ~InMemoryLibrary();

        InMemoryLibrary (const InMemoryLibrary&) = delete;
        InMemoryLibrary& operator= (const InMemoryLibrary&) = delete;

        /** Loads the image; true when the library is ready for use. Fails, before
            anything is mapped, for bytes that are not a shared object for this machine or
            whose segments lie beyond their end; fails when a library it needs cannot be
            loaded, and when this object already holds a library.
        */
        bool load (const void* imageData, size_t imageSize);

        /** Whether a library is loaded. */
        bool isLoaded() const noexcept { return handle != nullptr; }

        /** The address of a function or variable that the library itself exports, or
            nullptr when it exports nothing of that name (symbols of the libraries it
            depends on are not its exports).
        */
        void* getFunction (std::string_view name) const;

        /** What went wrong in the last failed load, or empty. */
        const std::string& getLastError() const noexcept { return lastError; }

    private:
        void* handle = nullptr;
        int imageFile = -1;
        std::string lastError;

        void unload();
    };
} // namespace plenk
