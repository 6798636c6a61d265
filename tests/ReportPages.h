#pragma once
// What a test reads of a report's pages: a file's bytes, and the cells a
// page marks with their table column (data-csv), as the text they show.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// HTML text with the report's entities (XmlEscaped's) back as characters.
inline std::string Unescaped(std::string text) {
  for (const auto& [entity, c] :
       std::vector<std::pair<std::string, std::string>>{{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + c.size()))
      text.replace(at, entity.size(), c);
  return text;
}

using TMarkedCells = std::vector<std::pair<std::string, std::string>>;

// Every marked cell from `from` to `to`, in order: its column and its text.
inline TMarkedCells MarkedCells(const std::string& html, std::size_t from = 0, std::size_t to = std::string::npos) {
  TMarkedCells cells;
  const std::string mark = "<span data-csv=\"";
  for (std::size_t at = html.find(mark, from); at < to; at = html.find(mark, at + 1)) {
    const std::size_t name = at + mark.size(), value = html.find("\">", name) + 2;
    cells.emplace_back(html.substr(name, value - 2 - name),
                       Unescaped(html.substr(value, html.find("</span>", value) - value)));
  }
  return cells;
}
