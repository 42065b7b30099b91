// What the command-line tests of Orvello share on Linux and on Windows: the
// folders a copy of the program runs in, the configuration and the source
// there, what the source becomes, and the messages the program shows.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace orvello_cli {

// The configuration beside the program's copy.
inline constexpr char kConfig[] =
    "; test configuration\r\n"
    "[TAGS]\r\n"
    "BR = 13, 10\r\n"
    "B =\r\n"
    "[SYMBOLS]\r\n"
    "AMP = 38\r\n";

// src.html in the working folder, and what it converts to with kConfig.
inline constexpr char kSource[] = "keep <b>me</b> &amp; you";
inline constexpr char kConverted[] = "keep me & you\r\n";

// The folders of a run: the program's folder `bin` (a dot in its name: the
// configuration is still Orvello.INI) with kConfig, and the working folder
// `work` with src.html and the empty folders "folder" and "sub". The program
// itself is copied in by each system's tests.
struct Folders {
  Folders() {
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(work / "folder");
    std::filesystem::create_directories(work / "sub");
    testing_support::WriteFile((std::filesystem::path(bin) / "Orvello.INI").string(), kConfig);
    testing_support::WriteFile(work / "src.html", kSource);
  }

  testing_support::TempDir root;
  const std::string bin = root / "bin.d";
  testing_support::TempDir work;
};

// The request's and the engine's messages, as a box shows them; on standard
// error each is followed by a LF (StandardErrorLine).
inline constexpr char kSourceNotSpecified[] = "Not specified source file!";
inline constexpr char kDestinationNotSpecified[] = "Not specified destination file!";
inline constexpr char kSameFiles[] = "Source and destination files must not be same!";
inline constexpr char kSourceMissing[] = "Source file does not exists!";
inline constexpr char kCannotOpenSource[] = "Can't open source file!";
inline constexpr char kCannotReadSource[] = "Can't read source file!";
inline constexpr char kCannotCreateDestination[] = "Can't create destination file!";
inline constexpr char kCannotWriteDestination[] = "Can't write destination file!";

inline std::string StandardErrorLine(const std::string& message) { return message + "\n"; }

// The configuration's messages. A failure to load it ends the program with
// the last-resort report: ReportHead, the line's number, ReportTail.
inline constexpr char kIniMissing[] = ".INI file does not exists!";
inline constexpr char kCannotOpenIni[] = "Can't open .INI file!";
inline constexpr char kCannotReadIni[] = "Can't read .INI file!";
inline constexpr char kInvalidIni[] = "Invalid format of INI file";

// The report's first words, for the program file named `module`.
inline std::string ReportHead(const std::string& module) {
  return "Exception ENotValid in module " + module + " at INIFile.cpp:";
}
inline std::string ReportTail(const std::string& message) { return ".\n" + message + ".\n"; }

}  // namespace orvello_cli
