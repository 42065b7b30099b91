/*
 * Picks the program's road by the number of non-empty arguments: none opens the window, two
 * convert a file, and other counts show the help. The remaining functions build texts, among them
 * the report that main.cpp asks for once an exception has left OrvelloMain. Nothing is caught
 * here, so exit codes for errors are the caller's business.
 */
#include "converter/program/program.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "converter/core/INIFile.h"
#include "converter/core/entry.h"
#include "platform/Exception.h"
#include "platform/TextRules.h"

namespace orvello {

namespace {

// Turns a mangled name into a readable one, such as "St13runtime_error" into "std::runtime_error".
// The demangler allocates its result with malloc, hence std::free as the deleter; if it fails, the
// mangled name is returned.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
  // Dropping empty arguments changes the road: a.htm "" b.txt counts as two and converts.
  for (int i = 1; i < argc; ++i)
    if (argv[i] != nullptr && argv[i][0] != '\0') args.emplace_back(argv[i]);
  return args;
}

std::string HelpText() {
  return "Help:\r"
         "just run Orvello.exe\r"
         "or run: \r"
         "Orvello.exe <source html-file> <destination text file>\r"
         "for example: \r"
         "Orvello.exe sourhtm.htm desttext.txt";
}

std::string ModuleName(const std::string& programPath) {
  return std::string(platform::FileNameOf(programPath));
}

std::string ApplicationErrorText(const std::string& kind, const std::string& module,
                                 const std::string& place, const std::string& message) {
  std::string text = "Exception " + kind + " in module " + module + " at " + place + ".\n" + message;
  // The fixed words in front keep the text from being empty, so back() is valid. With an empty
  // message the last character is the line feed, and the full stop lands on a line of its own.
  if (text.back() != '.') text += '.';
  return text;
}

std::string ApplicationErrorReport(const std::exception& error, const std::string& programPath) {
  std::string module = ModuleName(programPath);
  if (const auto* own = dynamic_cast<const platform::Exception*>(&error)) {
    std::string place =
        std::string(platform::FileNameOf(own->Where().file_name())) + ":" + std::to_string(own->Where().line());
    return ApplicationErrorText(own->ClassName(), module, place, own->Message());
  }
  // Applied to a reference to a polymorphic class, typeid gives the type actually thrown, not
  // std::exception.
  return ApplicationErrorText(TypeName(typeid(error)), module, "an unknown place", error.what());
}

int OrvelloMain(int argc, char** argv, const std::string& programPath, Faces& faces, Tables& tables,
                platform::FileSystem& fs) {
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  // Qt gets the original argc and argv, not the filtered list.
  if (args.empty()) return faces.RunWindowRoad(argc, argv);
  if (args.size() == 2) {
    // No handler here: a configuration error ends the program through the
    // last-resort report, before any destination is touched.
    LoadINIFile(ConfigurationPathFor(programPath), tables, fs);
    // The result affects only the box: this road returns 0 with or without a text, and a failure
    // shows in the exit code only if it is thrown.
    const std::string result = ConvertRequest(args[0], args[1], tables, fs);
    if (!result.empty()) faces.ShowMessage(result, platform::DefaultTitle(programPath));
    return 0;
  }
  faces.ShowMessage(HelpText(), platform::DefaultTitle(programPath));
  return 0;
}

}  // namespace orvello
