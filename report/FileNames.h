#pragma once
// The file names of a report's pages and pictures, made from the taxa's
// names for every file system a report may be copied to: a name never holds
// what one of them refuses or reads as a path, a name Windows keeps for a
// device, a character that hides or reorders the name as shown, or more than
// a name's room; and two names one of them takes for the same file (FAT and
// exFAT sticks, SMB shares, macOS ignore case, macOS Unicode normalisation
// too) are told apart by comparing them folded. Standard library only: the
// program and the page name files alike.

#include <string>
#include <string_view>

// The most bytes of a name, before its extension: the room most file systems
// give a name (255 bytes) with some to spare for "-2" and the extension.
inline constexpr std::size_t FileNameBytes = 200;

// A file name for a taxon's picture or page, its extension to be added:
// the name with every control character (IsControlCharacter), and each of
// / \ : * ? " < > |, replaced by "_"; "_" before a name that is empty,
// starts with a dot (hidden, or "." and "..") or is one of Windows' device
// names (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9, LPT0-LPT9, in any case, before its
// first dot); cut to FileNameBytes at a whole character; a dot or space at
// the end (which Windows drops) replaced by "_".
std::string SafeFileName(std::string_view taxon);

// `name` as a file system that ignores case and normalisation compares
// it: decomposed, case-folded and decomposed again (the Unicode Standard's
// canonical caseless match, 3.13 D145). Two names that fold alike are one
// file there.
std::string FoldedFileName(std::string_view name);
