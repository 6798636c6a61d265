#include "report/CommandLine.h"

#include "redlist/Decimal.h"
#include "redlist/TaxonRow.h"

std::string ShellQuoted(std::string_view word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789-_./=:,+@%") == std::string_view::npos;
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
  return quoted + "'";
}

std::string ShellCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + ShellQuoted(word);
  return line;
}

std::string BatchCommandLine(std::int32_t runs, std::int32_t draws, TAttitude attitude,
                             const std::string& generationColumn, const std::string& source, double protectionSuccess) {
  std::vector<std::string> words{"vanterra-batch",      "--runs",     std::to_string(runs),  "--draws",
                                 std::to_string(draws), "--attitude", AttitudeName(attitude)};
  if (generationColumn != GenerationColumn) words.insert(words.end(), {"--generation-column", generationColumn});
  if (protectionSuccess != DefaultProtectionSuccess)
    words.insert(words.end(), {"--protection-success", ShortestDecimal(protectionSuccess)});
  words.push_back(source);
  return ShellCommandLine(words);
}
