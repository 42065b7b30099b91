/*
 * Judges from environment values alone whether windows can appear, without contacting a display
 * server.
 */
#include "platform/Display.h"

#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// Text up to the first ':' (Qt allows "offscreen:option=value").
std::string_view PlatformName(const char* qpaPlatform) {
  // Null becomes an empty view, since string_view's constructor would read through it.
  std::string_view p = qpaPlatform == nullptr ? std::string_view() : std::string_view(qpaPlatform);
  return p.substr(0, p.find(':'));
}

}  // namespace

bool HasDisplay(const char* display, const char* waylandDisplay, const char* qpaPlatform) {
  // Tested first, so "offscreen:x=1" gives false even when DISPLAY is set.
  if (PlatformName(qpaPlatform) == "offscreen") return false;
  return Set(display) || Set(waylandDisplay);
}

bool HasDisplay() {
  return HasDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                    std::getenv("QT_QPA_PLATFORM"));
}

}  // namespace platform
