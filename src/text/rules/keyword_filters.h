#pragma once
// Keyword filters: does a text hold any of a list of keyword lines.

#include <QString>

namespace hv {

// Match types of the filter windows' radio buttons.
enum KeywordMatch : int {
    keyword_words = 1, // "поиск слов(а)": every word of a line occurs; "*" at a word's end or
                       // start lets it be a word's beginning or end
    keyword_occurrence = 2, // "поиск вхождения": a line occurs as a piece of the text
    keyword_exact = 3, // "точное соответствие": a line equals the trimmed text
};

// True when some keyword line of `keywords` matches `text` by `matchtype` (any other value
// matches nothing). `wordchars` holds, one a line, further characters that count as part of a
// word in the word search. Letters compare without regard to case; the empty text never matches.
bool matchkeywords(const QString& text, const QString& keywords, const QString& wordchars,
                   int matchtype);

} // namespace hv
