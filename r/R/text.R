# Text as the native code reads it: UTF-8 in any locale. A string R marks as
# UTF-8 or Latin-1 is converted; one of "bytes" is taken as its bytes, as the
# program takes a file's; an unmarked one is the session's text, converted
# from its encoding, but where the session is ASCII (the C locale) its bytes
# are taken as they are, since text that reaches such a session from a UTF-8
# file or terminal is UTF-8 there. Bytes that are no UTF-8 text stay; the
# caller finds them with validUTF8().
as_utf8 <- function(text) {
  text <- as.character(text)
  encoding <- Encoding(text)
  as_is <- encoding == "bytes" | (encoding == "unknown" & ascii_session())
  Encoding(text)[as_is] <- "UTF-8"
  text[!as_is] <- enc2utf8(text[!as_is])
  text
}

ascii_session <- function() {
  !l10n_info()[["UTF-8"]] && !l10n_info()[["Latin-1"]] && toupper(l10n_info()[["codeset"]]) %in%
    c("ANSI_X3.4-1968", "US-ASCII", "ASCII", "")
}

# Which of `names` is `wanted`, compared as UTF-8 in any locale.
same_text <- function(names, wanted) {
  !is.na(names) & as_utf8(names) == as_utf8(wanted)
}

# What a session that cannot show the names should be told: NULL in a UTF-8 one.
locale_advice <- function() {
  if (l10n_info()[["UTF-8"]]) return(NULL)
  paste0("vanterra: this R session's locale (", l10n_info()[["codeset"]], ") is not UTF-8: names in Japanese ",
         "print as <U+30AB> and the like. Start R with LANG=C.UTF-8 (or another UTF-8 locale) to see them; ",
         "names are matched either way.")
}
