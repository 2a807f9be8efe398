/*
 * Tests the two halves of a record buffer: `Out`, which frames records and holds them until they
 * are sent, and `In`, which reads one record back. A record starts with `nextHeaderIs`, takes its
 * items and counts only after the commit token. The tests fix the exact layout, the size limit,
 * partial sending, the accounting of room and the refusal to read beyond a record.
 */
#include <gmock/gmock.h>
#include <support/Directories.h>

namespace {

using namespace Kiv;
using namespace Kiv::NboAttrLog;
using namespace Support;
using namespace std::string_literals;
using testing::ElementsAre;

void writeRecord(Out& out, AttributeId id, std::size_t bodyBytes) {
  out.nextHeaderIs({EntityId::of(2), id});
  // Fills the body with the id as a character, so that the contents show which record they belong
  // to.
  out.putBytes(std::string(bodyBytes, char(id))) << TransactToken::commit;
}

TEST(LogRecord, HasTheSameBytesOnEveryMachine) {
  auto const out = allocate<Out>();
  out->nextHeaderIs({EntityId::of(0x0506070801020304), -258, 1, 8, 151, 0});
  *out << TransactToken::begin << true << U8(2) << U16(0x0304) << S32(-2) << U64(0x0102030405060708) << 1.5f << -2.0
       << String("a\0b"s) << TransactToken::commit;

  // The length 0x39 is 57: 22 bytes of header and 35 of body, without the four bytes of the length
  // itself. The entity id goes out low half first, each half with its highest byte first, which is
  // why 0x0506070801020304 appears as 1 to 8.
  EXPECT_EQ(out->unsent(),
            "\0\0\0\x39"
            "\1\2\3\4\5\6\7\x08"
            "\xff\xff\xfe\xfe"
            "\1\0\0\0\x08\0\0\0\x97\0"
            "\1\2\3\4\xff\xff\xff\xfe"
            "\1\2\3\4\5\6\7\x08"
            "\x3f\xc0\0\0"
            "\xc0\0\0\0\0\0\0\0"
            "\0\0\0\3a\0b"s);

  std::string bytes(out->unsent().substr(frameLengthBytes));
  In in(bytes);
  EXPECT_EQ(in.nextHeader(), (MsgHeader{EntityId::of(0x0506070801020304), -258, 1, 8, 151, 0}));
  // The braces matter: they evaluate the reads from left to right, whereas the arguments of a
  // parenthesized call have no fixed order and could take the items from the wrong places.
  EXPECT_EQ((std::tuple{in.next<bool>(), in.next<U8>(), in.next<U16>(), in.next<S32>(), in.next<U64>(),
                        in.next<float>(), in.next<double>(), in.nextString().stdString()}),
            std::tuple(true, U8(2), U16(0x0304), -2, U64(0x0102030405060708), 1.5f, -2.0, "a\0b"s));
  EXPECT_EQ(in.remaining(), 0u);
}

TEST(LogRecord, CountsOnlyOnceCommitted) {
  auto const out = allocate<Out>();
  out->nextHeaderIs({EntityId::of(2), 300});
  *out << TransactToken::begin << String("never finished");
  EXPECT_EQ(out->unsent(), "");
  // An unfinished record takes no room either.
  EXPECT_EQ(out->writableBytes(), Out::capacity);

  // Starting a new record discards the unfinished one, of which no byte may show up in the output.
  writeRecord(*out, 'x', 2);
  EXPECT_THAT(unframed(out->unsent()), ElementsAre(Record{{EntityId::of(2), 'x'}, "xx"}));
}

TEST(LogRecord, FillsAFrameToTheLastByteAndNoFurther) {
  auto const out = allocate<Out>();
  std::size_t const most = maxFrameBytes - headerBytes;
  // The buffer has yet to grow for the first, and is large enough for the second.
  EXPECT_THROW(writeRecord(*out, 1, most + 1), AttrLogRecordException);
  writeRecord(*out, 2, most);
  EXPECT_EQ(raised<AttrLogRecordException>([&] { writeRecord(*out, 3, most + 1); }),
            "a record of attribute 3 exceeds 1048576 bytes");
  writeRecord(*out, 4, 1);
  // The two refused records leave nothing behind, and writing goes on normally after each.
  EXPECT_THAT(outline(unframed(out->unsent())), ElementsAre("2", "4"));
}

TEST(LogRecord, SurvivesBeingSentInPiecesWhileMoreAreWritten) {
  auto const out = allocate<Out>();
  std::string sent;
  std::vector<Record> expected;
  for (int i = 1; i <= 120; ++i) {
    writeRecord(*out, i, i * 7);
    expected.push_back({{EntityId::of(2), i}, std::string(i * 7, char(i))});
    // Two thirds usually end inside a record. The first one is 33 bytes long, so 22 are sent,
    // which stops within its header, and the remaining 11 must survive the next write.
    std::string_view const piece = out->unsent().substr(0, out->unsent().size() * 2 / 3);
    sent += piece;
    out->markSent(piece.size());
    ASSERT_EQ(out->writableBytes(), Out::capacity - out->unsent().size());
  }
  // The pieces and the rest must join into the same 120 records, with nothing lost or repeated.
  EXPECT_EQ(unframed(sent + std::string(out->unsent())), expected);
}

TEST(LogRecord, GoesOutWholeWhateverTheRoom) {
  auto const out = allocate<Out>();
  out->roomIs(Out::recordRoom);
  EXPECT_TRUE(out->hasSufficientBuffer());
  // The room is only consulted between records. One that has been started is taken whole, even at
  // four times the capacity.
  writeRecord(*out, 1, 4 * Out::capacity);
  EXPECT_EQ(unframed(out->unsent()).at(0).body.size(), 4 * Out::capacity);

  out->markSent(out->unsent().size());
  // Sending the bytes does not give the room back; only a new call of `roomIs` does.
  EXPECT_EQ(out->writableBytes(), 0u);
  out->roomIs(std::nullopt);
  EXPECT_EQ(out->writableBytes(), Out::capacity);
}

TEST(LogRecord, IsNeverReadPastItsEnd) {
  // Each case asks for more than its record holds. The counts near the top of the 32-bit range
  // would also pass a check that adds them to the position and wraps around.
  std::pair<std::string, std::function<void(In&)>> const cases[] = {
      {"", &In::nextbool},
      {"123", &In::nextU32},
      {"1234567", &In::nextEntityId},
      {encoded(4u) + "abc", &In::nextString},
      {encoded(0xffffffffu) + "abc", &In::nextString},
      {encoded(0u, true, 0xfffffffeu), &In::nextChunk},
      {"123", [](In& in) { in.positionIs(4); }},
  };
  for (auto const& [record, read] : cases) {
    // More bytes follow the record in the same buffer, so a read past its end would succeed
    // quietly, and only the missing exception would show it.
    std::string buffer = record + "the next record";
    In in({buffer.data(), record.size()});
    EXPECT_THROW(read(in), AttrLogRecordException) << testing::PrintToString(record);
  }
}

}  // namespace
