#pragma once

// The process-wide list of licence notices of the open-source components in the
// program, for the about screen's licence window.
//
// Components add their notices from static initialisers, before the entry function
// runs; the list then stays unchanged. Making the list is thread-safe, adding to it is
// not: add notices during static initialisation or from one thread only.

#include <string>
#include <string_view>
#include <vector>

namespace plenk
{
    /** The notices: trimmed, in byte order, each once. Made on the first call, with
        this library's own notice in it.
    */
    const std::vector<std::string>& getLicenceNoticeList();

    /** Adds a notice, trimmed; a notice that is already in the list is kept once. */
    void addLicenceNotice (std::string_view text);
} // namespace plenk
