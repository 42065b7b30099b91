// Converting ahead. While the scan works on one block, the reading thread
// converts the latter part of a block read ahead: from a '<' on, as the scan
// would if it came to that '<' with nothing open (ScanState::AtRest), up to
// the last place before the block's end where again nothing is open. The
// scan, when it does come to that '<' so, writes the bytes converted ahead
// and goes on from that place; otherwise it ignores them. The two threads
// share the scan's work on long files, and the output is the same byte for
// byte: the scan from such a place depends on nothing but the bytes from
// there on.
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
void TConvertEngine::ConvertAhead(const char* in, int count, BlockRoom& room) {
  const std::uint64_t* stops = room.map.stops;
  auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  int from = NextMarked(stops, count / 2, count);
  while (from < count - 1 && (in[from] != '<' || !letter(in[from + 1]))) from = NextMarked(stops, from + 1, count);
  if (from >= count - 1) return;
  InBuf = in;
  InCount = count;
  InPos = from;
  map_ = &room.map;
  OutBuf = room.text.get();
  OutCount = 0;
  full_ = false;
  state_ = ScanState{};
  settledIn_ = from;
  settledOut_ = 0;
  try {
    MarkupLoop();
  } catch (...) {
    return;  // out of memory, say: the scan does the block itself
  }
  if (settledIn_ == from) return;
  room.ahead = AheadPart{from, settledIn_, settledOut_};
}

void TConvertEngine::TakeAhead() {
  const BlockRoom& room = reader_.RoomOfCurrent();
  WriteRun(room.text.get(), static_cast<std::size_t>(room.ahead.out));
  convertedAhead_ += static_cast<std::size_t>(room.ahead.to - room.ahead.from);
  InPos = room.ahead.to;
  aheadFrom_ = -1;
}
