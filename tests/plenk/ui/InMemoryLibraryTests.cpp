#include <plenk/ui/plenk_InMemoryLibrary.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
    std::vector<char> readImage (const char* path)
    {
        std::ifstream file (path, std::ios::binary);
        return { std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>() };
    }

    template <typename Function>
    Function* functionOf (const plenk::InMemoryLibrary& library, const char* name)
    {
        return reinterpret_cast<Function*> (library.getFunction (name));
    }

    class InMemoryLibraryTests : public ::testing::Test
    {
    protected:
        const std::vector<char> imageOne = readImage (PLENK_LIBRARY_FIXTURE_1);
        const std::vector<char> imageTwo = readImage (PLENK_LIBRARY_FIXTURE_2);

        void SetUp() override
        {
            ASSERT_FALSE (imageOne.empty());
            ASSERT_FALSE (imageTwo.empty());
        }
    };
} // namespace

TEST_F (InMemoryLibraryTests, LoadsAnImageAndFindsItsExports)
{
    plenk::InMemoryLibrary library;
    ASSERT_TRUE (library.load (imageOne.data(), imageOne.size())) << library.getLastError();
    EXPECT_TRUE (library.isLoaded());

    auto* id = functionOf<int()> (library, "plenkFixtureID");
    auto* nextCount = functionOf<int()> (library, "plenkFixtureNextCount");
    auto* hypotenuse = functionOf<double (double, double)> (library, "plenkFixtureHypotenuse");
    ASSERT_NE (id, nullptr);
    ASSERT_NE (nextCount, nullptr);
    ASSERT_NE (hypotenuse, nullptr);

    EXPECT_EQ (id(), 1);
    EXPECT_EQ (nextCount(), 101) << "the library's initialisers ran";
    EXPECT_DOUBLE_EQ (hypotenuse (3.0, 4.0), 5.0) << "its dependencies are resolved";

    // Names it does not export, including those of the libraries it depends on.
    EXPECT_EQ (library.getFunction ("noSuchFunction"), nullptr);
    EXPECT_EQ (library.getFunction (""), nullptr);
    EXPECT_EQ (library.getFunction ("hypot"), nullptr);
    EXPECT_EQ (library.getFunction ("malloc"), nullptr);

    // One object holds one library.
    EXPECT_FALSE (library.load (imageTwo.data(), imageTwo.size()));
    EXPECT_EQ (id(), 1);
}

TEST_F (InMemoryLibraryTests, ImagesLoadedSideBySideKeepTheirOwnCodeAndState)
{
    // Loaded and unloaded in turn, so that the system hands out the same file numbers again.
    for (int round = 0; round < 3; ++round)
    {
        plenk::InMemoryLibrary one, two, oneAgain;
        ASSERT_TRUE (one.load (imageOne.data(), imageOne.size())) << one.getLastError();
        ASSERT_TRUE (two.load (imageTwo.data(), imageTwo.size())) << two.getLastError();
        ASSERT_TRUE (oneAgain.load (imageOne.data(), imageOne.size())) << oneAgain.getLastError();

        EXPECT_EQ (functionOf<int()> (one, "plenkFixtureID")(), 1);
        EXPECT_EQ (functionOf<int()> (two, "plenkFixtureID")(), 2);
        EXPECT_EQ (functionOf<int()> (oneAgain, "plenkFixtureID")(), 1);

        EXPECT_EQ (functionOf<int()> (one, "plenkFixtureNextCount")(), 101);
        EXPECT_EQ (functionOf<int()> (one, "plenkFixtureNextCount")(), 102);
        EXPECT_EQ (functionOf<int()> (oneAgain, "plenkFixtureNextCount")(), 101) << "a second copy has its own state";
    }
}

TEST_F (InMemoryLibraryTests, DestructionUnloadsTheLibrary)
{
    int unloadedID = 0;

    {
        plenk::InMemoryLibrary library;
        ASSERT_TRUE (library.load (imageTwo.data(), imageTwo.size())) << library.getLastError();
        functionOf<void (int*)> (library, "plenkFixtureSetUnloadFlag") (&unloadedID);
        EXPECT_EQ (unloadedID, 0);
    }

    EXPECT_EQ (unloadedID, 2);
}

TEST_F (InMemoryLibraryTests, RefusesImagesThatCannotBeLoaded)
{
    const auto unresolved = readImage (PLENK_LIBRARY_FIXTURE_UNRESOLVED);
    ASSERT_FALSE (unresolved.empty());

    auto truncated = imageOne;
    truncated.resize (truncated.size() / 3);

    const std::vector<char> notAnImage (4096, 'x');

    auto otherMachine = imageOne;
    otherMachine[18] = static_cast<char> (otherMachine[18] + 1); // e_machine

    auto headersOnly = imageOne;
    headersOnly.resize (1024);

    struct Case
    {
        const char* what;
        const void* data;
        size_t size;
    };

    const Case cases[] = {
        { "no bytes", nullptr, 0 },
        { "empty", imageOne.data(), 0 },
        { "not a library", notAnImage.data(), notAnImage.size() },
        { "truncated", truncated.data(), truncated.size() },
        { "headers only", headersOnly.data(), headersOnly.size() },
        { "for another machine", otherMachine.data(), otherMachine.size() },
        { "needs a library that cannot be found", unresolved.data(), unresolved.size() },
    };

    for (const auto& c : cases)
    {
        plenk::InMemoryLibrary library;
        EXPECT_FALSE (library.load (c.data, c.size)) << c.what;
        EXPECT_FALSE (library.isLoaded()) << c.what;
        EXPECT_FALSE (library.getLastError().empty()) << c.what;
        EXPECT_EQ (library.getFunction ("plenkFixtureID"), nullptr) << c.what;

        // A failed load leaves the object free for another.
        EXPECT_TRUE (library.load (imageOne.data(), imageOne.size())) << c.what;
    }
}
