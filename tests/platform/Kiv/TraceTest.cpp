/*
 * Checks how a traced message is escaped, by sending the trace output to a string stream and
 * cutting the fixed frame off each line. The stream and the level are global, so the fixture sets
 * them before each test and resets them afterwards.
 */
#include <Kiv/Trace.h>
#include <gmock/gmock.h>

namespace {

using namespace std::string_literals;

struct Trace : testing::Test {
  Trace() {
    Kiv::Tracing::streamIs(&output);
    Kiv::Tracing::levelIs("Test", 1, true);
  }
  // This body runs before the stream member is destroyed, so tracing never keeps a pointer to a
  // dead stream.
  ~Trace() override {
    Kiv::Tracing::streamIs(nullptr);
    Kiv::Tracing::levelIs("Test", 1, false);
  }

  /// What the line that traces `message` says of it.
  std::string traced(std::string const& message) {
    output.str("");
    Kiv::TraceHandle("Test").trace(1, {"File", 7, "function"}, '<', message, '>');
    std::string const line = output.str(), frame = "Test 1 File:7 function: <";
    EXPECT_TRUE(line.starts_with(frame) && line.ends_with(">\n")) << line;
    // The 2 stands for the closing ">" and the newline.
    return line.substr(frame.size(), line.size() - frame.size() - 2);
  }

  std::ostringstream output;
};

TEST_F(Trace, ControlCharactersAreEscapedAndAllElseIsWrittenAsItIs) {
  // Backslashes are not escaped, so a newline and a message that already spells \x0a give the same
  // line. The line breaks U+0085, U+2028 and U+2029 are escaped byte by byte, while a sequence cut
  // short passes through.
  struct {
    std::string message, line;
  } const cases[] = {
      {"plain: 'a' \"b\" 10.0.0.0/8 \\ \\n \\x0a \\\\", "plain: 'a' \"b\" 10.0.0.0/8 \\ \\n \\x0a \\\\"},
      {"caf\xc3\xa9 \xe2\x82\xac \xc2\xa0 \xe2\x80\xaa", "caf\xc3\xa9 \xe2\x82\xac \xc2\xa0 \xe2\x80\xaa"},
      {"gone\nBgp 8 BgpCopy:63 handleEntity: adding listenRange: forged",
       "gone\\x0aBgp 8 BgpCopy:63 handleEntity: adding listenRange: forged"},
      {"a\r\tb\x1b[2J\x7f"s + '\0', "a\\x0d\\x09b\\x1b[2J\\x7f\\x00"},
      {"next\xc2\x85line\xe2\x80\xa8para\xe2\x80\xa9", "next\\xc2\\x85line\\xe2\\x80\\xa8para\\xe2\\x80\\xa9"},
      {"\xc2\xe2\x80", "\xc2\xe2\x80"},
  };
  for (auto const& [message, line] : cases) EXPECT_EQ(traced(message), line);
}

}  // namespace
