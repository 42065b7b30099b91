// The message boxes apart from any toolkit: what a box says, the record a box
// leaves for tests, the observer that sees boxes instead of the screen, and the
// last place a box can go, standard error. Each toolkit only shows the box
// (platform/qt/QtBoxes, platform/win32/Boxes); the command line writes its
// boxes to standard error through ReportOnStandardError.
#pragma once

#include <functional>
#include <string>

namespace platform {

// The framework's display of an error that leaves a window's creation or an
// event handler: the message with "." added when its last byte is above 46
// ('.'), so ".INI file does not exists!" stays as it is.
std::string ErrorDisplayText(const std::string& message);

// The message of an error that is no standard exception and so carries none.
inline constexpr char kUnknownErrorMessage[] = "Unknown error";

// The message of the error being handled; call it inside a catch block. A
// standard exception gives its what(), anything else kUnknownErrorMessage.
std::string HandledErrorMessage();

// The caption of the last-resort error report.
inline constexpr char kApplicationErrorCaption[] = "Application Error";

// The bytes that stand for a box on standard error: the text as the box would
// show it, then a LF that ends the report. On a terminal a CR that no LF
// follows is given one, so the lines of the help message do not overwrite each
// other; redirected output keeps the text's bytes exactly.
std::string StandardErrorReport(const std::string& text, bool terminal);

// Writes StandardErrorReport of `text` to standard error.
void ReportOnStandardError(const std::string& text);

// One box as it is shown.
struct BoxRecord {
  enum Kind {
    Message,          // the simple message box: no icon, an OK button
    Error,            // the framework's error display: stop icon, OK button
    ApplicationError  // the last-resort report: stop icon, kApplicationErrorCaption
  } kind;
  std::string caption;
  std::string text;  // the text exactly as the box shows it
};

// The boxes of each kind, their texts made by the rules above: a message as
// given; an error as ErrorDisplayText of its message; the last-resort report
// as given, under kApplicationErrorCaption.
BoxRecord MessageBoxRecord(const std::string& text, const std::string& caption);
BoxRecord ErrorBoxRecord(const std::string& message, const std::string& caption);
BoxRecord ApplicationErrorBoxRecord(const std::string& text);

// Tests set an observer; while one is set, nothing is shown and every box is
// reported to it. An empty function restores real boxes.
using BoxObserver = std::function<void(const BoxRecord&)>;
void SetBoxObserver(BoxObserver observer);

// Shows `box`: to the observer while one is set; otherwise through `show`, the
// toolkit's box, which returns false when no box could be shown (no screen);
// then the text goes to standard error (ReportOnStandardError), so nothing
// waits for a click nobody can give.
void ShowBox(const BoxRecord& box, const std::function<bool(const BoxRecord&)>& show);

}  // namespace platform
