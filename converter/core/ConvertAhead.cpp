// Converting ahead. While the scan works on one block, the reading thread
// converts the latter part of a block read ahead: from a '<' on, as the scan
// would if it came to that '<' in the state assumed there (nothing open,
// ScanState::AtRest), up to the last place before the block's end where again
// nothing is open (but the output's lines), noting the state it reached. The
// scan, when it does come to that '<' in the state assumed, writes the bytes
// converted ahead and goes on from that place in that state (or, with
// NUMBERS, in a state with unordered lists open that none of its bytes
// depend on: ListsAfter); otherwise it ignores them. The two threads share the scan's work on long files, and the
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
  listsBefore_ = settledLists_ = ListsBefore{};
  try {
    MarkupLoop();
  } catch (...) {
    return;  // out of memory, say: the scan does the block itself
  }
  if (settledIn_ == from) return;
  room.ahead = AheadPart{from, settledIn_, settledOut_, assumed, settledState_, settledLists_};
}

namespace {

// NUMBERS: the lists open after a part converted ahead, from those open
// before it (`before`), which it did not know, and those of its own open at
// its end (`own`); false when its bytes may depend on the lists before it.
// They do not when those are all unordered (an item in them, and one outside
// any list, writes the bullet), no closing tag of the part reached past its
// own lists into one of them that was still open (those that closed one when
// none of its own was open did what they would have done), and the part's
// lists stayed within the depth told apart on top of them. On a 100 MB page
// with every rule, 39.8% of the source is taken from converting ahead
// against 30.7% when only a scan with no list open takes the part:
// 0.066-0.067 s against 0.078-0.079 s (ConvertFile, bench/posix/engine_bench,
// 2027-01-02).
bool ListsAfter(const ListState& before, const ListsBefore& part, const ListState& own, ListState& after) {
  if (before.ordered != 0 || before.depth > part.reachedAfter || before.depth + part.deepest > ListState::kDepth)
    return false;
  after = before;  // unordered lists: no number, no style
  after.depth -= std::min(part.closed, before.depth);
  for (std::size_t i = 0; i < own.depth; ++i) {
    const std::size_t at = after.depth + i;
    after.ordered = static_cast<std::uint8_t>(after.ordered | (((own.ordered >> i) & 1u) << at));
    after.next[at] = own.next[i];
    after.style[at] = own.style[i];
  }
  after.depth += own.depth;
  return true;
}

}  // namespace

void TConvertEngine::TakeAhead() {
  const BlockRoom& room = reader_.RoomOfCurrent();
  aheadFrom_ = -1;
  ScanState ended = room.ahead.ended;
  if (!(state_ == room.ahead.assumed)) {
    ScanState others = state_;
    others.lists = room.ahead.assumed.lists;
    if (!(others == room.ahead.assumed) || !ListsAfter(state_.lists, room.ahead.lists, room.ahead.ended.lists, ended.lists))
      return;
  }
  state_ = ended;
  WriteRun(room.text.get(), static_cast<std::size_t>(room.ahead.out));
  convertedAhead_ += static_cast<std::size_t>(room.ahead.to - room.ahead.from);
  InPos = room.ahead.to;
}
