// The box layer apart from any toolkit: the texts of the boxes, the message of
// an error of any kind, and where a box goes (observer, toolkit, standard error).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/BoxText.h"

namespace {

using platform::BoxRecord;

// Turns whatever `raise` throws into its message. HandledErrorMessage takes no argument, so it has
// to be called inside the handler, while the caught exception is still the current one. The
// lambdas passed here capture nothing, which lets them convert to the plain function pointer.
std::string MessageOf(void (*raise)()) {
  try {
    raise();
  } catch (...) {
    return platform::HandledErrorMessage();
  }
  // Reached when `raise` returns normally; the marker matches no expected message, so a case that
  // throws nothing fails its comparison.
  return "(nothing raised)";
}

TEST(BoxText, TheMessageOfAnErrorOfAnyKind) {
  EXPECT_EQ(MessageOf([] { throw std::runtime_error("Invalid format of INI file"); }), "Invalid format of INI file");
  EXPECT_EQ(MessageOf([] { throw 42; }), "Unknown error");
  // A thrown literal arrives as a `const char*`, which is no std::exception, so its own words are
  // not used as the message.
  EXPECT_EQ(MessageOf([] { throw "text"; }), "Unknown error");
  // Shown by the framework's error display, it gets its full stop.
  EXPECT_EQ(platform::ErrorBoxRecord(platform::kUnknownErrorMessage, "T").text, "Unknown error.");
}

// One built record beside what it should hold. The builders run while the table is initialised, so
// the loop only compares.
struct RecordCase {
  const char* name;
  BoxRecord record;
  BoxRecord::Kind kind;
  const char* caption;
  const char* text;
};

TEST(BoxText, RecordsCarryTheTextAsShown) {
  const RecordCase cases[] = {
      {"message as given", platform::MessageBoxRecord("Not specified source file!", "Orvello converter"),
       BoxRecord::Message, "Orvello converter", "Not specified source file!"},
      {"error gets a full stop", platform::ErrorBoxRecord("Invalid format of INI file", "Orvello converter"),
       BoxRecord::Error, "Orvello converter", "Invalid format of INI file."},
      {"error ending in '!' keeps it", platform::ErrorBoxRecord(".INI file does not exists!", "C"), BoxRecord::Error,
       "C", ".INI file does not exists!"},
      {"empty error stays empty", platform::ErrorBoxRecord("", "C"), BoxRecord::Error, "C", ""},
      {"last-resort report", platform::ApplicationErrorBoxRecord("Exception X.\nBad."), BoxRecord::ApplicationError,
       "Application Error", "Exception X.\nBad."},
  };
  for (const RecordCase& c : cases) {
    EXPECT_EQ(c.record.kind, c.kind) << c.name;
    EXPECT_EQ(c.record.caption, c.caption) << c.name;
    EXPECT_EQ(c.record.text, c.text) << c.name;
  }
}

// The toolkit callback adds to `shown` whenever it is called, so the counter tells which way each
// of the two boxes went.
TEST(BoxText, AnObserverSeesTheBoxInsteadOfTheToolkit) {
  std::vector<BoxRecord> seen;
  int shown = 0;
  platform::SetBoxObserver([&](const BoxRecord& box) { seen.push_back(box); });
  platform::ShowBox(platform::MessageBoxRecord("hello", "T"), [&](const BoxRecord&) { return ++shown > 0; });
  // An empty function removes the observer. This must happen before `seen` goes out of scope,
  // since the observer holds a reference to it and would otherwise outlive it.
  platform::SetBoxObserver({});
  // Stops the test here when no box was recorded, because the next line reads `seen[0]`.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "hello");
  EXPECT_EQ(shown, 0);
  // Without an observer the toolkit shows it.
  platform::ShowBox(platform::MessageBoxRecord("hello", "T"), [&](const BoxRecord&) { return ++shown > 0; });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(seen.size(), 1u);
}

// A line feed is added only when the text does not end in one, so an empty text becomes a bare
// "\n". With the flag true a lone carriage return inside the text becomes "\r\n", while the added
// ending stays a single "\n".
TEST(BoxText, StandardErrorReportEndsTheTextWithALineFeed) {
  EXPECT_EQ(platform::StandardErrorReport("a", false), "a\n");
  EXPECT_EQ(platform::StandardErrorReport("a\n", false), "a\n");
  EXPECT_EQ(platform::StandardErrorReport("a\rb", false), "a\rb\n");
  EXPECT_EQ(platform::StandardErrorReport("a\rb", true), "a\r\nb\n");
  EXPECT_EQ(platform::StandardErrorReport("", false), "\n");
}

}  // namespace
