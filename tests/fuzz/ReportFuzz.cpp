// libFuzzer target: any bytes read as a red list, each taxon and failed row
// through the report's three writers (a taxon's page, the index, the whole
// list's document) with one assessment made once and kept, so that the
// inputs reach the writers quickly. Every tag, attribute, script and style
// the writers make of them must be one the report makes of a list of its
// own: a name or a message that opens a tag, an attribute or a script of its
// own is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "redlist/RedListReader.h"
#include "report/Report.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

struct TVocabulary {
  std::set<std::string> Tags;
  std::set<std::string> Attributes;
  std::set<std::string> Scripts;  // the text of each script and style element
};

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_';
}

// Calls `tag` and `attribute` for each tag and attribute name of `html`,
// and `script` for the text of each script and style element; comments and
// quoted values skipped.
template <typename Tag, typename Attribute, typename Script>
void ReadMarkup(std::string_view html, Tag tag, Attribute attribute, Script script) {
  std::size_t at = 0;
  const auto name = [&] {
    const std::size_t start = at;
    while (at < html.size() && IsNameCharacter(html[at])) ++at;
    return std::string(html.substr(start, at - start));
  };
  while ((at = html.find('<', at)) != std::string_view::npos) {
    ++at;
    if (html.substr(at).starts_with("!--")) {
      at = html.find("-->", at);
      Check(at != std::string_view::npos);
      continue;
    }
    const bool closing = at < html.size() && html[at] == '/';
    if (at < html.size() && (html[at] == '/' || html[at] == '!')) ++at;
    const std::string element = name();
    tag(element);
    for (;;) {
      while (at < html.size() && (html[at] == ' ' || html[at] == '\n' || html[at] == '\t' || html[at] == '/')) ++at;
      Check(at < html.size());
      if (html[at] == '>') break;
      const std::string key = name();
      Check(!key.empty());
      attribute(key);
      if (html[at] != '=') continue;
      ++at;
      const char quote = html[at];
      Check(quote == '"' || quote == '\'');
      at = html.find(quote, at + 1);
      Check(at != std::string_view::npos);
      ++at;
    }
    ++at;
    if (!closing && (element == "script" || element == "style")) {
      const std::size_t start = at;
      at = html.find("</" + element, at);
      Check(at != std::string_view::npos);
      script(std::string(html.substr(start, at - start)));
    }
  }
}

void Learn(TVocabulary& vocabulary, const std::string& html) {
  ReadMarkup(
      html, [&](const std::string& tag) { vocabulary.Tags.insert(tag); },
      [&](const std::string& attribute) { vocabulary.Attributes.insert(attribute); },
      [&](const std::string& script) { vocabulary.Scripts.insert(script); });
}

void Expect(const TVocabulary& vocabulary, const std::string& html) {
  ReadMarkup(
      html, [&](const std::string& tag) { Check(vocabulary.Tags.contains(tag)); },
      [&](const std::string& attribute) { Check(vocabulary.Attributes.contains(attribute)); },
      [&](const std::string& script) { Check(vocabulary.Scripts.contains(script)); });
}

const TReportContext Context{"vanterra-batch", "0", "vanterra-batch --report r list.csv", "list.csv", "00", "now"};

// The assessment kept: a taxon of every kind of figure the writers show.
struct TKept {
  TTaxon Taxon;
  TReportedTaxon Reported;
  TVocabulary Vocabulary;
};

const TKept& Kept() {
  static const TKept kept = [] {
    TKept k;
    k.Taxon.Name = "Erythronium japonicum";
    k.Taxon.Abundance = {12, 5, 2, 1};
    k.Taxon.Changes = {3, 1, 2, 4, 6, 9};
    k.Taxon.Unknown = 2;
    k.Taxon.Runs = 50;
    k.Taxon.GenerationYears = 8;
    k.Taxon.Line = 2;
    k.Reported = AssessForReport(k.Taxon, 20, TAttitude::Best);
    Learn(k.Vocabulary, TaxonReportPage(k.Taxon, k.Reported.Assessment, &k.Reported.Sensitivity, Context));
    std::vector<TReportIndexEntry> entries{ReportIndexEntry(k.Taxon, k.Reported.Assessment, "Erythronium.html"),
                                           FailedIndexEntry(3, "x", "column a1: not a whole number: \"y\"")};
    Learn(k.Vocabulary, ReportIndexPage(entries, Context));
    TRedListReport whole(Context);
    whole.Add(k.Taxon, k.Reported.Assessment, &k.Reported.Sensitivity);
    whole.AddFailure(3, "x", "column a1: not a whole number: \"y\"");
    Learn(k.Vocabulary, whole.Document());
    return k;
  }();
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TKept& kept = Kept();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<TRedList> list;
  try {
    list = ReadRedList(bytes, "list.csv", {}, [](const std::string&) {});
  } catch (const TRedListError&) {
    return 0;
  }
  std::vector<TReportIndexEntry> entries;
  TRedListReport whole(Context);
  // The list's names and lines with the kept figures: what a list brings to
  // the writers is its text.
  for (const TTaxon& read : list->Taxa) {
    TTaxon taxon = kept.Taxon;
    taxon.Name = read.Name;
    taxon.Line = read.Line;
    if (entries.size() < 2)
      Expect(kept.Vocabulary, TaxonReportPage(taxon, kept.Reported.Assessment, &kept.Reported.Sensitivity, Context));
    entries.push_back(ReportIndexEntry(taxon, kept.Reported.Assessment, UrlEscaped(read.Name + ".html")));
    whole.Add(taxon, kept.Reported.Assessment, &kept.Reported.Sensitivity);
  }
  for (const TRowFailure& failure : list->Failures) {
    entries.push_back(FailedIndexEntry(failure.Line, "", failure.What));
    whole.AddFailure(failure.Line, "", failure.What);
  }
  Expect(kept.Vocabulary, ReportIndexPage(entries, Context));
  Expect(kept.Vocabulary, whole.Document());
  return 0;
}
