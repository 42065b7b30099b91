/*
 * Builds the text of each kind of box and decides where a box goes. A caller makes a record, which
 * fixes the final text, and hands it to ShowBox. That tries the process-wide observer, then the
 * toolkit's function, then standard error, stopping at the first that takes it.
 */
#include "platform/BoxText.h"

#include <exception>

#include "platform/StandardError.h"

namespace platform {

namespace {

BoxObserver& Observer() {
  // Starts empty, meaning no observer; access is not locked.
  static BoxObserver observer;
  return observer;
}

}  // namespace

std::string ErrorDisplayText(const std::string& message) {
  std::string text = message;
  // The cast makes bytes from 128 up count as above '.', even where char is signed.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string HandledErrorMessage() {
  try {
    // Rethrows to find the type; with no error being handled this would call std::terminate.
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // An error with no message of its own: a box that says nothing would
    // leave the user guessing whether anything went wrong at all.
    return kUnknownErrorMessage;
  }
}

std::string StandardErrorReport(const std::string& text, bool terminal) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // On a terminal "a\rb" becomes "a\r\nb", and the final LF follows below.
    if (terminal && text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
  }
  if (out.empty() || out.back() != '\n') out += '\n';
  return out;
}

void ReportOnStandardError(const std::string& text) {
  WriteStandardError(StandardErrorReport(text, StandardErrorIsTerminal()));
}

BoxRecord MessageBoxRecord(const std::string& text, const std::string& caption) {
  return BoxRecord{BoxRecord::Message, caption, text};
}

BoxRecord ErrorBoxRecord(const std::string& message, const std::string& caption) {
  return BoxRecord{BoxRecord::Error, caption, ErrorDisplayText(message)};
}

BoxRecord ApplicationErrorBoxRecord(const std::string& text) {
  return BoxRecord{BoxRecord::ApplicationError, kApplicationErrorCaption, text};
}

void SetBoxObserver(BoxObserver observer) { Observer() = std::move(observer); }

void ShowBox(const BoxRecord& box, const std::function<bool(const BoxRecord&)>& show) {
  if (Observer()) {
    Observer()(box);
    return;
  }
  // An empty `show` is skipped, as calling it would throw.
  if (show && show(box)) return;
  ReportOnStandardError(box.text);
}

}  // namespace platform
