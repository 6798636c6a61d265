#pragma once
// The pieces a report's documents share (Report.h): the document with the
// report's CSS, a category's badge, a taxon's sheet and its anchor.

#include <string>
#include <string_view>

#include "report/Report.h"

// A whole HTML document, laid out for A4, with `script` after the body's
// content where given.
std::string HtmlDocument(const std::string& title, const std::string& body, const std::string& script = "");

// A category as a coloured badge; `shown` is what it holds, the category
// (escaped) where empty.
std::string Badge(const std::string& category, const std::string& shown = "");

// A taxon's page as one sheet of a document, with `id` as its anchor.
std::string TaxonSheet(const TTaxon& taxon, const TAssessment& assessment, const TSensitivity* sensitivity,
                       const TReportContext& context, const std::string& id);

// A scientific name in italics but for a rank's abbreviation and the hybrid
// sign, which botanical names write upright; escaped.
std::string ScientificNameHtml(std::string_view name);

// The anchor of the sheet of a taxon read at `line`.
std::string PageId(int line);
