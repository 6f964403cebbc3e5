#include "plenk_LicenceNotices.h"

#include "../text/plenk_StringUtilities.h"

#include <algorithm>

namespace plenk
{
    namespace
    {
        constexpr const char* libraryNotice = R"(
==============================================================================
plenk utility library

Copyright (c) 2026 The Zephlan developers

This program is free software: you can redistribute it and/or modify it under
the terms of the GNU General Public License as published by the Free Software
Foundation, either version 3 of the License, or (at your option) any later
version.

This program is distributed in the hope that it will be useful, but WITHOUT ANY
WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A
PARTICULAR PURPOSE. See the GNU General Public License for more details.
)";

        void insertNotice (std::vector<std::string>& list, std::string_view text)
        {
            list.push_back (trim (text));
            std::sort (list.begin(), list.end());
            list.erase (std::unique (list.begin(), list.end()), list.end());
        }

        std::vector<std::string>& getList()
        {
            static std::vector<std::string> list = []
            {
                std::vector<std::string> l;
                insertNotice (l, libraryNotice);
                return l;
            }();

            return list;
        }
    } // namespace

    const std::vector<std::string>& getLicenceNoticeList()
    {
        return getList();
    }

    void addLicenceNotice (std::string_view text)
    {
        insertNotice (getList(), text);
    }
} // namespace plenk
