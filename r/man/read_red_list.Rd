\name{read_red_list}
\alias{read_red_list}
\title{Read a Red List from a CSV File}
\description{
  Reads a red list as \code{vanterra-batch} reads it, for \code{\link{assess}}.
}
\usage{
read_red_list(file, encoding = NULL, delimiter = ",")
}
\arguments{
  \item{file}{the CSV file (a header row, then one taxon a row): its name (a
    \code{.gz} file is read uncompressed) or a connection.}
  \item{encoding}{\code{NULL} to find it from the bytes (UTF-8 with or without
    a byte-order mark, or CP932, the Shift_JIS that spreadsheets on Japanese
    Windows save as CSV), or its name as \code{vanterra-batch --encoding}
    takes it, in any case: \code{"utf-8"} or \code{"utf8"}; \code{"cp932"},
    \code{"shift_jis"}, \code{"Shift-JIS"} or \code{"sjis"}.}
  \item{delimiter}{\code{","}, \code{";"}, or a tab as \code{"\\t"} or
    \code{"tab"}, as \code{vanterra-batch --delimiter} takes them.}
}
\details{
  Lines may end in LF, CR LF or CR, and fields may be quoted. Columns are
  found by name without regard to case, the spaces around a name, or a space
  for an underscore (\code{Generation years}); columns not used and taxa
  named twice are warned about (\code{vanterra_warning}s); that a file was
  read as CP932 is a message. Counts are decimal whole numbers. A
  workbook, a folder or a file whose header is not a red list's is an error
  that says what it seems to be.
}
\value{
  A data frame, one row a row of the file in line order, with the columns
  \code{taxon}, \code{a1} \dots \code{a4}, \code{c1} \dots \code{c6},
  \code{runs} (\code{NA} where the row gives none: \code{assess} then uses its
  \code{runs}), \code{generation_years}, \code{unknown}, \code{line} (the row's
  line in the file) and \code{error}: \code{NA}, or why the row cannot be
  assessed (a count that is not a number, malformed quoting, bytes that are
  no text, a NUL byte in a name, which R's text cannot hold), with \code{NA}
  inputs. A warning says how many rows failed. The \code{line} and
  \code{error} columns are marked as the package's own (the attribute
  \code{vanterra_columns}) for \code{assess}.
}
\seealso{\code{\link{assess}}}
\examples{
file <- tempfile(fileext = ".csv")
writeLines(c("taxon,a1,a2,a3,a4,c1,c2,c3,c4,c5,c6,Generation years",
             "Reference survey,100,50,30,20,6,10,20,30,50,100,",
             "\"Lilium sp. \"\"A\"\"\",0,0,0,1,0,0,0,0,0,1,5",
             "Broken,1,2,x,0,0,0,0,0,0,1,"), file)
list <- suppressWarnings(read_red_list(file))
list
assess(list, runs = 500, draws = 50)[, c("taxon", "line", "category", "error")]
}
