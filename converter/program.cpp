#include "converter/program.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "converter/INIFile.h"
#include "converter/entry.h"
#include "platform/Exception.h"

namespace orvello {

namespace {

// What ends a folder name in a path: on Windows also "\" and the ":" of a
// drive ("C:Orvello.exe").
#ifdef _WIN32
constexpr char kFolderEnds[] = "/\\:";
#else
constexpr char kFolderEnds[] = "/";
#endif

std::string AfterLastSlash(const std::string& path) {
  std::size_t slash = path.find_last_of(kFolderEnds);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> args;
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

std::string ModuleName(const std::string& programPath) { return AfterLastSlash(programPath); }

std::string DefaultTitle(const std::string& programPath) {
  std::string name = ModuleName(programPath);
  name = name.substr(0, name.find('.'));
  // Letters of the plain ASCII range only: a file name on Linux is UTF-8, and
  // changing single bytes of a longer sequence would break it.
  for (std::size_t i = 1; i < name.size(); ++i)
    if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
  return name;
}

std::string ApplicationErrorText(const std::string& kind, const std::string& module,
                                 const std::string& place, const std::string& message) {
  std::string text = "Exception " + kind + " in module " + module + " at " + place + ".\n" + message;
  if (text.back() != '.') text += '.';
  return text;
}

std::string ApplicationErrorReport(const std::exception& error, const std::string& programPath) {
  std::string module = ModuleName(programPath);
  if (const auto* own = dynamic_cast<const platform::Exception*>(&error)) {
    std::string place =
        AfterLastSlash(own->Where().file_name()) + ":" + std::to_string(own->Where().line());
    return ApplicationErrorText(own->ClassName(), module, place, own->Message());
  }
  return ApplicationErrorText(TypeName(typeid(error)), module, "an unknown place", error.what());
}

int OrvelloMain(int argc, char** argv, const std::string& programPath, Faces& faces) {
  const std::vector<std::string> args = ProgramArguments(argc, argv);
  if (args.empty()) {
    faces.RunWindowRoad(argc, argv);
    return 0;
  }
  if (args.size() == 2) {
    // No handler here: a configuration error ends the program through the
    // last-resort report, before any destination is touched.
    LoadINIFile(ConfigurationPathFor(programPath));
    const std::string result = ConvertRequest(args[0], args[1]);
    if (!result.empty()) faces.ShowMessage(result, DefaultTitle(programPath));
    return 0;
  }
  faces.ShowMessage(HelpText(), DefaultTitle(programPath));
  return 0;
}

}  // namespace orvello
