// What Orvello's windows decide, apart from any window toolkit: the texts they
// show, the listing of a table, the file dialogs' filters and what Run does.
// The Qt windows and the native Windows windows are thin layers over this.
#pragma once

#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "platform/FileSystem.h"

// The application title: the main window's caption and the caption of every
// box the program shows on the window road.
inline constexpr char OrvelloTitle[] = "Orvello converter";

// --- The configuration viewer -------------------------------------------------

// The lines that list `table`, one per entry in table order: the Name, " = ",
// then each byte of the Value as a decimal number (0-255), joined by ",".
// An empty Value gives a line ending in " = ". Bytes, not decoded.
std::vector<std::string> ConfigListing(const INIArray& table);
// What "Show Tags" lists: Tags, then the optional sections that have entries,
// each as its header line ("[SKIP]", "[PRE]", "[RULES]") followed by its
// ConfigListing; a rule whose value is a text (FALLBACK) shows the text.
std::vector<std::string> TagsListing(const Tables& tables);

// --- The About box --------------------------------------------------------------

// The home page (the link's caption), the author's page and the address for
// mail, as the About box shows them.
inline constexpr char kHomePageText[] = "www.example.org/orvello";
inline constexpr char kAuthorPageText[] = "www.example.org/people/orvello-author";
inline constexpr char kContactMailText[] = "orvello@example.org";
inline constexpr char kProductNameText[] = "Orvello";
// The version is the project's (project(VERSION) in the top CMakeLists.txt).
inline constexpr char kVersionText[] = ORV_VERSION " release";
inline constexpr char kMakerText[] = "Example Org, Orvello team";

// The nine lines of the About box's information text, trailing blanks kept.
std::vector<std::string> AboutInfoLines();

// --- The file dialogs -------------------------------------------------------------

// Filters as stored: description|patterns|description|patterns...
inline constexpr char kOpenFileFilter[] =
    "HTML Files (*.htm *.html *.shtml *.phtml *.xml *.htt *.mht *.eml)"
    "|*.htm;*.html;*.shtml;*.phtml;*.xml;*.htt;*.mht;*.eml|All Files (*.*)|*.*";
inline constexpr char kSaveFileFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
inline constexpr char kSaveDefaultExt[] = "txt";

// One entry of a filter: what the dialog lists and the patterns it matches.
struct FilterEntry {
  std::string description;
  std::string patterns;  // "*.htm;*.html"
};
// The pairs of a stored filter, in order. A last description without
// patterns is dropped.
std::vector<FilterEntry> SplitFilter(const std::string& filter);

// --- Run ------------------------------------------------------------------------

// What Run needs of the window it runs in.
class RunFace {
 public:
  virtual ~RunFace() = default;
  // The hourglass on (true) and off; a failure to change it is ignored.
  virtual void SetBusy(bool busy) = 0;
  // The simple message box with the application title.
  virtual void ShowMessage(const std::string& text) = 0;
};

// The Run button: the hourglass around ConvertRequest on the two fields' texts
// as they stand, then the request's message when it is not empty (success
// shows nothing). The hourglass goes away also when an error of another kind
// leaves the request; that error passes on.
void StartRun(const std::string& source, const std::string& destination, const Tables& tables,
              platform::FileSystem& fs, RunFace& face);
