// Text and path rules that both programs and every platform share. Texts are
// byte strings; only DefaultTitle reads characters out of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The bytes that trimming removes: 0 to 32 (blanks and control bytes).
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// `text` without those bytes at either end. Inline: the configuration loader
// trims every line of a 3000-line file at every start of the program.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The bytes that end a folder name in the programs' paths: "/", and "\" and
// ":" as on Windows, so that "C:\Tools\Orvello.exe" splits the same here.
inline constexpr std::string_view kFolderEnds = "/\\:";

// Where the last component of `path` starts: after its last folder end, or 0.
std::size_t NameStart(std::string_view path);
// The last component: "/opt/x/Orv.ello" gives "Orv.ello".
std::string_view FileNameOf(std::string_view path);
// What comes before the last component, its final folder end included:
// "/opt/x/Orv.ello" gives "/opt/x/"; a bare name gives "".
std::string_view FolderOf(std::string_view path);
// The extension: the last component from its last '.' on ("x.tar.gz" gives
// ".gz"), or empty when that component has no dot. A dot in a folder name
// does not count.
std::string_view ExtensionOf(std::string_view path);

// The caption of a program's boxes when no application title was set: the
// program file's name up to its first dot, every letter after the first in
// lower case ("/opt/ORVELLO.EXE" gives "Orvello"). The name is read as the
// host spells file names (UTF-8 here), so "/opt/ÉCOLE" gives "École"; bytes
// that are no valid UTF-8 stay as they are.
std::string DefaultTitle(std::string_view programPath);

// Appends the UTF-8 bytes of `code` (at most U+10FFFF) to `out`.
void EncodeUtf8(char32_t code, std::string& out);

}  // namespace platform
