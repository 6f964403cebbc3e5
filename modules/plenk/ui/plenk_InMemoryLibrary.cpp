#include "plenk_InMemoryLibrary.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

// The ELF header of the program itself, which the images must match.
extern "C" const ElfW (Ehdr) __ehdr_start __attribute__ ((visibility ("hidden")));

namespace plenk
{
    namespace
    {
        bool writeAll (int fd, const void* data, size_t size)
        {
            auto* p = static_cast<const char*> (data);

            while (size > 0)
            {
                const auto written = ::write (fd, p, size);

                if (written < 0)
                {
                    if (errno == EINTR)
                        continue;

                    return false;
                }

                p += written;
                size -= static_cast<size_t> (written);
            }

            return true;
        }

        bool fitsIn (uint64_t offset, uint64_t length, size_t size) noexcept
        {
            return offset <= size && length <= size - offset;
        }

        // The loader maps the image's segments from the file as the headers describe
        // them, and faults on any part that lies beyond the end of the file, so the
        // headers are checked against the image's size first.
        std::string checkImage (const void* data, size_t size)
        {
            ElfW (Ehdr) header;

            if (size < sizeof (header))
                return "The library image is too short";

            std::memcpy (&header, data, sizeof (header));

            if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0)
                return "The library image is not a shared object";

            if (header.e_ident[EI_CLASS] != __ehdr_start.e_ident[EI_CLASS] || header.e_ident[EI_DATA] != __ehdr_start.e_ident[EI_DATA] || header.e_machine != __ehdr_start.e_machine)
                return "The library image is for another kind of machine";

            if (header.e_type != ET_DYN)
                return "The library image is not a shared object";

            if (header.e_phentsize != sizeof (ElfW (Phdr)) || header.e_phnum == 0 || ! fitsIn (header.e_phoff, static_cast<uint64_t> (header.e_phnum) * sizeof (ElfW (Phdr)), size))
                return "The library image's program headers are damaged";

            for (int i = 0; i < header.e_phnum; ++i)
            {
                ElfW (Phdr) segment;
                std::memcpy (&segment, static_cast<const char*> (data) + header.e_phoff + static_cast<size_t> (i) * sizeof (segment), sizeof (segment));

                if (! fitsIn (segment.p_offset, segment.p_filesz, size) || (segment.p_type == PT_LOAD && segment.p_filesz > segment.p_memsz))
                    return "The library image is truncated or damaged";
            }

            return {};
        }

        link_map* linkMapOf (void* handle)
        {
            link_map* map = nullptr;

            if (::dlinfo (handle, RTLD_DI_LINKMAP, &map) != 0)
                return nullptr;

            return map;
        }
    } // namespace

    InMemoryLibrary::~InMemoryLibrary()
    {
        unload();
    }

    bool InMemoryLibrary::load (const void* imageData, size_t imageSize)
    {
        if (handle != nullptr)
        {
            lastError = "A library is already loaded";
            return false;
        }

        lastError.clear();

        if (imageData == nullptr || imageSize == 0)
        {
            lastError = "The library image is empty";
            return false;
        }

        if (auto problem = checkImage (imageData, imageSize); ! problem.empty())
        {
            lastError = std::move (problem);
            return false;
        }

        imageFile = ::memfd_create ("plenk-library", MFD_CLOEXEC | MFD_ALLOW_SEALING);

        if (imageFile < 0)
        {
            lastError = std::string ("Cannot make an in-memory file: ") + std::strerror (errno);
            return false;
        }

        // Sealed once written: the mapped image can be neither changed nor cut short.
        if (! writeAll (imageFile, imageData, imageSize) || ::fcntl (imageFile, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        {
            lastError = std::string ("Cannot write the library image: ") + std::strerror (errno);
            unload();
            return false;
        }

        // The loader knows libraries by the path they were opened from, so the file
        // stays open (and its descriptor number taken) for as long as the library is
        // loaded: another image opened through a reused number would otherwise be taken
        // for this one.
        const auto path = "/proc/self/fd/" + std::to_string (imageFile);
        ::dlerror();
        handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            const char* message = ::dlerror();
            lastError = message != nullptr ? message : "The library cannot be loaded";
            unload();
            return false;
        }

        return true;
    }

    void* InMemoryLibrary::getFunction (std::string_view name) const
    {
        if (handle == nullptr || name.empty())
            return nullptr;

        const std::string symbolName (name);
        auto* address = ::dlsym (handle, symbolName.c_str());

        if (address == nullptr)
            return nullptr;

        // dlsym also searches the libraries this one depends on.
        Dl_info info {};
        link_map* owner = nullptr;

        if (::dladdr1 (address, &info, reinterpret_cast<void**> (&owner), RTLD_DL_LINKMAP) == 0 || owner == nullptr || owner != linkMapOf (handle))
            return nullptr;

        return address;
    }

    void InMemoryLibrary::unload()
    {
        if (handle != nullptr)
        {
            ::dlclose (handle);
            handle = nullptr;
        }

        if (imageFile >= 0)
        {
            ::close (imageFile);
            imageFile = -1;
        }
    }
} // namespace plenk
