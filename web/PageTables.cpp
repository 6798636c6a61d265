// What the page's scripts show that the C++ side defines once, as plain
// JavaScript values: the categories (CategoryTable.h), the summary's columns
// (SummaryColumns.h) and what a red list takes where the user says nothing.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <string_view>

#include "assess/Listing.h"
#include "redlist/CategoryTable.h"
#include "redlist/Decimal.h"
#include "redlist/ListDefaults.h"
#include "redlist/TaxonRow.h"
#include "report/SummaryColumns.h"

namespace {

using emscripten::val;

val Text(std::string_view text) { return val(std::string(text)); }

// {categories, summaryColumns, defaults}: the categories in the table's
// order, each {code, threatRank, fromCriteria, colour, textColour, ja, en};
// the summary's columns in order, each {cell, kind, ja, en, low, high} (kind
// SummaryKindName's); defaults {runs, draws, attitude, generationColumn,
// protectionSuccess} as vanterra-batch's --runs, --draws, --attitude,
// --generation-column and --protection-success take them where not given.
val PageTables() {
  val categories = val::array();
  for (const TCategoryKind& kind : CategoryKinds) {
    val category = val::object();
    category.set("code", Text(kind.Code));
    category.set("threatRank", kind.ThreatRank);
    category.set("fromCriteria", kind.FromCriteria);
    category.set("colour", Text(kind.Colour));
    category.set("textColour", Text(kind.TextColour));
    category.set("ja", Text(kind.Japanese));
    category.set("en", Text(kind.English));
    categories.call<void>("push", category);
  }
  val columns = val::array();
  for (const TSummaryColumn& c : SummaryColumns) {
    val column = val::object();
    column.set("cell", Text(c.Cell));
    column.set("kind", Text(SummaryKindName(c.Kind)));
    column.set("ja", Text(c.Japanese));
    column.set("en", Text(c.English));
    column.set("low", Text(c.Low));
    column.set("high", Text(c.High));
    columns.call<void>("push", column);
  }
  val defaults = val::object();
  defaults.set("runs", DefaultRunsPerTaxon);
  defaults.set("draws", DefaultDraws);
  defaults.set("attitude", std::string(AttitudeName(DefaultAttitude)));
  defaults.set("generationColumn", std::string(GenerationColumn));
  defaults.set("protectionSuccess", ShortestDecimal(DefaultProtectionSuccess));
  val tables = val::object();
  tables.set("categories", categories);
  tables.set("summaryColumns", columns);
  tables.set("defaults", defaults);
  return tables;
}

}  // namespace

EMSCRIPTEN_BINDINGS(vanterra_tables) { emscripten::function("pageTables", &PageTables); }
