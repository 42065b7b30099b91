#include "platform/BoxText.h"

namespace platform {

std::string ErrorDisplayText(const std::string& message) {
  std::string text = message;
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

std::string StandardErrorReport(const std::string& text, bool terminal) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (terminal && text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
  }
  if (out.empty() || out.back() != '\n') out += '\n';
  return out;
}

}  // namespace platform
