// The converter's own error kind: each failure the converter reports (a
// missing or malformed configuration, a file that cannot be opened, read or
// written) is raised as ENotValid with a fixed message; the engine also
// signals an end of its input that comes inside a tag, a comment or a name
// with the text "EOF", which never leaves the engine. Other errors (no
// memory, a standard library's exception) keep their own kinds and reach the
// last-resort report as they are.
#pragma once

#include "platform/Exception.h"

class ENotValid : public platform::Exception {
 public:
  using platform::Exception::Exception;
  const char* ClassName() const noexcept override { return "ENotValid"; }
};
