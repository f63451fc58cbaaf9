// The filling of the jobs' {key} texts, and how the damage texts write a count before its noun.
#include "engine/JobHost.h"

#include <gtest/gtest.h>

namespace mv::engine {
namespace {

// Each mark is replaced by its value once, in one pass: a value is never read again for a mark,
// so a file name that holds one ("a{folder}.txt") comes out as it is.
TEST(JobTexts, FillTextPutsEachValueInAsItIs)
{
    const struct
    {
        const char* Text;
        std::string Name;
        std::string Folder;
        const char* Filled;
    } cases[] = {
        {"restored as {name} in {folder}", "a.txt", "/home/u", "restored as a.txt in /home/u"},
        {"restored as {name} in {folder}", "a{folder}.txt", "/home/u",
         "restored as a{folder}.txt in /home/u"},
        {"restored as {name} in {folder}", "a.txt", "/tmp/{name}",
         "restored as a.txt in /tmp/{name}"},
        {"{name}{name} {folder}", "x", "", "xx "},
        {"{other} {name}", "x", "y", "{other} x"},
        {"{ {name} }", "x", "y", "{ x }"},
        {"open {name", "x", "y", "open {name"},
        {"{}", "x", "y", "{}"},
        {"", "x", "y", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FillText(c.Text, {{"name", c.Name}, {"folder", c.Folder}}), c.Filled);
    }
}

// A count is large, for the link before its noun, where its last two digits are 00 (from 100 on)
// or 20 to 99: "20 de octeti", "101 octeti", "120 de octeti".
TEST(JobTexts, ACountBeforeItsNounTakesTheLinkWhereItIsLarge)
{
    const struct
    {
        int64_t N;
        bool Large;
    } cases[] = {{0, false},      {1, false},  {2, false},   {19, false},   {20, true},
                 {21, true},      {99, true},  {100, true},  {101, false},  {119, false},
                 {120, true},     {200, true}, {1000, true}, {1019, false}, {100000, true},
                 {100001, false}, {-25, false}};
    TDamageTexts linked;
    linked.LargeCountLink = " de";
    linked.OneByte = "{n} octet";
    linked.Bytes = "{n} octeti";
    const TDamageTexts english;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.N);
        const std::string n = std::to_string(c.N);
        EXPECT_EQ(IsLargeCount(c.N), c.Large);
        EXPECT_EQ(CountText(linked, c.N), c.Large ? n + " de" : n);
        EXPECT_EQ(CountText(english, c.N), n);
        EXPECT_EQ(CountWith(linked, c.N, linked.OneByte, linked.Bytes),
                  c.N == 1 ? "1 octet" : n + (c.Large ? " de" : "") + " octeti");
        EXPECT_EQ(CountWith(english, c.N, english.OneByte, english.Bytes),
                  n + (c.N == 1 ? " byte" : " bytes"));
    }
}

} // namespace
} // namespace mv::engine
