#pragma once
// SHA-256 (FIPS 180-4) of a whole byte string, as 64 lower-case hexadecimal
// digits: how a report names the exact file it was made from. Standard
// library only, so the page hashes the file it read as the program does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string Sha256Hex(std::string_view bytes);

// The same of bytes that come in slices.
class TSha256 {
 public:
  void Add(std::string_view bytes);
  // REQUIRES: called once, after the last Add.
  std::string Hex();

 private:
  std::array<std::uint32_t, 8> FState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<unsigned char, 64> FBlock{};
  std::size_t FHeld = 0;  // bytes of FBlock
  std::uint64_t FLength = 0;
};
