// libFuzzer target: any bytes read as vanterra-batch reads a red list, through
// the text decoding, the CSV reader and the row parser. Besides the
// sanitizers' checks it holds the readers to what their callers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "redlist/Csv.h"
#include "redlist/RedListReader.h"
#include "redlist/TaxonRow.h"
#include "redlist/TextEncoding.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Decoded text is UTF-8 through and through, its bad lines ascending.
void CheckDecoded(const TDecodedText& text) {
  Check(DecodeText(text.Utf8, TEncoding::Utf8).BadLines.empty());
  for (std::size_t i = 1; i < text.BadLines.size(); ++i) Check(text.BadLines[i - 1] < text.BadLines[i]);
}

// A field written by CsvField reads back as itself.
void CheckRoundTrip(const std::string& field) {
  if (field.empty()) return;
  const std::string written = CsvField(field);
  TCsvReader reader(written);
  TCsvRecord record;
  Check(reader.Next(record));
  Check(record.Error.empty() && record.Fields.size() == 1 && record.Fields[0] == field);
}

TColumns ColumnsOf(const TCsvRecord& header) {
  try {
    return TColumns::FromHeader(header.Fields);
  } catch (const std::invalid_argument&) {
    // Rows are still parsed, against the columns in their usual order.
    return TColumns::FromHeader(
        {"taxon", "a1", "a2", "a3", "a4", "c1", "c2", "c3", "c4", "c5", "c6", "runs", "generation_years"});
  }
}

void CheckTaxon(const TTaxon& taxon) {
  Check(!taxon.Name.empty() && taxon.Runs >= 1);
  for (std::int32_t count : taxon.Abundance) Check(count >= 0);
  for (std::int32_t count : taxon.Changes) Check(count >= 0);
  Check(taxon.Unknown >= 0);
  Check(!taxon.GenerationYears || *taxon.GenerationYears > 0);
}

// Everything the red-list reader gives, fed `slice` bytes at a time.
std::string ReadInSlices(std::string_view bytes, const TRedListOptions& options, std::size_t slice) {
  TRedListReader reader("f", options, RedListEncoding(bytes, options));
  std::string said;
  std::size_t at = 0;
  try {
    for (TRedListItem item = reader.Next(); item.Kind != TRedListItem::TKind::End; item = reader.Next()) {
      if (item.Kind != TRedListItem::TKind::More) {
        said += std::to_string(static_cast<int>(item.Kind)) + item.Taxon.Name + std::to_string(item.Taxon.Line) +
                item.Failure.What + std::to_string(item.Failure.Line) + item.Warning + "\n";
      } else if (at >= bytes.size()) {
        reader.Close();
      } else {
        reader.Add(bytes.substr(at, slice));
        at += slice;
      }
    }
  } catch (const TRedListError& e) {
    said += e.what();
  }
  return said;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the options, as --encoding and --delimiter would.
  const unsigned options = data[0];
  const std::optional<TEncoding> encoding =
      options % 3 == 0 ? std::nullopt : std::optional(options % 3 == 1 ? TEncoding::Utf8 : TEncoding::Cp932);
  const char delimiter = ",;\t"[(options / 3) % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The reader gives the same whether the bytes come whole or in slices.
  const TRedListOptions readerOptions{encoding, delimiter, 100};
  const std::string whole = ReadInSlices(bytes, readerOptions, bytes.size() + 1);
  Check(ReadInSlices(bytes, readerOptions, 1 + options / 9 % 7) == whole);

  const TDecodedText text = DecodeText(bytes, encoding);
  CheckDecoded(text);
  TCsvReader reader(text.Utf8, delimiter);
  TCsvRecord record;
  if (!reader.Next(record)) return 0;
  const TColumns columns = ColumnsOf(record);
  int lastLine = record.LastLine;
  while (reader.Next(record)) {
    Check(record.Line == lastLine + 1 && record.LastLine >= record.Line);
    Check(record.Error.empty() || record.Fields.empty());
    lastLine = record.LastLine;
    for (const std::string& field : record.Fields) CheckRoundTrip(field);
    try {
      CheckTaxon(ReadTaxon(record, columns, 100));
    } catch (const TRowError&) {
    }
  }
  return 0;
}
