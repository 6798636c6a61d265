#include "report/FileNames.h"

#include <algorithm>
#include <array>
#include <vector>

#include "redlist/ShownText.h"

namespace {

struct TFolding {
  long Point;
  const char* Folded;  // UTF-8
};
struct TCombiningRange {
  long First;
  long Last;
  int Class;
};
#include "report/UnicodeFolding.inc"

// Hangul syllables, decomposed by rule (the Unicode Standard, 3.12).
constexpr long HangulFirst = 0xAC00;
constexpr long HangulCount = 11172;
constexpr long HangulVowels = 21;
constexpr long HangulTrails = 28;

void AppendUtf8(long point, std::string& out) {
  const auto byte = [&](long value) { out += static_cast<char>(value); };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0 | point >> 6);
    byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    byte(0xE0 | point >> 12);
    byte(0x80 | (point >> 6 & 0x3F));
    byte(0x80 | (point & 0x3F));
  } else {
    byte(0xF0 | point >> 18);
    byte(0x80 | (point >> 12 & 0x3F));
    byte(0x80 | (point >> 6 & 0x3F));
    byte(0x80 | (point & 0x3F));
  }
}

int CombiningClass(long point) {
  const auto range = std::upper_bound(std::begin(CombiningRanges), std::end(CombiningRanges), point,
                                      [](long p, const TCombiningRange& r) { return p < r.First; });
  return range != std::begin(CombiningRanges) && point <= std::prev(range)->Last ? std::prev(range)->Class : 0;
}

// The folded code points of one character, appended.
void AppendFolded(long point, std::vector<long>& out) {
  if (point >= HangulFirst && point < HangulFirst + HangulCount) {
    const long index = point - HangulFirst;
    out.push_back(0x1100 + index / (HangulVowels * HangulTrails));
    out.push_back(0x1161 + index % (HangulVowels * HangulTrails) / HangulTrails);
    if (index % HangulTrails != 0) out.push_back(0x11A7 + index % HangulTrails);
    return;
  }
  const auto folding = std::lower_bound(std::begin(Foldings), std::end(Foldings), point,
                                        [](const TFolding& f, long p) { return f.Point < p; });
  if (folding == std::end(Foldings) || folding->Point != point) {
    out.push_back(point);
    return;
  }
  const std::string_view folded = folding->Folded;
  for (std::size_t at = 0; at < folded.size();) {
    const TUtf8Character c = Utf8CharacterAt(folded, at);
    out.push_back(c.Point);
    at += c.Length;
  }
}

bool IsDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
    return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

}  // namespace

std::string SafeFileName(std::string_view taxon) {
  std::string name;
  for (std::size_t at = 0; at < taxon.size();) {
    const TUtf8Character c = Utf8CharacterAt(taxon, at);
    const bool refused = (c.Point >= 0 && IsControlCharacter(c.Point)) ||
                         (c.Length == 1 && std::string_view("/\\:*?\"<>|").find(taxon[at]) != std::string_view::npos);
    name += refused ? std::string("_") : std::string(taxon.substr(at, c.Length));
    at += c.Length;
  }
  if (name.empty() || name[0] == '.' || IsDeviceName(name)) name = "_" + name;
  if (name.size() > FileNameBytes) {
    std::size_t cut = FileNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    name.resize(cut);
  }
  if (name.back() == '.' || name.back() == ' ') name.back() = '_';
  return name;
}

std::string FoldedFileName(std::string_view name) {
  std::vector<long> points;
  for (std::size_t at = 0; at < name.size();) {
    const TUtf8Character c = Utf8CharacterAt(name, at);
    AppendFolded(c.Point >= 0 ? c.Point : 0xFFFD, points);
    at += c.Length;
  }
  // The canonical order: each run of marks sorted by combining class, the
  // order of marks of one class kept (the Unicode Standard, 3.11).
  for (auto run = points.begin(); run != points.end();) {
    if (CombiningClass(*run) == 0) {
      ++run;
      continue;
    }
    const auto end = std::find_if(run, points.end(), [](long p) { return CombiningClass(p) == 0; });
    std::stable_sort(run, end, [](long a, long b) { return CombiningClass(a) < CombiningClass(b); });
    run = end;
  }
  std::string folded;
  for (const long point : points) AppendUtf8(point, folded);
  return folded;
}
