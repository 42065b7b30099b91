// What the engine tests share: the tables they convert with, a conversion
// through a real or a fault-injecting file system, and the markup examples
// of cases/markup.txt.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/core/engine.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/MarkupExamples.h"
#include "tests/support/TempDir.h"

namespace engine_test {

using testing_support::FaultFileSystem;
using testing_support::Faults;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A whole block: what every read asks for.
constexpr std::size_t kBlock = BufferSize;

// The tables of the examples named "markup".
inline void AddMarkupTables(Tables& tables) {
  tables.Tags.Add({"BR", "\r\n"});
  tables.Tags.Add({"/BR", "{/br}"});
  tables.Tags.Add({"BR/", "{br/}"});
  tables.Tags.Add({"B", "{b}"});
  tables.Tags.Add({"B", "{second b}"});
  tables.Tags.Add({"!--X--", "{!--x--}"});
  tables.Tags.Add({"0", "{0}"});
  tables.Tags.Add({"\x80", "{80}"});
  tables.Tags.Add({"", "{empty}"});
  tables.Tags.Add({"ABCDEFGHIJKLMNOP", "{16}"});
  tables.Symbols.Add({"AMP", "&"});
  tables.Symbols.Add({"T", "{T}"});
  tables.Symbols.Add({"<B", "{<B}"});
  tables.Symbols.Add({"\xC0", "{cyr a}"});
  tables.Symbols.Add({"\xA8", "{cyr yo}"});
  tables.Symbols.Add({"NUL", std::string(1, '\0')});
  tables.Symbols.Add({"ABCDEFGHIJKLMNOPQ", "{17}"});
}

// What the examples named "skip-pre" have more: the optional sections.
inline void AddSkipPreTables(Tables& tables) {
  tables.Tags.Add({"SCRIPT", "{script}"});
  tables.Tags.Add({"/SCRIPT", "{/script}"});
  tables.Tags.Add({"PRE", "{pre}"});
  tables.Tags.Add({"/PRE", "{/pre}"});
  tables.SkipTags.Add({"SCRIPT", "values are ignored"});
  tables.SkipTags.Add({"STYLE", ""});
  tables.SkipTags.Add({"A</A", ""});  // closing patterns that overlap themselves
  tables.SkipTags.Add({"A</B", ""});
  tables.PreTags.Add({"PRE", "{nl}"});
  tables.PreTags.Add({"XMP", "{x}"});
  tables.PreTags.Add({"PRE", "{second}"});
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { AddMarkupTables(tables_); }

  // Converts `source` and returns the destination's bytes, or "error: ...".
  std::string Convert(const std::string& source, TConvertMode mode, platform::FileSystem& fs,
                      const std::string& name = "in.htm") {
    WriteFile(dir_ / name, source);
    try {
      std::string dest = dir_ / "out.txt";
      EXPECT_EQ(ConvertFile(dir_ / name, dest, mode, tables_, fs), dest);
      return ReadFile(dest);
    } catch (const ENotValid& e) {
      return std::string("error: ") + e.what();
    }
  }
  std::string Convert(const std::string& source, TConvertMode mode = cmMarkup) {
    return Convert(source, mode, platform::RealFileSystem());
  }

  TempDir dir_;
  Tables tables_;
};

// The optional sections: [SKIP] drops an element's content, [PRE] keeps its
// line breaks as the entry's bytes.
class SkipPreTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AddSkipPreTables(tables_);
  }
};

struct ScanCase {
  std::string source;
  std::string text;  // expected output before the final CR LF
};

inline std::string Out(const std::string& text) { return text.empty() ? text : text + "\r\n"; }

inline Faults With(void (*set)(Faults&)) {
  Faults f;
  set(f);
  return f;
}

// The examples of cases/markup.txt, read once.
inline const testing_support::MarkupExampleFile& MarkupExampleFile() {
  static const testing_support::MarkupExampleFile file =
      testing_support::ReadMarkupExamples(ORV_MARKUP_EXAMPLES, kBlock);
  return file;
}

// The examples that run with the "markup" tables.
inline const std::vector<ScanCase>& MarkupCases() {
  static const std::vector<ScanCase> cases = [] {
    std::vector<ScanCase> found;
    for (const testing_support::MarkupExample& example : MarkupExampleFile().examples)
      if (example.tables == "markup") found.push_back({example.source, example.text});
    return found;
  }();
  return cases;
}

}  // namespace engine_test
