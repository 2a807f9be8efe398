/*
 * Pins down the bytes of each basic item of the log, so that both ends of a connection agree
 * whatever machine they run on. `expectBytes` checks encoding, decoding and each truncation of an
 * item. The other tests cover readings of another type and input that no writer would produce.
 */
#include <gmock/gmock.h>
#include <support/Values.h>

#include <limits>

namespace {

using namespace Kiv;
using namespace Support;
using namespace std::string_view_literals;

template <class T>
void expectBytes(T const& item, std::string_view bytes) {
  EXPECT_EQ(encoded(item), bytes);
  EXPECT_EQ(decoded<T>(bytes), item);
  // Cuts the item at each length from zero to one byte short. None may decode to a partial value.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_THROW(decoded<T>(bytes.substr(0, length)), AttrLogRecordException) << length;
  }
}

TEST(LogItems, HaveTheSameBytesOnEveryMachineAndNeedThemAll) {
  expectBytes(true, "\1");
  expectBytes<U8>(0xfe, "\xfe");
  expectBytes<U32>(0x01020304, "\1\2\3\4");
  // Two's complement with the highest byte first.
  expectBytes<S32>(-2, "\xff\xff\xff\xfe");
  expectBytes<U64>(0x0102030405060708, "\1\2\3\4\5\6\7\10");
  // The `sv` suffix matters: without it the literal would end at its first zero byte.
  expectBytes<float>(-1.5f, "\xbf\xc0\0\0"sv);
  expectBytes<double>(0.1, "\x3f\xb9\x99\x99\x99\x99\x99\x9a");
  expectBytes<String>("", "\0\0\0\0"sv);
  // A count of 3 comes first, so the zero byte inside the text is data and not an end.
  expectBytes<String>("a\0b"sv, "\0\0\0\3a\0b"sv);
}

TEST(LogItems, AnIntReadsAsUnsignedAndADoubleAsSeconds) {
  double const never = std::numeric_limits<double>::infinity();
  std::string bytes = encoded(-1, never, 0.25);
  NboAttrLog::In in(bytes);
  EXPECT_EQ(in.nextU32(), 0xffffffff);
  EXPECT_EQ(in.nextSeconds(), never);
  EXPECT_EQ(in.nextSeconds(), 0.25);
}

TEST(LogItems, AHostileItemYieldsNeitherAnInvalidBoolNorAnAllocation) {
  // Any nonzero byte reads as true, and the result must be a proper bool that encodes as 1 again.
  EXPECT_EQ(encoded(decoded<bool>("\x80")), "\1");

  std::size_t const before = String::kivAllocTrackTypeInfo_.allocations();
  // The item claims 4294967295 bytes and has three. The count must be checked against what is left
  // before memory is requested, which the unchanged number of allocations shows.
  EXPECT_THROW(decoded<String>("\xff\xff\xff\xff..."), AttrLogRecordException);
  EXPECT_EQ(String::kivAllocTrackTypeInfo_.allocations(), before);
}

}  // namespace
