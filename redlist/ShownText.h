#pragma once
// Text of a list shown to a person: on a terminal with its control
// characters escaped, so that a name or a cell holding ESC sequences cannot
// retitle the window, fill the clipboard, clear the screen or hide text.
// Standard library only.

#include <string>
#include <string_view>

// `text` with each control character written as an escape: the C0 ones, DEL
// and NUL as \x1b, \x7f, \x00; the C1 ones and the bidirectional controls
// (which reorder what follows them) as \u009b, \u202e. UTF-8 text; other
// bytes are left as they are.
std::string ControlsEscaped(std::string_view text);
