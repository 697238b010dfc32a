#include "text/rules/regex_dialect.h"

#include <QRegularExpression>

#include <vector>

namespace hv {

RegexError::RegexError(const QString& pattern, const QString& reason, qsizetype offset)
    : std::runtime_error(QStringLiteral("regular expression \"%1\" does not compile: %2 (at %3)")
                             .arg(pattern, reason)
                             .arg(offset)
                             .toStdString()),
      pattern_(pattern), reason_(reason), offset_(offset)
{
}

namespace {

bool isdigit16(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Rewrites the dialect's defaults into PCRE2 syntax: "$" outside a class becomes "\z" (PCRE2's
// "$" would also match before a final line break) unless an inline "(?m)" is in force, and the
// ranges "а-я" and "А-Я" in a class take in "ё" and "Ё".
QString adaptpattern(const QString& p)
{
    QString out;
    out.reserve(p.size() + 8);
    const qsizetype n = p.size();
    // Multi-line state of each open group; an inline "(?m)" changes the innermost one.
    std::vector<bool> multiline{false};
    bool inclass = false;
    qsizetype i = 0;
    auto copyquoted = [&]() { // at "\Q": everything up to "\E" is literal
        const qsizetype end = p.indexOf(QStringLiteral("\\E"), i + 2);
        const qsizetype stop = end < 0 ? n : end + 2;
        out += QStringView(p).mid(i, stop - i);
        i = stop;
    };
    while (i < n) {
        const QChar c = p[i];
        if (c == u'\\') {
            if (i + 1 < n && p[i + 1] == u'Q') {
                copyquoted();
                continue;
            }
            out += QStringView(p).mid(i, i + 1 < n ? 2 : 1);
            i += 2;
            continue;
        }
        if (inclass) {
            if (c == u'[' && i + 1 < n && p[i + 1] == u':') { // POSIX class such as [:alpha:]
                const qsizetype end = p.indexOf(QStringLiteral(":]"), i + 2);
                if (end >= 0) {
                    out += QStringView(p).mid(i, end + 2 - i);
                    i = end + 2;
                    continue;
                }
            }
            if (c == u']') inclass = false;
            if (i + 2 < n && p[i + 1] == u'-') {
                const QChar last = p[i + 2];
                if ((c == u'а' && last == u'я') || (c == u'А' && last == u'Я')) {
                    out += QStringView(p).mid(i, 3);
                    out += c == u'а' ? u'ё' : u'Ё';
                    i += 3;
                    continue;
                }
            }
            out += c;
            ++i;
            continue;
        }
        switch (c.unicode()) {
        case u'[':
            inclass = true;
            out += c;
            ++i;
            if (i < n && p[i] == u'^') out += p[i++];
            if (i < n && p[i] == u']') out += p[i++]; // a "]" first in a class is literal
            continue;
        case u'$':
            out += multiline.back() ? QStringLiteral("$") : QStringLiteral("\\z");
            ++i;
            continue;
        case u'(': {
            bool inner = multiline.back();
            if (i + 1 < n && p[i + 1] == u'?') {
                // Inline options "(?im-sx)" or "(?m:...)": follow only the m flag.
                qsizetype j = i + 2;
                bool on = true, changed = false, state = inner;
                while (j < n && (p[j].isLetter() || p[j] == u'-')) {
                    if (p[j] == u'-')
                        on = false;
                    else if (p[j] == u'm')
                        state = on, changed = true;
                    ++j;
                }
                if (j < n && j > i + 2 && p[j] == u')') {
                    if (changed) multiline.back() = state;
                    out += QStringView(p).mid(i, j + 1 - i);
                    i = j + 1;
                    continue;
                }
                if (j < n && p[j] == u':' && changed) inner = state;
            }
            multiline.push_back(inner);
            out += c;
            ++i;
            continue;
        }
        case u')':
            if (multiline.size() > 1) multiline.pop_back();
            out += c;
            ++i;
            continue;
        default:
            out += c;
            ++i;
        }
    }
    return out;
}

// PCRE2 reads the subject as UTF-16 and must not see a lone surrogate; web text can hold one.
// Matching runs on a copy where each lone surrogate is U+FFFD (one unit for one unit), and all
// kept text is cut from the original at the same positions.
QString matchablecopy(const QString& text)
{
    const qsizetype n = text.size();
    QString copy;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (copy.isNull()) copy = text;
        copy[i] = QChar(0xFFFD);
    }
    return copy.isNull() ? text : copy;
}

QString captured(const QRegularExpressionMatch& m, int group, const QString& text)
{
    const qsizetype start = m.capturedStart(group);
    if (start < 0) return QString();
    return text.mid(start, m.capturedLength(group));
}

QString expandtemplate(const QString& templ, const QRegularExpressionMatch& m, const QString& text)
{
    QString out;
    const qsizetype n = templ.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = templ[i];
        if (c == u'\\' && i + 1 < n) {
            out += templ[i + 1];
            i += 2;
            continue;
        }
        if (c == u'$' && i + 1 < n) {
            const QChar d = templ[i + 1];
            if (d == u'&') {
                out += captured(m, 0, text);
                i += 2;
                continue;
            }
            if (isdigit16(d)) {
                out += captured(m, d.unicode() - u'0', text);
                i += 2;
                continue;
            }
            if (d == u'{') {
                qsizetype j = i + 2;
                int group = 0;
                // PCRE2 has at most 65535 groups; five digits cannot overflow.
                while (j < n && isdigit16(templ[j]) && j - (i + 2) < 5)
                    group = group * 10 + (templ[j++].unicode() - u'0');
                if (j > i + 2 && j < n && templ[j] == u'}') {
                    out += captured(m, group, text);
                    i = j + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

QString regexreplaceall(const QString& text, const QString& pattern, const QString& replacement)
{
    const QRegularExpression re(adaptpattern(pattern),
                                QRegularExpression::DotMatchesEverythingOption);
    if (!re.isValid()) throw RegexError(pattern, re.errorString(), re.patternErrorOffset());

    const QString subject = matchablecopy(text);
    const qsizetype n = subject.size();
    QString out;
    bool replaced = false;
    qsizetype copied = 0; // text before this position is already in `out`
    qsizetype from = 0;
    while (from <= n) {
        // The subject is valid UTF-16 by construction, so PCRE2's per-call check of the whole
        // rest of the text (quadratic over many matches) is skipped.
        const QRegularExpressionMatch m =
            re.match(subject, from, QRegularExpression::NormalMatch,
                     QRegularExpression::DontCheckSubjectStringMatchOption);
        // No match, or the match or stack limit was hit: either way no further match.
        if (!m.hasMatch()) break;
        const qsizetype start = m.capturedStart(0);
        const qsizetype end = m.capturedEnd(0);
        if (!replaced) out.reserve(text.size());
        replaced = true;
        out += QStringView(text).mid(copied, start - copied);
        out += expandtemplate(replacement, m, text);
        copied = end;
        if (end > start) {
            from = end;
        } else {
            if (end >= n) break;
            // One character further; a surrogate pair is one character to PCRE2, and an offset
            // inside it is not allowed.
            from = end + ((subject[end].isHighSurrogate() && end + 1 < n) ? 2 : 1);
        }
    }
    if (!replaced) return text;
    out += QStringView(text).mid(copied);
    return out;
}

} // namespace hv
