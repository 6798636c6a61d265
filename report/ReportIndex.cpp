// The index of a red list's report, alone or with every page in one document.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

#include "platform/SvgCanvas.h"
#include "redlist/CategoryTable.h"
#include "redlist/ShownText.h"
#include "report/ListSummary.h"
#include "report/Report.h"
#include "report/ReportHtml.h"
#include "report/ReportText.h"
#include "report/SummaryColumns.h"

namespace {

std::string H(std::string_view text) { return XmlEscaped(text); }

// Sorts the index's assessed rows by the column clicked, the failed ones
// after them in line order; without scripts it reads in line order.
const char* const SortScript = R"(<script>
document.querySelectorAll('th[data-sort]').forEach(function (th, column) {
  th.style.cursor = 'pointer';
  th.addEventListener('click', function () {
    var body = th.closest('table').tBodies[0], rows = Array.prototype.slice.call(body.rows);
    var up = th.dataset.up !== '1'; th.dataset.up = up ? '1' : '0';
    var assessed = rows.filter(function (r) { return !r.classList.contains('failed'); });
    var failed = rows.filter(function (r) { return r.classList.contains('failed'); });
    var key = function (r) { var c = r.cells[column], v = c.dataset.key; return v === undefined ? c.textContent : v; };
    assessed.sort(function (a, b) {
      var x = key(a), y = key(b), nx = parseFloat(x), ny = parseFloat(y);
      var d = !isNaN(nx) && !isNaN(ny) ? nx - ny : x.localeCompare(y, 'ja');
      return up ? d : -d;
    });
    assessed.concat(failed).forEach(function (r) { body.appendChild(r); });
  });
});
</script>
)";

// The cells an entry keeps beside the summary's columns: what the list was
// assessed with, for the figures above the table.
constexpr std::array<const char*, 4> FigureColumns{"attitude", "runs", "draws", "protection_success"};

// A summary column's key to sort by, where its text is not: a category's
// rank, a number as written, and "1e9" for more years than the runs follow
// and for a count not given.
std::string SortKey(const TSummaryColumn& column, const std::string& text) {
  switch (column.Kind) {
    case TSummaryKind::Category:
      return std::to_string(ThreatRank(text));
    case TSummaryKind::Percent:
      return H(text);
    case TSummaryKind::Years:
      return text.starts_with(">") ? "1e9" : H(text);
    case TSummaryKind::Count:
      return text.empty() ? "1e9" : H(text);
    case TSummaryKind::Taxon:
    case TSummaryKind::Text:
      break;
  }
  return "";
}

// An entry's cell of a summary column or of FigureColumns. REQUIRES: an entry assessed.
const std::string& CellOf(const TReportIndexEntry& e, const std::string& column) {
  return std::find_if(e.Cells.begin(), e.Cells.end(), [&](const auto& c) { return c.first == column; })->second;
}

// What the list was assessed with and what it came to: the attitude, the
// runs and draws (a range where rows differ), the taxa per listed category
// and the rows not assessed (`leftOut` of them not listed).
std::string ListFigures(const std::vector<TReportIndexEntry>& entries, std::size_t leftOut) {
  std::set<std::string> attitudes;
  std::set<std::string> draws;
  long long fewestRuns = -1;
  long long mostRuns = -1;
  std::map<std::string, int> listed;
  std::size_t failed = leftOut;
  for (const TReportIndexEntry& e : entries) {
    if (e.Cells.empty()) {
      ++failed;
      continue;
    }
    attitudes.insert(CellOf(e, "attitude"));
    draws.insert(CellOf(e, "draws"));
    const long long runs = std::stoll(CellOf(e, "runs"));
    fewestRuns = fewestRuns < 0 ? runs : std::min(fewestRuns, runs);
    mostRuns = std::max(mostRuns, runs);
    ++listed[CellOf(e, "red_list_category")];
  }
  const auto joined = [](const std::set<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "" : ", ") + value;
    return text;
  };
  std::string html = "<p class=\"figures\">";
  if (!attitudes.empty()) {
    html += "立場 / attitude: " + H(joined(attitudes)) + " · 試行 / runs: " + std::to_string(fewestRuns) +
            (mostRuns == fewestRuns ? "" : "–" + std::to_string(mostRuns)) + " · 抽出 / draws: " + H(joined(draws)) +
            "<br>";
  }
  html += "評価区分ごとの分類群数 / taxa per listed category:";
  for (const TCategoryKind& kind : CategoryKinds) {
    const std::string category(kind.Code);
    const auto found = listed.find(category);
    const int count = found == listed.end() ? 0 : found->second;
    // The program's own categories (those with a badge of their own) always, an assessor's others where listed.
    if (count > 0 || !kind.Colour.empty())
      html += " <span class=\"nowrap\">" + Badge(category) + " " + std::to_string(count) + "</span>";
  }
  for (const auto& [category, count] : listed)
    if (CategoryKindOf(category) == nullptr)
      html += " <span class=\"nowrap\">" + Badge(category) + " " + std::to_string(count) + "</span>";
  if (failed > 0) html += " · 評価できなかった行 / rows not assessed: " + std::to_string(failed);
  return html + "</p>\n";
}

std::string IndexBody(std::vector<TReportIndexEntry> entries, const TReportContext& context) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TReportIndexEntry& a, const TReportIndexEntry& b) { return a.Line < b.Line; });
  TProtectionTally protection;
  std::string success;
  for (const TReportIndexEntry& e : entries) {
    if (e.Cells.empty()) continue;
    protection.Add(CellOf(e, "red_list_category"), CellOf(e, "protected_red_list_category"),
                   CellOf(e, "protect_total"));
    success = CellOf(e, "protection_success");
  }
  std::string html =
      "<article class=\"sheet\" id=\"index\">\n<h1>評価一覧 / Assessments" +
      (IncompleteEn(context).empty() ? "" : " — " + H(IncompleteJa(context)) + " / " + H(IncompleteEn(context))) +
      "</h1>\n<p>" + H(context.Source.empty() ? std::string() : context.Source + " · ") +
      H(context.Program + " " + context.Version + " · " + context.Date) + "</p>\n" +
      ListFigures(entries, context.FailuresLeftOut) +
      (protection.Threatened > 0 ? "<p>保護による変化 / what protection would change (P = " + H(success) +
                                       "): " + H(protection.Text()) + "</p>\n"
                                 : std::string()) +
      "<table class=\"index wide\">\n<thead><tr><th data-sort>行 / line</th>";
  for (const TSummaryColumn& column : SummaryColumns) html += "<th data-sort>" + std::string(column.Index) + "</th>";
  html += "</tr></thead>\n<tbody>\n";
  for (const TReportIndexEntry& e : entries) {
    if (e.Cells.empty()) {
      html += "<tr class=\"failed\"><td class=\"n\">" + std::to_string(e.Line) + "</td><td>" +
              (e.Taxon.empty() ? "（名前が読めない行 / name not readable）" : H(e.Taxon)) + "</td><td colspan=\"" +
              std::to_string(SummaryColumns.size() - 1) + "\">" + H(e.Failure) + "</td></tr>\n";
      continue;
    }
    const auto marked = [&](std::string_view column) {
      return "<span data-csv=\"" + std::string(column) + "\">" + H(CellOf(e, std::string(column))) + "</span>";
    };
    html += "<tr><td class=\"n\">" + std::to_string(e.Line) + "</td>";
    for (const TSummaryColumn& column : SummaryColumns) {
      const std::string& text = CellOf(e, std::string(column.Cell));
      const std::string key = SortKey(column, text);
      const std::string classes = column.Kind == TSummaryKind::Percent || column.Kind == TSummaryKind::Years ||
                                          column.Kind == TSummaryKind::Count
                                      ? "n"
                                      : std::string(column.Class);
      html += "<td" + (classes.empty() ? "" : " class=\"" + classes + "\"") +
              (key.empty() ? "" : " data-key=\"" + key + "\"") + ">";
      switch (column.Kind) {
        case TSummaryKind::Taxon:
          html +=
              (e.Href.empty() ? marked(column.Cell) : "<a href=\"" + H(e.Href) + "\">" + marked(column.Cell) + "</a>") +
              (e.ScientificName.empty() ? "" : "<br>" + ScientificNameHtml(e.ScientificName));
          break;
        case TSummaryKind::Category:
          html += Badge(text);
          break;
        case TSummaryKind::Percent:
          html += marked(column.Cell) + " (" + marked(column.Low) + "–" + marked(column.High) + ")";
          break;
        case TSummaryKind::Text:
        case TSummaryKind::Years:
        case TSummaryKind::Count:
          html += marked(column.Cell);
          break;
      }
      html += "</td>";
    }
    html += "</tr>\n";
  }
  if (context.FailuresLeftOut > 0)
    html += "<tr class=\"failed\"><td colspan=\"" + std::to_string(SummaryColumns.size() + 1) +
            "\">ほかに評価できなかった行 " + std::to_string(context.FailuresLeftOut) +
            " 件（ここには載せていません） / " + std::to_string(context.FailuresLeftOut) + " more " +
            (context.FailuresLeftOut == 1 ? "row" : "rows") + " not assessed, not listed here</td></tr>\n";
  return html + "</tbody>\n</table>\n</article>\n";
}

}  // namespace

std::string IncompleteEn(const TReportContext& context) {
  if (context.TaxaRead == 0) return "";
  return "incomplete: " + std::to_string(context.TaxaHeld) + " of " + std::to_string(context.TaxaRead) +
         (context.TaxaRead == 1 ? " taxon" : " taxa");
}

std::string IncompleteJa(const TReportContext& context) {
  if (context.TaxaRead == 0) return "";
  return "未完了: " + std::to_string(context.TaxaRead) + " 分類群のうち " + std::to_string(context.TaxaHeld);
}

TReportIndexEntry ReportIndexEntry(const TTaxon& taxon, const TAssessment& assessment, std::string href) {
  const TTableCells cells(taxon, assessment);
  TReportIndexEntry entry{
      taxon.Line, ShownName(taxon.Name), std::string(taxon.Field("scientific_name")), std::move(href), "", {}};
  for (const TSummaryColumn& column : SummaryColumns)
    for (const std::string_view cell : {column.Cell, column.Low, column.High})
      if (!cell.empty()) entry.Cells.emplace_back(cell, cell == "taxon" ? entry.Taxon : cells[std::string(cell)]);
  for (const char* column : FigureColumns) entry.Cells.emplace_back(column, cells[column]);
  return entry;
}

TReportIndexEntry FailedIndexEntry(int line, const std::string& taxon, std::string failure) {
  return {line, ShownName(taxon), "", "", std::move(failure), {}};
}

std::string UrlEscaped(std::string_view fileName) {
  std::string url;
  for (const char c : fileName) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        std::string_view("-._~").find(c) != std::string_view::npos) {
      url += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

std::string ReportIndexPage(std::vector<TReportIndexEntry> entries, const TReportContext& context) {
  return HtmlDocument("評価一覧 / Assessments", IndexBody(std::move(entries), context), SortScript);
}

void TRedListReport::Add(const TTaxon& taxon, const TAssessment& assessment, const TSensitivity* sensitivity) {
  FEntries.push_back(ReportIndexEntry(taxon, assessment, "#" + PageId(taxon.Line)));
  FPages += TaxonSheet(taxon, assessment, sensitivity, FContext, PageId(taxon.Line));
}

void TRedListReport::AddFailure(int line, const std::string& taxon, std::string failure) {
  FEntries.push_back(FailedIndexEntry(line, taxon, std::move(failure)));
}

std::string TRedListReport::Document() const {
  return HtmlDocument("評価一覧 / Assessments", IndexBody(FEntries, FContext) + FPages, SortScript);
}
