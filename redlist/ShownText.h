#pragma once
// Text of a list shown to a person: on a terminal with its control
// characters escaped, so that a name or a cell holding ESC sequences cannot
// retitle the window, fill the clipboard, clear the screen or hide text.
// Standard library only.

#include <cstddef>
#include <string>
#include <string_view>

// One character of UTF-8 text: its code point, or -1 for a byte that
// starts no well-formed character (Length 1 then).
struct TUtf8Character {
  long Point = -1;
  std::size_t Length = 1;
};
// REQUIRES: at < text.size().
TUtf8Character Utf8CharacterAt(std::string_view text, std::size_t at);

// A control character: C0, DEL, C1, or one of the bidirectional controls
// that reorder the text after them (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069).
bool IsControlCharacter(long point);

// `text` with each control character written as an escape: the C0 ones, DEL
// and NUL as \x1b, \x7f, \x00; the C1 ones and the bidirectional controls
// (which reorder what follows them) as \u009b, \u202e. UTF-8 text; other
// bytes are left as they are.
std::string ControlsEscaped(std::string_view text);

// The most characters of a taxon's name that are shown (the report's pages,
// its index, the pictures' titles, standard error, the page): room for a
// name with its authority and infraspecific ranks many times over. The
// table, the record and the sensitivity keep the name whole.
inline constexpr std::size_t ShownNameCharacters = 200;

// `name` as it is shown: whole where it has at most ShownNameCharacters
// characters, else its first ShownNameCharacters - 1 and "…", cut at a whole
// character (a byte that starts none counts as one).
std::string ShownName(std::string_view name);
