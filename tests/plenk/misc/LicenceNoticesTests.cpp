#include <plenk/misc/plenk_LicenceNotices.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    // Components add their notices from static initialisers, in no particular order:
    // the same notice from 40 of them, and others out of order and with whitespace.
    struct RepeatedNotice
    {
        RepeatedNotice() { plenk::addLicenceNotice ("Repeated component notice"); }
    };

    const RepeatedNotice repeatedNotices[40];

    const bool otherNoticesAdded = []
    {
        plenk::addLicenceNotice ("zz component\n\nlast by bytes");
        plenk::addLicenceNotice ("\n\n\r\nAa component   \t\n");
        plenk::addLicenceNotice ("Aa component");
        plenk::addLicenceNotice ("aa component");
        return true;
    }();

    size_t countOf (const std::string& notice)
    {
        const auto& list = plenk::getLicenceNoticeList();
        return static_cast<size_t> (std::count (list.begin(), list.end(), notice));
    }
} // namespace

TEST (LicenceNoticeTests, NoticesAddedAtStartUpAreTrimmedSortedAndKeptOnce)
{
    ASSERT_TRUE (otherNoticesAdded);
    const auto& list = plenk::getLicenceNoticeList();

    EXPECT_EQ (countOf ("Repeated component notice"), 1u);
    EXPECT_EQ (countOf ("Aa component"), 1u);
    EXPECT_EQ (countOf ("aa component"), 1u);
    EXPECT_EQ (countOf ("zz component\n\nlast by bytes"), 1u);
    EXPECT_TRUE (std::is_sorted (list.begin(), list.end()));
    EXPECT_TRUE (std::adjacent_find (list.begin(), list.end()) == list.end());

    // Byte order: upper case before lower case.
    const auto upper = std::find (list.begin(), list.end(), "Aa component");
    const auto lower = std::find (list.begin(), list.end(), "aa component");
    EXPECT_LT (upper, lower);

    for (const auto& notice : list)
    {
        ASSERT_FALSE (notice.empty());
        EXPECT_FALSE (notice.front() == ' ' || (notice.front() >= 9 && notice.front() <= 13)) << notice;
        EXPECT_FALSE (notice.back() == ' ' || (notice.back() >= 9 && notice.back() <= 13)) << notice;
    }
}

TEST (LicenceNoticeTests, TheListHoldsTheLibrarysOwnNotice)
{
    const auto& list = plenk::getLicenceNoticeList();
    const auto own = std::find_if (list.begin(), list.end(), [] (const std::string& notice)
                                   { return notice.find ("plenk") != std::string::npos && notice.find ("GNU General Public License") != std::string::npos; });

    ASSERT_NE (own, list.end());
    EXPECT_EQ (own->substr (0, 10), "==========");

    // Adding it again changes nothing.
    const auto size = list.size();
    plenk::addLicenceNotice ("\n" + *own + "\n");
    EXPECT_EQ (list.size(), size);
}
