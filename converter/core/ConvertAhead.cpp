// Converting ahead. While the scan works on one block, the reading thread
// converts the latter part of a block read ahead: from a '<' on, as the scan
// would if it came to that '<' in the state assumed there (nothing open,
// ScanState::AtRest), up to the last place before the block's end where again
// nothing is open (but the output's lines), noting the state it reached. The
// scan, when it does come to that '<' in the state assumed, writes the bytes
// converted ahead and goes on from that place in that state; otherwise it
// ignores them. The two threads share the scan's work on long files, and the
// output is the same byte for byte: the scan from such a place depends on
// nothing but its state and the bytes from there on.
#include "converter/core/ConvertEngine.h"

namespace {

// The files of the engine that converts ahead, which it never reads or
// writes: its input is given, its output goes to a block's room.
class NoFile final : public platform::InputFile, public platform::OutputFile {
 public:
  bool Read(char*, std::size_t, std::size_t& count) override {
    count = 0;
    return false;
  }
  bool Write(const char*, std::size_t, std::size_t& count) override {
    count = 0;
    return false;
  }
  bool Close() override { return true; }
  platform::FileId Id() const override { return {}; }
};
NoFile noFile;

}  // namespace

TConvertEngine::TConvertEngine(const Tables& tables, AheadOnly)
    : tables_(tables),
      dst_(noFile),
      // A view of the static file, owned by no one.
      reader_(std::shared_ptr<platform::InputFile>(std::shared_ptr<void>(), &noFile), 0),
      aheadOnly_(true) {}

void TConvertEngine::Prepare(const char* data, std::size_t count, BlockRoom& room, bool ahead) {
  room.map.Mark(data, count);
  room.ahead.from = -1;
  if (ahead && ahead_ != nullptr) ahead_->ConvertAhead(data, static_cast<int>(count), room);
}

// Converting ahead begins at the first opening tag (a letter follows the
// '<') from the middle of the block: a closing tag, or a '<' in a script, is
// more often met inside an element whose content the scan skips. A split
// that followed the pace of the two threads was measured no faster than the
// fixed half (52.1 ms against 51.7-59.8 ms on 100 MB).
//
// With WHITESPACE the output's lines are never at rest: converting ahead
// assumes the state they are in after a word, and begins at a tag right
// after a letter or a digit, where the scan is in that state unless the
// letter was not text (in a tag, say) or [PRE] is open; TakeAhead checks.
void TConvertEngine::ConvertAhead(const char* in, int count, BlockRoom& room) {
  const std::uint64_t* stops = room.map.stops;
  auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  auto word = [&](char c) { return letter(c) || (c >= '0' && c <= '9'); };
  const bool lines = rules_.whitespace;
  int from = NextMarked(stops, count / 2, count);
  auto opens = [&](int at) {
    if (in[at] != '<') return false;
    if (!lines) return letter(in[at + 1]);
    return word(in[at - 1]) && (letter(in[at + 1]) || (in[at + 1] == '/' && at + 2 < count && letter(in[at + 2])));
  };
  while (from < count - 1 && !opens(from)) from = NextMarked(stops, from + 1, count);
  if (from >= count - 1) return;
  ScanState assumed;
  if (lines) {
    LineState& after = assumed.lines;
    after.on = after.started = after.content = true;
  }
  InBuf = in;
  InCount = count;
  InPos = from;
  map_ = &room.map;
  OutBuf = room.text.get();
  OutCount = 0;
  full_ = false;
  state_ = assumed;
  settledIn_ = from;
  settledOut_ = 0;
  settledState_ = assumed;
  try {
    MarkupLoop();
  } catch (...) {
    return;  // out of memory, say: the scan does the block itself
  }
  if (settledIn_ == from) return;
  room.ahead = AheadPart{from, settledIn_, settledOut_, assumed, settledState_};
}

void TConvertEngine::TakeAhead() {
  const BlockRoom& room = reader_.RoomOfCurrent();
  aheadFrom_ = -1;
  if (!(state_ == room.ahead.assumed)) return;
  state_ = room.ahead.ended;
  WriteRun(room.text.get(), static_cast<std::size_t>(room.ahead.out));
  convertedAhead_ += static_cast<std::size_t>(room.ahead.to - room.ahead.from);
  InPos = room.ahead.to;
}
