/*
 * Tests a text against a list of keyword lines, where one matching line is enough. Text and
 * keywords are lower-cased first, then the match type picks whole words, a substring or equality.
 * For whole words the text is turned into a blank-delimited word list, so word borders become
 * plain characters that a substring search can test.
 */
#include "text/rules/keyword_filters.h"

#include "text/core/letter_case.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

#include <QSet>

namespace hv {

namespace {

// The words of the lower-cased text, each as blank, word, blank, all joined: one pass, so each
// keyword part then costs one substring search.
QString wordlist(const QString& lowered, const QString& wordchars)
{
    QSet<char16_t> extra;
    for (const QString& line : splitlines(wordchars))
        if (line.size() == 1)
            extra.insert(line[0].unicode()); // a longer line never equals one character
    auto isword = [&](QChar c) {
        return isletter(c) || isdigitchar(c) || extra.contains(c.unicode());
    };

    QString out;
    out.reserve(lowered.size() + 2 * (lowered.size() / 2 + 1));
    qsizetype start = -1;
    const qsizetype n = lowered.size();
    // The extra step at i == n closes a word that runs to the end of the text.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && isword(lowered[i])) {
            if (start < 0) start = i;
        } else if (start >= 0) {
            out += u' ';
            out += QStringView(lowered).mid(start, i - start);
            out += u' ';
            start = -1;
        }
    }
    return out;
}

// A line matches when all its parts are found, in whatever order. A part holding a character that
// doesn't count as part of a word can't be found, because the word list leaves such characters
// out.
bool matchwords(const QString& lowered, const QString& keywords, const QString& wordchars)
{
    const QString words = wordlist(lowered, wordchars);
    for (const QString& rawline : splitlines(keywords)) {
        const QString line = trimtext(rawline);
        if (line.isEmpty()) continue;
        bool all = true;
        for (QString part : line.split(u' ', Qt::SkipEmptyParts)) {
            QString before = QStringLiteral(" "), after = QStringLiteral(" ");
            // A star drops the blank on its side: "auto*" looks for " auto" and finds it in "
            // automatic ". A lone "*" leaves one blank to look for, so it matches as soon as the
            // text has a word.
            if (part.startsWith(u'*')) {
                part.remove(0, 1);
                before.clear();
            }
            if (part.endsWith(u'*')) {
                part.chop(1);
                after.clear();
            }
            // "**" leaves nothing to look for, and nothing is never found.
            if (pos1(before + part + after, words) == 0) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

} // namespace

bool matchkeywords(const QString& text, const QString& keywords, const QString& wordchars,
                   int matchtype)
{
    if (text.isEmpty()) return false;
    const QString lowkeys = lowercasetext(keywords);
    switch (matchtype) {
    case keyword_words:
        return matchwords(lowercasetext(text), lowkeys, wordchars);
    case keyword_occurrence: {
        const QString lowered = lowercasetext(text);
        for (const QString& line : splitlines(lowkeys))
            if (pos1(line, lowered) > 0) return true;
        return false;
    }
    case keyword_exact: {
        const QString trimmed = trimtext(lowercasetext(text));
        // Only the text is trimmed; the keyword lines are compared with whatever blanks they have.
        return splitlines(lowkeys).contains(trimmed);
    }
    default:
        return false;
    }
}

} // namespace hv
