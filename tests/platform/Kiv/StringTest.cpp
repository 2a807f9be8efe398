/*
 * Checks that a string shares its storage between copies, compares by bytes and hashes to fixed
 * numbers. Storage is observed through the tracker's count of live blocks, taken relative to the
 * start of the test.
 */
#include <Kiv/String.h>
#include <gmock/gmock.h>

namespace {

using namespace Kiv;
using namespace std::string_view_literals;

TEST(Strings, CopiesShareOneBlockAndTheEmptyStringHasNone) {
  auto const live = [before = String::kivAllocTrackTypeInfo_.live()] {
    return String::kivAllocTrackTypeInfo_.live() - before;
  };
  String text = "";
  EXPECT_EQ(live(), 0u);
  EXPECT_EQ(text.begin(), text.end());
  EXPECT_STREQ(text.charPtr(), "");

  text = "uplink";
  Name name = text;
  // The name still holds the block, so dropping the first owner must not free it.
  text = {};
  EXPECT_EQ(live(), 1u);
  EXPECT_STREQ(name.charPtr(), "uplink");

  // The view points into the block that the assignment releases, so the new text must be built
  // before the old block goes.
  name = name.view().substr(2);
  EXPECT_EQ(name, "link");
  name = {};
  EXPECT_EQ(live(), 0u);
}

TEST(Strings, CompareAsUnsignedBytesAndLookPastANul) {
  // The literals with a NUL need the sv suffix, or they would end at it. The last entry begins
  // with 0xc3, which as a signed char would be negative and sort before "a".
  std::vector<String> const ascending = {"", "a", "a\0"sv, "a\0b"sv, "ab", "b", "\xc3\xa9"};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      // Built from the bytes, so that equality is not only tried on two copies of one string.
      String const other = ascending[j].view();
      EXPECT_EQ(ascending[i] <=> other, i <=> j) << i << ' ' << j;
      EXPECT_EQ(ascending[i] == other, i == j) << i << ' ' << j;
    }
  }
}

// Both ends of a connection walk a hashed collection in this order, so the numbers must never change.
TEST(Strings, HashIsPaulHsiehsForEveryLengthOfTail) {
  // The hash takes four bytes at a time, so lengths 1 to 4 leave each possible tail. The entries
  // with 0xff pin the sign of the last byte: for "\xff" the length 1 plus the byte taken as -1
  // gives 0.
  std::pair<char const*, U32> const cases[] = {{"", 0},
                                               {"a", 0x115ea782},
                                               {"ab", 0x516b8b44},
                                               {"abc", 0xd2be198a},
                                               {"abcd", 0xdad8b8db},
                                               {"spines", 0xfa18e364},
                                               {"\xff", 0},
                                               {"ab\xff", 0xc25f0954}};
  for (auto const& [text, hash] : cases) EXPECT_EQ(String(text).hash(), hash) << text;
}

}  // namespace
