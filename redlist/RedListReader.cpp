#include "redlist/RedListReader.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "redlist/ShownText.h"

namespace {

// The longest start of a file that tells another format.
constexpr std::size_t FormatMagicLength = 4;

// Files that are plainly no CSV text, told by their first bytes.
void RefuseOtherFormats(std::string_view bytes, const std::string& source) {
  const auto starts = [&](std::string_view magic) { return bytes.starts_with(magic); };
  if (starts("PK\x03\x04"))
    throw TRedListError(source +
                        " seems to be an Excel workbook (.xlsx) or another zip archive, not CSV text; "
                        "save it from the spreadsheet as CSV");
  if (starts("\xD0\xCF\x11\xE0"))
    throw TRedListError(source +
                        " seems to be an Excel 97-2003 workbook (.xls), not CSV text; "
                        "save it from the spreadsheet as CSV");
  for (const auto& [magic, format] :
       {std::pair{std::string_view("\x89PNG"), "a PNG image"}, std::pair{std::string_view("%PDF"), "a PDF document"},
        std::pair{std::string_view("\x1F\x8B"), "gzip-compressed"}})
    if (starts(magic)) throw TRedListError(source + " seems to be " + format + ", not CSV text");
  if (starts("\xFF\xFE") || starts("\xFE\xFF"))
    throw TRedListError(source + " is UTF-16 text (\"Unicode text\"); save it as CSV in UTF-8 or CP932");
}

// The filter's bits (16 Mi, 2 MB) and how many each name sets: a million
// names leave about 0.2 % of the others looking repeated.
constexpr std::size_t FilterBits = std::size_t{1} << 24;
constexpr int BitsPerName = 4;

// A second digest, from the first, for the bits a name sets (SplitMix64's finaliser).
std::uint64_t Mixed(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

std::string FieldTooLongText() {
  return "a field of more than " + std::to_string(MaxFieldBytes) + " bytes, the most a field may hold";
}

}  // namespace

TRepeatedNames::TRepeatedNames() = default;

void TRepeatedNames::Add(std::string_view name) {
  if (FBits.empty()) FBits.resize(FilterBits / 64);
  const std::uint64_t digest = std::hash<std::string_view>{}(name);
  const std::uint64_t step = Mixed(digest) | 1;
  bool allSet = true;
  for (int i = 0; i < BitsPerName; ++i) {
    const auto bit = static_cast<std::size_t>((digest + static_cast<std::uint64_t>(i) * step) % FilterBits);
    std::uint64_t& word = FBits[bit / 64];
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    allSet = allSet && (word & mask) != 0;
    word |= mask;
  }
  if (allSet) FKept.insert(digest);
}

bool TRepeatedNames::MayRepeat(std::string_view name) const {
  return FKept.contains(std::hash<std::string_view>{}(name));
}

TRedListReader::TRedListReader(std::string source, const TRedListOptions& options, TFoundEncoding encoding)
    : FSource(std::move(source)),
      FOptions(options),
      // A byte-order mark is skipped but before text asked to be read as CP932.
      FDecoder(encoding.Encoding, options.Encoding != TEncoding::Cp932),
      FRecords(options.Delimiter) {
  if (encoding.FromBytes) FForeign.emplace(encoding.Encoding);
}

void TRedListReader::Add(std::string_view bytes) {
  if (!FFormatChecked && FFirstBytes.size() < FormatMagicLength)
    FFirstBytes.append(bytes.substr(0, FormatMagicLength - FFirstBytes.size()));
  Decode(bytes, false);
}

void TRedListReader::Close() {
  Decode({}, true);
  FRecords.Close();
  FClosed = true;
}

void TRedListReader::Decode(std::string_view bytes, bool last) {
  std::string text;
  FDecoder.Decode(bytes, last, text);
  if (FForeign) FForeign->Decode(bytes, last);
  FRecords.Add(text);
  // The header's text is kept whole until it is read, for HeaderFault.
  if (!FColumns) FHeaderText.append(text);
}

void TRedListReader::Warn(std::string message) {
  TRedListItem item;
  item.Kind = TRedListItem::TKind::Warning;
  item.Warning = std::move(message);
  FReady.push_back(std::move(item));
}

TRedListItem TRedListReader::Next() {
  if (!FFormatChecked) {
    if (FFirstBytes.size() < FormatMagicLength && !FClosed) return {};
    RefuseOtherFormats(FFirstBytes, FSource);
    FFormatChecked = true;
    if (FDecoder.Encoding() == TEncoding::Cp932)
      Warn("vanterra-batch: " + FSource + ": read as CP932 (Shift_JIS) text, converted to UTF-8");
  }
  for (;;) {
    if (!FReady.empty()) {
      TRedListItem item = std::move(FReady.front());
      FReady.pop_front();
      return item;
    }
    if (!FColumns) {
      if (!ReadHeader()) return {};
      continue;
    }
    TCsvRecord record;
    const TCsvStep step = FRecords.Next(record);
    if (step != TCsvStep::Record) {
      TRedListItem item;
      item.Kind = step == TCsvStep::End ? TRedListItem::TKind::End : TRedListItem::TKind::More;
      return item;
    }
    ReadRow(record);
  }
}

bool TRedListReader::ReadHeader() {
  TCsvRecord header;
  const TCsvStep step = FRecords.Next(header);
  if (step == TCsvStep::More) return false;
  if (step == TCsvStep::End) throw TRedListError(FSource + ": no header row");
  const std::string at = FSource + ":" + std::to_string(header.Line) + ": ";
  if (HoldsBadLine(header)) throw TRedListError(at + "the header holds " + UndecodableText());
  if (!header.Error.empty()) throw TRedListError(at + "the header: " + header.Error);
  if (header.FieldTooLong) throw TRedListError(at + "the header holds " + FieldTooLongText());
  try {
    FColumns = TColumns::FromHeader(header.Fields, FOptions.GenerationColumn);
  } catch (const std::invalid_argument& e) {
    throw TRedListError(at + HeaderFault(e.what()));
  }
  FHeaderText.clear();
  FHeaderText.shrink_to_fit();
  TRedListItem columns;
  columns.Kind = TRedListItem::TKind::Header;
  for (const auto& [position, name] : FColumns->Assessor) columns.AssessorColumns.push_back(name);
  FReady.push_back(std::move(columns));
  // The assessor's columns the program does not know are named, for a
  // misspelt column of its own: ten named, the rest counted (a header of a
  // million columns is no list to read).
  constexpr int NamedUnknown = 10;
  int named = 0;
  int unnamed = 0;
  for (const auto& [position, name] : FColumns->Unused) {
    if (Trimmed(name).empty()) {
      ++unnamed;
    } else if (std::find(KnownAssessorColumns.begin(), KnownAssessorColumns.end(), ColumnKey(name)) ==
                   KnownAssessorColumns.end() &&
               ++named <= NamedUnknown) {
      Warn(at + "warning: column " + QuotedText(name) + " is not read; kept as the assessor's");
    }
  }
  const auto columnsText = [](int n) { return std::to_string(n) + (n == 1 ? " column" : " columns"); };
  if (named > NamedUnknown) Warn(at + "warning: " + columnsText(named - NamedUnknown) + " more not read; kept");
  if (unnamed > 0) Warn(at + "warning: " + columnsText(unnamed) + " without a name not used");
  return true;
}

// Says why a header without the needed columns fails, where another
// delimiter would have found them. The header's record ends no later when
// read with another delimiter (a quote that opens a field there opens none
// here, and the header read here is well-formed), so the text so far holds it.
std::string TRedListReader::HeaderFault(const std::string& fault) const {
  for (const auto& [delimiter, name] : {std::pair{';', "semicolons"}, std::pair{'\t', "tabs"}}) {
    if (delimiter == FOptions.Delimiter) continue;
    TCsvReader reader({}, delimiter);
    TCsvRecord header;
    if (reader.Step(FHeaderText, true, header) != TCsvStep::Record || !header.Error.empty()) continue;
    try {
      TColumns::FromHeader(header.Fields, FOptions.GenerationColumn);
      return fault + "; the file seems to be separated by " + name + " (use --delimiter " +
             (delimiter == ';' ? "';'" : "tab") + ")";
    } catch (const std::invalid_argument&) {
    }
  }
  return fault;
}

// Whether the record spans one of `lines` (ascending).
bool HoldsLine(const std::vector<int>& lines, const TCsvRecord& record) {
  const auto line = std::lower_bound(lines.begin(), lines.end(), record.Line);
  return line != lines.end() && *line <= record.LastLine;
}

// What a row holding a bad line holds. The record is read whole, so both
// decoders have passed its lines (TTextDecoder::Line).
std::string TRedListReader::BadRowText(const TCsvRecord& record) const {
  if (!FForeign || !HoldsLine(FForeign->Lines(FDecoder), record)) return "the row holds " + UndecodableText();
  const bool cp932 = FDecoder.Encoding() == TEncoding::Cp932;
  return std::string("the row is ") + EncodingName(cp932 ? TEncoding::Utf8 : TEncoding::Cp932) +
         " text in a file read as " + EncodingName(FDecoder.Encoding()) + " (save the file in one encoding)";
}

bool TRedListReader::HoldsBadLine(const TCsvRecord& record) const {
  return HoldsLine(FDecoder.BadLines(), record) ||
         (FForeign && FForeign->AreBad() && HoldsLine(FForeign->Lines(FDecoder), record));
}

std::string TRedListReader::UndecodableText() const {
  if (FOptions.Encoding || FDecoder.Encoding() == TEncoding::Cp932)
    return std::string("bytes that are no ") + EncodingName(FDecoder.Encoding()) + " text";
  return "bytes that are neither UTF-8 nor CP932 (Shift_JIS) text";
}

void TRedListReader::ReadRow(const TCsvRecord& record) {
  FDecoder.ForgetLinesBefore(record.Line);
  if (FForeign) FForeign->ForgetLinesBefore(record.Line);
  if (record.IsBlank()) return;
  TRedListItem item;
  item.Kind = TRedListItem::TKind::Failure;
  item.Failure.Line = record.Line;
  if (HoldsBadLine(record)) {
    item.Failure.What = BadRowText(record);
  } else if (!record.Error.empty()) {
    item.Failure.What = "malformed quoting: " + record.Error;
  } else if (record.FieldTooLong) {
    item.Failure.What = "the row holds " + FieldTooLongText();
  } else {
    try {
      item.Taxon = ReadTaxon(record, *FColumns, FOptions.DefaultRuns);
      item.Kind = TRedListItem::TKind::Taxon;
    } catch (const TRowError& e) {
      item.Failure.What = "column " + e.Column + ": " + e.what();
    }
  }
  // The taxon's name, where the row is text and its cell could be read, names a row that failed.
  if (item.Kind == TRedListItem::TKind::Failure && !HoldsBadLine(record) &&
      FColumns->Taxon < static_cast<int>(record.Fields.size()))
    item.FailedTaxon = std::string(Trimmed(record.Fields[static_cast<std::size_t>(FColumns->Taxon)]));
  // A row over several lines that fails gives up its first line only: its
  // opening quote was likely a slip, and the lines it took in are rows.
  if (item.Kind == TRedListItem::TKind::Failure && record.LastLine > record.Line) {
    item.Failure.What += "; a quote opened on this line took in the lines to " + std::to_string(record.LastLine) +
                         ", read again as rows";
    FRecords.RereadAfterFirstLine();
  }
  const TTaxon& taxon = item.Taxon;
  if (item.Kind == TRedListItem::TKind::Taxon && (FWatched == nullptr || FWatched->MayRepeat(taxon.Name))) {
    if (const auto [first, isNew] = FFirstLine.emplace(taxon.Name, taxon.Line); !isNew)
      Warn(FSource + ":" + std::to_string(taxon.Line) + ": warning: taxon \"" + ShownName(taxon.Name) +
           "\" is also on line " + std::to_string(first->second));
  }
  FReady.push_back(std::move(item));
}

TRedList ReadRedList(std::string_view bytes, const std::string& source, const TRedListOptions& options,
                     const std::function<void(const std::string&)>& warn) {
  TRedListReader reader(source, options, RedListEncoding(bytes, options));
  reader.Add(bytes);
  reader.Close();
  TRedList list;
  for (TRedListItem item = reader.Next(); item.Kind != TRedListItem::TKind::End; item = reader.Next()) {
    switch (item.Kind) {
      case TRedListItem::TKind::Taxon:
        list.Taxa.push_back(std::move(item.Taxon));
        break;
      case TRedListItem::TKind::Failure:
        list.Failures.push_back(std::move(item.Failure));
        break;
      case TRedListItem::TKind::Warning:
        warn(item.Warning);
        break;
      case TRedListItem::TKind::Header:
        list.AssessorColumns = std::move(item.AssessorColumns);
        break;
      case TRedListItem::TKind::More:
      case TRedListItem::TKind::End:
        break;
    }
  }
  return list;
}

TFoundEncoding RedListEncoding(std::string_view bytes, const TRedListOptions& options) {
  return options.Encoding ? TFoundEncoding{*options.Encoding, false} : FindEncoding(bytes);
}

std::string RowFailureText(const std::string& source, const TRowFailure& failure) {
  return source + ":" + std::to_string(failure.Line) + ": " + failure.What;
}
