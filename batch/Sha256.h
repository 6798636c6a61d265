#pragma once
// SHA-256 (FIPS 180-4) of a whole byte string, as 64 lower-case hexadecimal
// digits: how a report names the exact file it was made from. Standard
// library only, so the page hashes the file it read as the program does.

#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view bytes);
