// Reading red lists as files come: encodings, CSV records, header names, counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "redlist/Csv.h"
#include "redlist/TaxonRow.h"
#include "redlist/TextEncoding.h"
#include "tests/ParamNames.h"

namespace {

struct EncodingCase {
  const char* name;
  std::string bytes;
  std::optional<TEncoding> asked;
  std::string text;
  TEncoding read;
  std::vector<int> badLines;
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, AreDetectedAndConverted) {
  const TDecodedText decoded = DecodeText(GetParam().bytes, GetParam().asked);
  EXPECT_EQ(decoded.Utf8, GetParam().text);
  EXPECT_EQ(decoded.Encoding, GetParam().read);
  EXPECT_EQ(decoded.BadLines, GetParam().badLines);
}

// Bytes that come in slices of any size, split inside a character, a CR LF
// or a byte-order mark, give the same text and bad lines.
TEST_P(Encodings, AreTheSameInSlices) {
  const std::string& bytes = GetParam().bytes;
  const TDecodedText whole = DecodeText(bytes, GetParam().asked);
  for (std::size_t size = 1; size <= 5; ++size) {
    TEncodingGuess guess;
    for (std::size_t at = 0; at < bytes.size(); at += size) guess.Add(std::string_view(bytes).substr(at, size));
    const TFoundEncoding found = GetParam().asked ? TFoundEncoding{*GetParam().asked, false} : guess.Found();
    TTextDecoder decoder(found.Encoding, GetParam().asked != TEncoding::Cp932);
    TForeignLines foreign(found.Encoding);
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += size) {
      decoder.Decode(std::string_view(bytes).substr(at, size), false, text);
      foreign.Decode(std::string_view(bytes).substr(at, size), false);
    }
    decoder.Decode({}, true, text);
    foreign.Decode({}, true);
    EXPECT_EQ(text, GetParam().text) << "slices of " << size;
    EXPECT_EQ(decoder.Encoding(), GetParam().read) << "slices of " << size;
    const std::vector<int> foreignLines = found.FromBytes ? foreign.Lines(decoder) : std::vector<int>{};
    std::vector<int> bad = decoder.BadLines();
    if (foreign.AreBad()) bad.insert(bad.end(), foreignLines.begin(), foreignLines.end());
    std::sort(bad.begin(), bad.end());
    bad.erase(std::unique(bad.begin(), bad.end()), bad.end());
    EXPECT_EQ(bad, GetParam().badLines) << "slices of " << size;
    EXPECT_EQ(foreignLines, whole.ForeignLines) << "slices of " << size;
  }
}

const std::string Katakuri = "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAF\xE3\x83\xAA";  // カタクリ
const std::string KatakuriCp932 = "\x83\x4A\x83\x5E\x83\x4E\x83\x8A";
const std::string Code = "\xEF\xBD\xBA\xEF\xBD\xB0\xEF\xBE\x84\xEF\xBE\x9E";  // ｺｰﾄﾞ, half-width
const std::string CodeCp932 = "\xBA\xB0\xC4\xDE";
const std::string Omote = "\xE8\xA1\xA8";  // 表, whose second CP932 byte is a backslash
const std::string OmoteCp932 = "\x95\x5C";
const std::string Bad = "\xEF\xBF\xBD";  // U+FFFD

constexpr auto Utf8 = TEncoding::Utf8;
constexpr auto Cp932 = TEncoding::Cp932;

INSTANTIATE_TEST_SUITE_P(
    Files, Encodings,
    ::testing::Values(
        EncodingCase{"Ascii", "taxon,a1\n", std::nullopt, "taxon,a1\n", Utf8, {}},
        EncodingCase{"Utf8", Katakuri + ",3\n", std::nullopt, Katakuri + ",3\n", Utf8, {}},
        EncodingCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFtaxon", std::nullopt, "taxon", Utf8, {}},
        EncodingCase{"HalfWidthKatakanaFirstIsNoByteOrderMark", Code + ",a1\n", std::nullopt, Code + ",a1\n", Utf8, {}},
        EncodingCase{"Cp932Detected",
                     "taxon\r\n" + KatakuriCp932 + "\r\n" + OmoteCp932 + CodeCp932,
                     std::nullopt,
                     "taxon\r\n" + Katakuri + "\r\n" + Omote + Code,
                     Cp932,
                     {}},
        EncodingCase{"Cp932Asked", "\xE3\x81", Cp932, "\xE7\xB8\xBA", Cp932, {}},
        EncodingCase{"Utf8AskedLeavesBadLines",
                     "a\n" + KatakuriCp932 + "\nb",
                     Utf8,
                     "a\n" + Bad + "J" + Bad + "^" + Bad + "N" + Bad + Bad + "\nb",
                     Utf8,
                     {2}},
        EncodingCase{
            "NeitherNamesTheLine", "ok\n\xFF\xFE\nok\n", std::nullopt, "ok\n" + Bad + Bad + "\nok\n", Utf8, {2}},
        EncodingCase{"MostlyCp932",
                     KatakuriCp932 + "\n\xFF\n" + KatakuriCp932 + "\n",
                     std::nullopt,
                     Katakuri + "\n" + Bad + "\n" + Katakuri + "\n",
                     Cp932,
                     {2}},
        EncodingCase{"LinesEndInCrAlone", "a\r\r\xFF\rb", std::nullopt, "a\r\r" + Bad + "\rb", Utf8, {3}},
        EncodingCase{"OverlongAndSurrogateAreNoUtf8",
                     "\xC0\xAF\n\xED\xA0\x80",
                     Utf8,
                     Bad + Bad + "\n" + Bad + Bad + Bad,
                     Utf8,
                     {1, 2}},
        EncodingCase{"Cp932OddSingleBytesRefused", "\x80\xA0\xFD", Cp932, Bad + Bad + Bad, Cp932, {1}},
        EncodingCase{"Cp932AfterAByteOrderMark",
                     "\xEF\xBB\xBFtaxon\n" + KatakuriCp932 + "\n",
                     std::nullopt,
                     "taxon\n" + Katakuri + "\n",
                     Cp932,
                     {}}),
    TByName());

// Rows pasted in from a file in the other encoding are named, whichever
// encoding the file is read in: the one more of its lines are text in alone.
TEST(Encodings, RowsInTheOtherEncodingAreNamed) {
  const std::string cp932Rows =
      "taxon\n" + KatakuriCp932 + "\n" + Katakuri + "\n" + KatakuriCp932 + "\n" + Katakuri + "\n" + OmoteCp932 + "\n";
  const TDecodedText cp932 = DecodeText(cp932Rows, std::nullopt);
  EXPECT_EQ(cp932.Encoding, Cp932);
  EXPECT_EQ(cp932.BadLines, (std::vector<int>{3, 5}));
  EXPECT_EQ(cp932.ForeignLines, (std::vector<int>{3, 5}));
  const std::string utf8Rows = "taxon\n" + Katakuri + "\n" + KatakuriCp932 + "\n\xFF\n" + Omote + "\n";
  const TDecodedText utf8 = DecodeText(utf8Rows, std::nullopt);
  EXPECT_EQ(utf8.Encoding, Utf8);
  EXPECT_EQ(utf8.BadLines, (std::vector<int>{3, 4}));
  EXPECT_EQ(utf8.ForeignLines, (std::vector<int>{3}));
  EXPECT_TRUE(DecodeText(cp932Rows, Cp932).ForeignLines.empty()) << "as asked";
}

struct Record {
  std::vector<std::string> fields;
  int line;
  int lastLine;
  std::string error;
};

struct CsvCase {
  const char* name;
  std::string text;
  char delimiter;
  std::vector<Record> records;
};

void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }

using CsvRecords = ::testing::TestWithParam<CsvCase>;

TEST_P(CsvRecords, AreReadWithTheirLines) {
  TCsvReader reader(GetParam().text, GetParam().delimiter);
  TCsvRecord record;
  std::size_t n = 0;
  while (reader.Next(record)) {
    ASSERT_LT(n, GetParam().records.size()) << "one record too many, at line " << record.Line;
    const Record& expected = GetParam().records[n++];
    EXPECT_EQ(record.Fields, expected.fields) << "record " << n;
    EXPECT_EQ(record.Line, expected.line) << "record " << n;
    EXPECT_EQ(record.LastLine, expected.lastLine) << "record " << n;
    EXPECT_EQ(record.Error, expected.error) << "record " << n;
  }
  EXPECT_EQ(n, GetParam().records.size());
}

// The text in pieces, the records given out as soon as they are whole: the
// same records, with their lines and errors.
TEST_P(CsvRecords, AreTheSameInPieces) {
  const std::string& text = GetParam().text;
  for (std::size_t size = 1; size <= 4; ++size) {
    TCsvStream stream(GetParam().delimiter);
    std::vector<Record> read;
    TCsvRecord record;
    for (std::size_t at = 0;; at += size) {
      if (at < text.size()) {
        stream.Add(std::string_view(text).substr(at, size));
      } else {
        stream.Close();
      }
      TCsvStep step;
      while ((step = stream.Next(record)) == TCsvStep::Record)
        read.push_back({record.Fields, record.Line, record.LastLine, record.Error});
      if (step == TCsvStep::End) break;
      ASSERT_LT(at, text.size() + size) << "no end after the text is closed";
    }
    ASSERT_EQ(read.size(), GetParam().records.size()) << "pieces of " << size;
    for (std::size_t n = 0; n < read.size(); ++n) {
      const Record& expected = GetParam().records[n];
      EXPECT_EQ(read[n].fields, expected.fields) << "pieces of " << size << ", record " << n + 1;
      EXPECT_EQ(read[n].line, expected.line) << "pieces of " << size << ", record " << n + 1;
      EXPECT_EQ(read[n].lastLine, expected.lastLine) << "pieces of " << size << ", record " << n + 1;
      EXPECT_EQ(read[n].error, expected.error) << "pieces of " << size << ", record " << n + 1;
    }
  }
}

const std::string TextAfterQuote = "text after the closing quote of a field";

INSTANTIATE_TEST_SUITE_P(
    Texts, CsvRecords,
    ::testing::Values(
        CsvCase{"Empty", "", ',', {}},
        CsvCase{"QuotesAndLineBreaks",
                "taxon,a1\r\n\"Lilium, sp. \"\"A\"\"\",3\n\"two\nlines\",\nlast",
                ',',
                {{{"taxon", "a1"}, 1, 1, ""},
                 {{"Lilium, sp. \"A\"", "3"}, 2, 2, ""},
                 {{"two\nlines", ""}, 3, 4, ""},
                 {{"last"}, 5, 5, ""}}},
        CsvCase{"CrAloneEndsLines",
                "taxon,a1\rA,1\r\"x\ry\",2\r",
                ',',
                {{{"taxon", "a1"}, 1, 1, ""}, {{"A", "1"}, 2, 2, ""}, {{"x\ry", "2"}, 3, 4, ""}}},
        CsvCase{"BlankLines", "\n\r\n,,\n", ',', {{{""}, 1, 1, ""}, {{""}, 2, 2, ""}, {{"", "", ""}, 3, 3, ""}}},
        CsvCase{"SpacesAroundQuotesDropped", " \"a, b\" ,1\n", ',', {{{"a, b", "1"}, 1, 1, ""}}},
        CsvCase{"TextAfterAClosingQuote",
                "x,\"Hey, I missed \" it\",3\nnext,1\n",
                ',',
                {{{}, 1, 1, TextAfterQuote}, {{"next", "1"}, 2, 2, ""}}},
        CsvCase{"QuoteInsideAPlainField",
                "5\" pot,1\r\nnext,1",
                ',',
                {{{}, 1, 1, "a quote inside a field that is not quoted"}, {{"next", "1"}, 2, 2, ""}}},
        CsvCase{"MalformedAfterALineBreakInQuotesGivesUpOneLine",
                "\"a\nb\"c,1\nnext\n",
                ',',
                {{{}, 1, 1, TextAfterQuote},
                 {{}, 2, 2, "a quote inside a field that is not quoted"},
                 {{"next"}, 3, 3, ""}}},
        CsvCase{"QuoteOpenOverRowsGivesUpOneLine",
                "a,\"1,0\nb,2\nc,3\nd,4\"x,\ne,5\n",
                ',',
                {{{}, 1, 1, TextAfterQuote},
                 {{"b", "2"}, 2, 2, ""},
                 {{"c", "3"}, 3, 3, ""},
                 {{}, 4, 4, "a quote inside a field that is not quoted"},
                 {{"e", "5"}, 5, 5, ""}}},
        CsvCase{"UnclosedQuoteGivesUpOneLine",
                "a,\"open\nb,1\n",
                ',',
                {{{}, 1, 1, "a quoted field is not closed"}, {{"b", "1"}, 2, 2, ""}}},
        CsvCase{"Semicolons", "a;\"b;c\";d,e\n", ';', {{{"a", "b;c", "d,e"}, 1, 1, ""}}},
        CsvCase{"Tabs", "a\t b \t\"c\td\"\n", '\t', {{{"a", " b ", "c\td"}, 1, 1, ""}}}),
    TByName());

// Cells a spreadsheet would read as formulas are made text; the rest, and
// rows without such cells, stay byte for byte.
TEST(SpreadsheetRow, FormulasBecomeText) {
  for (const auto& [row, safe] : std::vector<std::pair<std::string, std::string>>{
           {"=cmd|' /c calc'!A0,1", "'=cmd|' /c calc'!A0,1"},
           {"\"=HYPERLINK(\"\"http://x\"\", \"\"y\"\")\",2", "\"'=HYPERLINK(\"\"http://x\"\", \"\"y\"\")\",2"},
           {"@SUM(1+1),+1,-1,\t1,\"\r1\"", "'@SUM(1+1),'+1,'-1,'\t1,\"'\r1\""},
           {"Alpha,30,0.5,-,\"EN (VU\xE2\x80\x93"
            "CR)\",",
            "Alpha,30,0.5,-,\"EN (VU\xE2\x80\x93"
            "CR)\","},
           {"a = b,c@d", "a = b,c@d"}})
    EXPECT_EQ(SpreadsheetRow(row), safe) << row;
}

TEST(CsvField, IsQuotedOnlyWhereNeeded) {
  EXPECT_EQ(CsvField("plain name"), "plain name");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvField("two\rlines"), "\"two\rlines\"");
}

TEST(ColumnKey, IgnoresCaseSurroundingSpacesAndSpaceOrUnderscore) {
  for (const char* name : {"generation_years", "Generation_years", "generation years", " GENERATION  YEARS ",
                           "generation__years", "\tGeneration_ years"})
    EXPECT_EQ(ColumnKey(name), "generation_years") << name;
  EXPECT_EQ(ColumnKey(" Runs"), "runs");
  EXPECT_EQ(ColumnKey("generationyears"), "generationyears");
}

TEST(Columns, OddHeadersAreFoundAndTheRestListed) {
  const TColumns columns = TColumns::FromHeader(
      {"Taxon ", "A1", "a2", "a3", "a4", "C1", "c2", "c3", "c4", "c5", "c6", "Runs", "note", "Generation years", ""});
  EXPECT_EQ(columns.Taxon, 0);
  EXPECT_EQ(columns.Abundance[0], 1);
  EXPECT_EQ(columns.Changes[0], 5);
  EXPECT_EQ(columns.Runs, 11);
  EXPECT_EQ(columns.GenerationYears, 13);
  EXPECT_EQ(columns.Unused, (std::vector<std::pair<int, std::string>>{{12, "note"}, {14, ""}}));
}

TEST(Columns, NamedTwiceIsAnError) {
  try {
    TColumns::FromHeader({"taxon", "a1", "a2", "a3", "a4", "c1", "c2", "c3", "c4", "c5", "c6", "runs", "Runs "});
    FAIL() << "expected std::invalid_argument";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "the header names column \"runs\" twice: \"runs\" and \"Runs \"");
  }
}

// A column the reader takes for counts, runs or names cannot be named for
// the generation lengths: its counts would be read as years.
TEST(Columns, TheGenerationColumnCannotBeOneReadForSomethingElse) {
  const std::vector<std::string> header = {"taxon", "a1", "a2", "a3", "a4",   "c1",      "c2",
                                           "c3",    "c4", "c5", "c6", "runs", "unknown", "protected_a2"};
  for (const char* name : {"a1", "A1", " c6 ", "runs", "taxon", "unknown", "protected a2"}) {
    try {
      TColumns::FromHeader(header, name);
      ADD_FAILURE() << name << " taken for the generation lengths";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), "column \"" + std::string(name) + "\" is read as " + ColumnKey(name) +
                              ", so it cannot hold the generation lengths too");
    }
  }
}

// A generation column the user names is read in place of generation_years
// (which is then one more column left unused), its row errors say its name,
// and a header without it is refused.
TEST(Columns, TheGenerationColumnNamedIsReadAndRequired) {
  const std::vector<std::string> header = {
      "taxon", "a1", "a2", "a3", "a4", "c1", "c2", "c3", "c4", "c5", "c6", "generation_years", " Gen length "};
  const TColumns named = TColumns::FromHeader(header, "gen_length");
  EXPECT_EQ(named.GenerationYears, 12);
  EXPECT_EQ(named.Unused, (std::vector<std::pair<int, std::string>>{{11, "generation_years"}}));
  EXPECT_EQ(TColumns::FromHeader(header).GenerationYears, 11);

  TCsvRecord row;
  row.Line = 2;
  row.Fields = {"T", "1", "0", "0", "0", "1", "0", "0", "0", "0", "1", "12", "-3"};
  try {
    ReadTaxon(row, named, 100);
    FAIL() << "expected TRowError";
  } catch (const TRowError& e) {
    EXPECT_EQ(e.Column, "Gen length");
  }
  row.Fields.back() = "4.5";
  EXPECT_EQ(ReadTaxon(row, named, 100).GenerationYears, 4.5);

  try {
    TColumns::FromHeader(header, "GL");
    FAIL() << "expected std::invalid_argument";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "the header has no column \"gl\"");
  }
}

TTaxon ReadRow(const std::string& header, const std::string& row) {
  const std::string text = header + "\n" + row + "\n";
  TCsvReader reader(text);
  TCsvRecord head;
  TCsvRecord record;
  reader.Next(head);
  reader.Next(record);
  return ReadTaxon(record, TColumns::FromHeader(head.Fields), 10000);
}

TEST(Rows, OptionalColumnsUnderOddNamesAreRead) {
  const TTaxon taxon =
      ReadRow("Taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6, Runs ,Generation years", "x,1,0,0,0,1,0,0,0,0,0,50,40");
  EXPECT_EQ(taxon.Runs, 50);
  EXPECT_EQ(taxon.GenerationYears, 40.0);
}

TEST(Rows, ProtectedMeshesAreReadAndNoMoreThanTheirClassHas) {
  const std::string header = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,Protected a2,protected_a4";
  EXPECT_EQ(ReadRow(header, "x,3,2,0,1,1,0,0,0,0,0,2,").Protected, (std::array<std::int32_t, 4>{0, 2, 0, 0}));
  struct TCase {
    std::string Row;
    std::string Column;
    std::string Message;
  };
  const std::vector<TCase> cases{
      {"x,3,2,0,1,1,0,0,0,0,0,3,0", "protected_a2", "more protected meshes than a2 meshes: 3 > 2"},
      {"x,3,2,0,1,1,0,0,0,0,0,0,-1", "protected_a4", "negative count: -1"},
      {"x,3,2,0,1,1,0,0,0,0,0,one,0", "protected_a2", "not a whole number: \"one\""},
  };
  for (const TCase& k : cases) {
    try {
      ReadRow(header, k.Row);
      ADD_FAILURE() << "expected TRowError for " << k.Row;
    } catch (const TRowError& e) {
      EXPECT_EQ(e.Column, k.Column) << k.Row;
      EXPECT_EQ(std::string(e.what()), k.Message) << k.Row;
    }
  }
}

TEST(Rows, CountsAreDecimalWithSpacesAroundAllowed) {
  const TTaxon taxon = ReadRow("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6", " x , 16 ,+2,010,0,1,0,0,0,0,0");
  EXPECT_EQ(taxon.Name, "x");
  EXPECT_EQ(taxon.Abundance, (std::array<std::int32_t, 4>{16, 2, 10, 0}));
}

}  // namespace
