// Reading whole red lists: what a file gives (taxa, failed rows, warnings, or
// why it cannot be read), and the same whether its bytes come whole or in
// slices of any size.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "redlist/RedListReader.h"
#include "redlist/ShownText.h"
#include "tests/ParamNames.h"

namespace {

// Everything the reader gives, one line an item: "taxon LINE NAME RUNS",
// "failure LINE WHAT", "warning MESSAGE", or "error MESSAGE" last.
std::vector<std::string> Transcript(const std::string& bytes, const TRedListOptions& options, std::size_t slice,
                                    const TRepeatedNames* watched = nullptr) {
  TRedListReader reader("list.csv", options, RedListEncoding(bytes, options));
  reader.WatchOnly(watched);
  std::vector<std::string> lines;
  std::size_t at = 0;
  try {
    for (;;) {
      const TRedListItem item = reader.Next();
      switch (item.Kind) {
        case TRedListItem::TKind::Header:
          if (!item.AssessorColumns.empty()) {
            std::string columns = "columns";
            for (const std::string& name : item.AssessorColumns) columns += " " + name;
            lines.push_back(columns);
          }
          break;
        case TRedListItem::TKind::Taxon:
          lines.push_back("taxon " + std::to_string(item.Taxon.Line) + " " + item.Taxon.Name + " " +
                          std::to_string(item.Taxon.Runs));
          break;
        case TRedListItem::TKind::Failure:
          lines.push_back("failure " + std::to_string(item.Failure.Line) + " " +
                          (item.FailedTaxon.empty() ? "" : "[" + item.FailedTaxon + "] ") + item.Failure.What);
          break;
        case TRedListItem::TKind::Warning:
          lines.push_back("warning " + item.Warning);
          break;
        case TRedListItem::TKind::More:
          if (at >= bytes.size()) {
            reader.Close();
          } else {
            reader.Add(std::string_view(bytes).substr(at, slice));
            at += slice;
          }
          break;
        case TRedListItem::TKind::End:
          return lines;
      }
    }
  } catch (const TRedListError& e) {
    lines.push_back(std::string("error ") + e.what());
  }
  return lines;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> transcript;
  std::optional<TEncoding> encoding = std::nullopt;
  char delimiter = ',';
};

void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class RedListReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RedListReader, GivesTheSameWholeOrInSlices) {
  const TRedListOptions options{GetParam().encoding, GetParam().delimiter, 50};
  const std::string& bytes = GetParam().bytes;
  EXPECT_EQ(Transcript(bytes, options, bytes.size() + 1), GetParam().transcript);
  for (std::size_t slice : {1, 2, 3, 5, 7, 64})
    EXPECT_EQ(Transcript(bytes, options, slice), GetParam().transcript) << "slices of " << slice;
}

// Watching only the names a reading before found may repeat, as
// vanterra-batch reads a long list, gives the same warnings.
TEST_P(RedListReader, GivesTheSameWatchingTheNamesFoundBefore) {
  const TRedListOptions options{GetParam().encoding, GetParam().delimiter, 50};
  const std::string& bytes = GetParam().bytes;
  TRepeatedNames repeated;
  try {
    for (const TTaxon& taxon : ReadRedList(bytes, "list.csv", options, [](const std::string&) {}).Taxa)
      repeated.Add(taxon.Name);
  } catch (const TRedListError&) {
  }
  EXPECT_EQ(Transcript(bytes, options, 7, &repeated), GetParam().transcript);
}

// Every name that repeats is found; of distinct ones, few look repeated. With
// 2^24 bits and 4 a name, 200,000 names leave a share (1 - e^(-4 * 200000 /
// 2^24))^4 = 4.7e-6 of the others looking repeated, about 1 name; 20 is a
// bound a sound filter does not reach.
TEST(RepeatedNames, FindsEveryNameThatRepeatsAndFewOthers) {
  TRepeatedNames names;
  const auto name = [](int i) { return "Taxon " + std::to_string(i); };
  for (int i = 0; i < 200000; ++i) names.Add(name(i));
  for (int i = 0; i < 1000; i += 10) names.Add(name(i));
  int looksRepeated = 0;
  for (int i = 0; i < 200000; ++i) {
    if (i < 1000 && i % 10 == 0) {
      EXPECT_TRUE(names.MayRepeat(name(i))) << name(i);
    } else if (names.MayRepeat(name(i))) {
      ++looksRepeated;
    }
  }
  EXPECT_LE(looksRepeated, 20);
  EXPECT_FALSE(TRepeatedNames().MayRepeat("Taxon 0"));
}

const std::string Header = "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,runs\n";
const std::string Row = ",1,0,0,0,1,0,0,0,0,1,\n";
const std::string Katakuri = "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAF\xE3\x83\xAA";
const std::string KatakuriCp932 = "\x83\x4A\x83\x5E\x83\x4E\x83\x8A";
const std::string Neither = "bytes that are neither UTF-8 nor CP932 (Shift_JIS) text";

INSTANTIATE_TEST_SUITE_P(
    Files, RedListReader,
    ::testing::Values(
        ReaderCase{"TaxaWithTheirLines",
                   Header + "Alpha" + Row + "\r\n" + "Beta,1,0,0,0,1,0,0,0,0,1,7\r\n",
                   {"taxon 2 Alpha 50", "taxon 4 Beta 7"}},
        ReaderCase{"ARowWithABadByteFailsAlone",
                   Header + "B\xFF" + Row + "Omega" + Row,
                   {"failure 2 the row holds " + Neither, "taxon 3 Omega 50"}},
        ReaderCase{"BadQuotingAndCountsFailTheirRows",
                   Header + "\"A\"x" + Row + "B,x,0,0,0,1,0,0,0,0,1,\n" + "\"C\nD\"" + Row,
                   {"failure 2 malformed quoting: text after the closing quote of a field",
                    "failure 3 [B] column a1: not a whole number: \"x\"", "taxon 4 C\nD 50"}},
        ReaderCase{"WarningsComeBeforeTheirRow",
                   "taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,note,\nA" + Row + "A" + Row,
                   {"columns note", "warning list.csv:1: warning: column \"note\" is not read; kept as the assessor's",
                    "warning list.csv:1: warning: 1 column without a name not used", "taxon 2 A 50",
                    "warning list.csv:3: warning: taxon \"A\" is also on line 2", "taxon 3 A 50"}},
        ReaderCase{"Cp932IsSaidFirst",
                   Header + KatakuriCp932 + Row,
                   {"warning vanterra-batch: list.csv: read as CP932 (Shift_JIS) text, converted to UTF-8",
                    "taxon 2 " + Katakuri + " 50"}},
        ReaderCase{"Cp932AskedNamesItsBytes",
                   Header + "\x80" + Row,
                   {"warning vanterra-batch: list.csv: read as CP932 (Shift_JIS) text, converted to UTF-8",
                    "failure 2 the row holds bytes that are no CP932 (Shift_JIS) text"},
                   TEncoding::Cp932},
        ReaderCase{"ABadHeaderFailsTheFile",
                   "taxon,\xFF,a1\n" + std::string("A") + Row,
                   {"error list.csv:1: the header holds " + Neither}},
        ReaderCase{"AWorkbookIsToldByItsFirstBytes",
                   std::string("PK\x03\x04", 4) + Header,
                   {"error list.csv seems to be an Excel workbook (.xlsx) or another zip archive, not CSV text; save "
                    "it from the spreadsheet as CSV"}},
        ReaderCase{"APictureIsToldByItsFirstBytes",
                   std::string("\x89PNG\r\n\x1A\n", 8) + Header,
                   {"error list.csv seems to be a PNG image, not CSV text"}},
        ReaderCase{"ADocumentIsToldByItsFirstBytes",
                   "%PDF-1.7\n" + Header,
                   {"error list.csv seems to be a PDF document, not CSV text"}},
        ReaderCase{"ACompressedFileIsToldByItsFirstBytes",
                   std::string("\x1F\x8B\x08\x00", 4) + Header,
                   {"error list.csv seems to be gzip-compressed, not CSV text"}},
        ReaderCase{"ShortFilesAreNoWorkbooks", "PK", {"error list.csv:1: the header has no column \"taxon\""}},
        ReaderCase{"NothingIsNoHeader", "", {"error list.csv: no header row"}},
        ReaderCase{"AnotherDelimiterIsSuggested",
                   "taxon;a1;a2;a3;a4;c1;c2;c3;c4;c5;c6\n\"long\nquoted\";1\n",
                   {"error list.csv:1: the header has no column \"taxon\"; the file seems to be separated by "
                    "semicolons (use --delimiter ';')"}},
        ReaderCase{"TabsAreSuggested",
                   "taxon\ta1\ta2\ta3\ta4\tc1\tc2\tc3\tc4\tc5\tc6\r\n",
                   {"error list.csv:1: the header has no column \"taxon\"; the file seems to be separated by tabs "
                    "(use --delimiter tab)"}},
        ReaderCase{"TabsAsAsked",
                   "taxon\ta1\ta2\ta3\ta4\tc1\tc2\tc3\tc4\tc5\tc6\nA\t1\t0\t0\t0\t1\t0\t0\t0\t0\t1\n",
                   {"taxon 2 A 50"},
                   std::nullopt,
                   '\t'}),
    TByName());

TEST(ReadRedList, SaysTheWarningsBeforeTheFault) {
  std::vector<std::string> warnings;
  const auto warn = [&](const std::string& w) { warnings.push_back(w); };
  EXPECT_THROW(ReadRedList("taxon,a1\n" + KatakuriCp932, "x.csv", {}, warn), TRedListError);
  EXPECT_EQ(warnings,
            std::vector<std::string>{"vanterra-batch: x.csv: read as CP932 (Shift_JIS) text, converted to UTF-8"});
  const TRedList list = ReadRedList(Header + "A" + Row + "B\xFF" + Row, "x.csv", {}, warn);
  ASSERT_EQ(list.Taxa.size(), 1u);
  EXPECT_EQ(list.Taxa[0].Runs, DefaultRunsPerTaxon);
  ASSERT_EQ(list.Failures.size(), 1u);
  EXPECT_EQ(RowFailureText("x.csv", list.Failures[0]), "x.csv:3: the row holds " + Neither);
}

}  // namespace

namespace {

// A field of more than MaxFieldBytes fails its row alone, quoted or not,
// whole or in slices; one of MaxFieldBytes is read.
TEST(RedListReader, AFieldOverTheLimitFailsItsRow) {
  const std::string longest(MaxFieldBytes, 'x');
  // The transcript with the longest field named, so that a failure stays readable.
  const auto read = [&](const std::string& list, std::size_t slice) {
    std::vector<std::string> lines = Transcript(list, {std::nullopt, ',', 50}, slice);
    for (std::string& line : lines)
      for (std::size_t at; (at = line.find(longest)) != std::string::npos;)
        line.replace(at, longest.size(), "<longest>");
    return lines;
  };
  const std::string list = Header + longest + Row + "\"" + longest + "y\"" + Row + "B" + Row + longest + "y" + Row +
                           "\"" + longest + "\n\"\"y\"" + Row + "C" + Row;
  const std::string failure = " the row holds a field of more than 1048576 bytes, the most a field may hold";
  const std::vector<std::string> transcript{
      "taxon 2 <longest> 50", "failure 3" + failure, "taxon 4 B 50", "failure 5" + failure,
      // A quote that takes in lines past the limit is taken for a slip, as
      // any row over lines that fails.
      "failure 6" + failure + "; a quote opened on this line took in the lines to 7, read again as rows",
      "failure 7 malformed quoting: text after the closing quote of a field", "taxon 8 C 50"};
  EXPECT_EQ(read(list, list.size() + 1), transcript);
  EXPECT_EQ(read(list, 4096), transcript);
  EXPECT_EQ(read(Header.substr(0, Header.size() - 1) + ",\"" + longest + "z\"\n" + "B" + Row, 4096),
            std::vector<std::string>{"error list.csv:1: the header holds a field of more than 1048576 bytes, the "
                                     "most a field may hold"});
}

}  // namespace

// A name is shown whole up to ShownNameCharacters characters, and beyond as
// its first ShownNameCharacters - 1 and an ellipsis, cut between characters.
TEST(ShownName, ALongNameEndsInAnEllipsis) {
  const std::string kana = "\xE3\x82\xA2";  // ア, three bytes
  std::string kanaName;
  for (std::size_t i = 0; i < ShownNameCharacters + 1; ++i) kanaName += kana;
  const struct {
    std::string Name;
    std::string Shown;
  } cases[] = {
      {"", ""},
      {"Primula sieboldii", "Primula sieboldii"},
      {std::string(ShownNameCharacters, 'x'), std::string(ShownNameCharacters, 'x')},
      {std::string(ShownNameCharacters + 1, 'x'), std::string(ShownNameCharacters - 1, 'x') + "…"},
      {std::string(1 << 20, 'x'), std::string(ShownNameCharacters - 1, 'x') + "…"},
      {kanaName, kanaName.substr(0, kana.size() * (ShownNameCharacters - 1)) + "…"},
      {kanaName.substr(kana.size()), kanaName.substr(kana.size())},
      {"\xFF" + std::string(ShownNameCharacters, 'x'), "\xFF" + std::string(ShownNameCharacters - 2, 'x') + "…"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.Name), c.Shown) << c.Name.size() << " bytes";
}
