// The converter's one error kind. Every failure of the converter is raised as
// ENotValid with a fixed message; the engine also signals the end of its input
// with the text "EOF", which never leaves the engine.
#pragma once

#include "platform/Exception.h"

class ENotValid : public platform::Exception {
 public:
  using platform::Exception::Exception;
  const char* ClassName() const noexcept override { return "ENotValid"; }
};
