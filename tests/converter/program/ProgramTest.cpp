// The main routine's texts and roads, in process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/core/ENotValid.h"
#include "converter/core/INIFile.h"
#include "converter/core/entry.h"
#include "converter/program/faces.h"
#include "converter/program/program.h"
#include "platform/BoxText.h"
#include "platform/Display.h"
#include "platform/TextRules.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct PathCase {
  const char* program;
  const char* configuration;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stand beside the
// struct. Without it, a failing case would be shown as the raw bytes of two pointers.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.program; }

class EntryConfigurationPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(EntryConfigurationPath, ReplacesOnlyTheLastComponentsExtension) {
  EXPECT_EQ(ConfigurationPathFor(GetParam().program), GetParam().configuration);
}

// The extension starts at the last dot of the last component: "a.b.c" gives "a.b.INI", and the
// dots in "/opt/orv.d/" do not count. A name without a dot gets the extension added, a name ending
// in a dot is completed, and a backslash parts components just as a slash does.
INSTANTIATE_TEST_SUITE_P(
    Paths, EntryConfigurationPath,
    ::testing::Values(PathCase{"/opt/orvello/Orvello", "/opt/orvello/Orvello.INI"},
                      PathCase{"/opt/orvello/Orv.ello", "/opt/orvello/Orv.INI"},
                      PathCase{"/opt/orv.d/Orvello", "/opt/orv.d/Orvello.INI"},
                      PathCase{"/opt/a.b/c.d/Orvello", "/opt/a.b/c.d/Orvello.INI"},
                      PathCase{"/opt/x/a.b.c", "/opt/x/a.b.INI"},
                      PathCase{"/opt/x/name.", "/opt/x/name.INI"},
                      PathCase{"Orvello", "Orvello.INI"},
                      PathCase{"C:\\Tools\\Orvello.exe", "C:\\Tools\\Orvello.INI"},
                      PathCase{"C:\\v1.2\\Orvello", "C:\\v1.2\\Orvello.INI"}));

TEST(EntryHelpText, IsSixLinesSeparatedBySingleCarriageReturns) {
  const std::vector<std::string> lines = {"Help:",
                                          "just run Orvello.exe",
                                          "or run: ",
                                          "Orvello.exe <source html-file> <destination text file>",
                                          "for example: ",
                                          "Orvello.exe sourhtm.htm desttext.txt"};
  std::string expected = lines[0];
  // The separator goes before each later line, so the expected text has no CR at its end.
  for (std::size_t i = 1; i < lines.size(); ++i) expected += "\r" + lines[i];
  EXPECT_EQ(orvello::HelpText(), expected);
  EXPECT_EQ(orvello::HelpText().find('\n'), std::string::npos);
}

struct TitleCase {
  const char* program;
  const char* title;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.program; }

class EntryDefaultTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(EntryDefaultTitle, IsTheNameUpToItsFirstDotWithLaterLettersInLowerCase) {
  EXPECT_EQ(platform::DefaultTitle(GetParam().program), GetParam().title);
}

// The title stops at the first dot, unlike the configuration path, which keeps all but the last
// part: "orv.tar.gz" gives "orv". The first letter stays as it is, small or capital. Literals are
// split after a hex escape because a following C or B would be taken as another hex digit.
INSTANTIATE_TEST_SUITE_P(Names, EntryDefaultTitle,
                         ::testing::Values(TitleCase{"/usr/bin/Orvello", "Orvello"},
                                           TitleCase{"/opt/ORVELLO.EXE", "Orvello"},
                                           TitleCase{"/opt/my.dir/orv.tar.gz", "orv"},
                                           TitleCase{"Orvello", "Orvello"},
                                           TitleCase{"/opt/X-Ray2", "X-ray2"},
                                           // Letters beyond ASCII, as the host spells names (UTF-8).
                                           TitleCase{"/opt/\xC3\x89" "COLE.EXE", "\xC3\x89" "cole"},
                                           TitleCase{"/opt/\xD0\x9F\xD0\x9E\xD0\x96", "\xD0\x9F\xD0\xBE\xD0\xB6"},
                                           TitleCase{"/opt/A\xC3\x89", "A\xC3\xA9"},
                                           // Bytes that are no UTF-8 stay; ASCII letters still change.
                                           TitleCase{"/opt/A\xC9" "B", "A\xC9" "b"},
                                           TitleCase{"C:\\Tools\\ORVELLO.EXE", "Orvello"}));

struct ReportCase {
  const char* message;
  const char* secondLine;
};

// The quotes make the case with an empty message visible in the output.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << '"' << c.message << '"'; }

class EntryApplicationErrorText : public ::testing::TestWithParam<ReportCase> {};

TEST_P(EntryApplicationErrorText, AddsAFullStopUnlessTheMessageEndsWithOne) {
  EXPECT_EQ(orvello::ApplicationErrorText("ENotValid", "Orvello", "INIFile.cpp:12", GetParam().message),
            std::string("Exception ENotValid in module Orvello at INIFile.cpp:12.\n") +
                GetParam().secondLine);
}

// A full stop is the one ending that counts as a stop, so a message closing with "!" ends in "!.",
// and an empty message becomes a lone ".".
INSTANTIATE_TEST_SUITE_P(
    Messages, EntryApplicationErrorText,
    ::testing::Values(ReportCase{".INI file does not exists!", ".INI file does not exists!."},
                      ReportCase{"Invalid format of INI file", "Invalid format of INI file."},
                      ReportCase{"Ends with a stop.", "Ends with a stop."},
                      ReportCase{"", "."}));

TEST(EntryApplicationErrorReport, NamesTheKindTheProgramFileAndTheRaisingLine) {
  int line = 0;
  try {
    // The throw has to stay on the line right after this one, since the expected number is this
    // line's plus one. A line put between them breaks the test.
    line = __LINE__ + 1;
    throw ENotValid("Can't open .INI file!");
  } catch (const std::exception& e) {
    // The report cuts both paths down: the program's gives "Orvello" and the source file's gives
    // "ProgramTest.cpp".
    EXPECT_EQ(orvello::ApplicationErrorReport(e, "/opt/orvello/Orvello"),
              "Exception ENotValid in module Orvello at ProgramTest.cpp:" + std::to_string(line) +
                  ".\nCan't open .INI file!.");
  }
}

TEST(EntryApplicationErrorReport, NamesTheTypeOfAForeignError) {
  // An error that carries no place is reported with its type name and "an unknown place". The
  // second line is its own what() text, which the standard leaves to the library, so this
  // expectation depends on the library in use.
  EXPECT_EQ(orvello::ApplicationErrorReport(std::bad_alloc(), "/x/Orvello"),
            "Exception std::bad_alloc in module Orvello at an unknown place.\nstd::bad_alloc.");
}

struct ArgumentsCase {
  std::vector<std::string> argv;  // after the program's name
  std::vector<std::string> arguments;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.argv); }

class EntryProgramArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(EntryProgramArguments, EmptyArgumentsCountAsNone) {
  // The words are all in place before pointers to them are taken below, as a vector that grows may
  // move its strings and leave the pointers dangling.
  std::vector<std::string> words = {"Orvello"};
  words.insert(words.end(), GetParam().argv.begin(), GetParam().argv.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  // The closing null follows the form in which main receives its arguments; the count passed on
  // comes from the words and leaves it out.
  argv.push_back(nullptr);
  EXPECT_EQ(orvello::ProgramArguments(static_cast<int>(words.size()), argv.data()),
            GetParam().arguments);
}

// Empty words vanish wherever they stand, and the others close up in order. A blank or a tab is
// not empty and counts as an argument.
INSTANTIATE_TEST_SUITE_P(
    Counts, EntryProgramArguments,
    ::testing::Values(ArgumentsCase{{}, {}}, ArgumentsCase{{""}, {}},
                      ArgumentsCase{{" "}, {" "}},
                      ArgumentsCase{{"", "a", "", "b", ""}, {"a", "b"}},
                      ArgumentsCase{{"a", "\t", "c"}, {"a", "\t", "c"}}));

// A null pointer stands for a variable that is not set, which the cases keep apart from an empty
// one.
struct DisplayCase {
  const char* display;
  const char* wayland;
  const char* platform;
  bool hasDisplay;
};

// Writing a null char pointer to a stream is undefined, so an unset variable is printed as "-".
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << (c.display ? c.display : "-") << ' ' << (c.wayland ? c.wayland : "-") << ' ' << (c.platform ? c.platform : "-"); }

class EntryHasDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(EntryHasDisplay, NeedsADisplayAndNoOffscreenPlatform) {
  EXPECT_EQ(platform::HasDisplay(GetParam().display, GetParam().wayland, GetParam().platform),
            GetParam().hasDisplay);
}

// Either display variable is enough if it is not empty. An offscreen platform overrules it, also
// with options after a colon, while naming another platform such as xcb does not make up for a
// missing display.
INSTANTIATE_TEST_SUITE_P(Environments, EntryHasDisplay,
                         ::testing::Values(DisplayCase{nullptr, nullptr, nullptr, false},
                                           DisplayCase{"", "", nullptr, false},
                                           DisplayCase{":0", nullptr, nullptr, true},
                                           DisplayCase{nullptr, "wayland-0", nullptr, true},
                                           DisplayCase{":0", nullptr, "offscreen", false},
                                           DisplayCase{":0", nullptr, "offscreen:fontengine=x", false},
                                           DisplayCase{":0", nullptr, "xcb", true},
                                           DisplayCase{nullptr, nullptr, "xcb", false}));

struct ReportBytesCase {
  std::string text;
  bool terminal;
  std::string written;
};

void PrintTo(const ReportBytesCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.text) << (c.terminal ? " to a terminal" : ""); }

class EntryStandardErrorReport : public ::testing::TestWithParam<ReportBytesCase> {};

TEST_P(EntryStandardErrorReport, KeepsTheTextAndEndsTheReport) {
  EXPECT_EQ(platform::StandardErrorReport(GetParam().text, GetParam().terminal), GetParam().written);
}

// For a terminal, a CR without an LF becomes CR LF, and an existing pair is left alone. Elsewhere
// the CRs stay as they are. The closing LF is added when the text does not already end in one:
// "a\r\nb\r" gains a single LF, and the empty text becomes one LF.
INSTANTIATE_TEST_SUITE_P(
    Texts, EntryStandardErrorReport,
    ::testing::Values(ReportBytesCase{"Source file does not exists!", false, "Source file does not exists!\n"},
                      ReportBytesCase{"a\rb\rc", false, "a\rb\rc\n"},
                      ReportBytesCase{"a\rb\rc", true, "a\r\nb\r\nc\n"},
                      ReportBytesCase{"a\r\nb\r", true, "a\r\nb\r\n"},
                      ReportBytesCase{"line\n", false, "line\n"},
                      ReportBytesCase{"", false, "\n"}));

// Records what the main routine asks of its faces.
class RecordingFaces final : public orvello::Faces {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override {
    // Caption and text go into one string, so a test checks both, along with the number and order
    // of messages, by comparing a single vector.
    messages.push_back(caption + "|" + text);
  }
  // Counts the call and opens nothing, so the window road can be tested without a display.
  int RunWindowRoad(int&, char**) override {
    ++windowRoads;
    return windowRoadCode;
  }
  std::vector<std::string> messages;
  int windowRoads = 0;
  int windowRoadCode = 0;  // what the window road returns
};

// The arguments are taken by value because the program's name is put in front and argv points into
// the strings themselves. The path comes separately from argv[0], which lets a test put the
// configuration into its temporary folder.
int Main(std::vector<std::string> args, const std::string& programPath, RecordingFaces& faces) {
  args.insert(args.begin(), "Orvello");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // New tables on every call keep one run's configuration out of the next.
  Tables tables;
  return orvello::OrvelloMain(static_cast<int>(args.size()), argv.data(), programPath, faces, tables,
                             platform::RealFileSystem());
}

class EntryMain : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(EntryMain, NoArgumentTakesTheWindowRoad) {
  RecordingFaces faces;
  // The two empty words would make the count two; they are dropped first, so this is the road
  // without arguments and not a conversion.
  EXPECT_EQ(Main({"", ""}, dir / "Orvello", faces), 0);
  EXPECT_EQ(faces.windowRoads, 1);
  EXPECT_TRUE(faces.messages.empty());
}

TEST_F(EntryMain, TheWindowRoadsExitCodeIsTheProgramsExitCode) {
  RecordingFaces faces;
  faces.windowRoadCode = 1;  // an error left the window road
  EXPECT_EQ(Main({}, dir / "Orvello", faces), 1);
  EXPECT_EQ(faces.windowRoads, 1);
}

TEST_F(EntryMain, OtherCountsShowTheHelpWithoutAConfiguration) {
  // The last row has five words but four arguments, as the empty one does not count; it still gets
  // the help.
  for (const auto& args : std::vector<std::vector<std::string>>{{"a"}, {"a", "b", "c"}, {"a", "", "b", "c", "d"}}) {
    RecordingFaces faces;
    // The folder holds no INI file, and a conversion would fail for lack of it. A result of 0 with
    // the help as the sole message shows that the configuration was not needed.
    EXPECT_EQ(Main(args, dir / "Orvello", faces), 0);
    EXPECT_EQ(faces.messages, std::vector<std::string>{"Orvello|" + orvello::HelpText()});
    EXPECT_EQ(faces.windowRoads, 0);
  }
}

TEST_F(EntryMain, TwoArgumentsConvertWithTheConfigurationBesideTheProgram) {
  // The program is called "Orv.ello" below, so its configuration is "Orv.INI". BR puts out the
  // bytes 13 and 10, and AMP gives 38, the "&".
  WriteFile(dir / "Orv.INI", "[TAGS]\r\nBR=13,10\r\n[SYMBOLS]\r\nAMP=38\r\n");
  WriteFile(dir / "in.html", "a<br>b &amp; c");
  RecordingFaces faces;
  EXPECT_EQ(Main({dir / "in.html", dir / "out.txt"}, dir / "Orv.ello", faces), 0);
  EXPECT_TRUE(faces.messages.empty());
  // The source has no line end, yet the text ends in CR LF, so the conversion closes the last line
  // itself.
  EXPECT_EQ(ReadFile(dir / "out.txt"), "a\r\nb & c\r\n");
}

TEST_F(EntryMain, AFailedRequestIsShownAndStillEndsWithZero) {
  // An empty INI file loads without an error, which leaves the missing source as the one thing
  // that can fail here.
  WriteFile(dir / "Orvello.INI", "");
  RecordingFaces faces;
  EXPECT_EQ(Main({dir / "none.html", dir / "out.txt"}, dir / "Orvello", faces), 0);
  // A failure of the request itself ends as a message to the user and not as an exception, unlike
  // an error in the configuration.
  EXPECT_EQ(faces.messages, std::vector<std::string>{"Orvello|Source file does not exists!"});
}

TEST_F(EntryMain, AConfigurationErrorLeavesTheMainRoutine) {
  WriteFile(dir / "in.html", "text");
  RecordingFaces faces;
  try {
    // No INI file was written, so loading the configuration throws. The exception must reach the
    // caller without a message being shown or an output file being made, which the checks after
    // the catch confirm.
    Main({dir / "in.html", dir / "out.txt"}, dir / "Orvello", faces);
    ADD_FAILURE() << "no error left the main routine";
  } catch (const ENotValid& e) {
    EXPECT_STREQ(e.what(), ".INI file does not exists!");
  }
  EXPECT_TRUE(faces.messages.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

}  // namespace
