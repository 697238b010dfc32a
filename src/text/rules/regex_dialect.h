#pragma once
// The "re:" rules' regular-expression dialect on top of QRegularExpression (PCRE2).
//
// Rule lists written for the program over the years expect these defaults, so the adapter pins
// them whatever PCRE2 would do by itself:
// - letter case counts (a pattern may still switch it with "(?i)");
// - "." also matches CR and LF;
// - "^" and "$" match only at the very start and the very end of the text ("$" never before a
//   final line break);
// - quantifiers are greedy;
// - the class ranges "а-я" and "А-Я" take in "ё" and "Ё" as well;
// - the replacement is a template: "$0" and "$&" stand for the whole match, "$1".."$9" for one
//   group (a single digit), "${nn}" for group nn; "\" takes the next character literally; a
//   group that did not take part, or does not exist, gives the empty text;
// - after an empty match the search goes on one character further, and the character it steps
//   over stays in the text.
// A pattern whose matching hits PCRE2's match or stack limits (catastrophic backtracking on a
// hostile page) simply has no further match: the replacements made so far stay.

#include <QString>

#include <stdexcept>

namespace hv {

// The one error the rule engine raises: a "re:" rule whose expression does not compile.
// `searchreplace` and every routine that runs a rule list pass it on; each caller that runs
// user rules (worker threads included) catches it and treats the rule list as failed.
class RegexError : public std::runtime_error {
public:
    RegexError(const QString& pattern, const QString& reason, qsizetype offset);
    // The expression as the rule wrote it (without "re:").
    const QString& pattern() const { return pattern_; }
    // PCRE2's description of the fault and its 0-based position in the expression.
    const QString& reason() const { return reason_; }
    qsizetype offset() const { return offset_; }

private:
    QString pattern_;
    QString reason_;
    qsizetype offset_;
};

// Replaces every match of `pattern` in `text` by `replacement` read as a template, in the
// dialect above. Throws RegexError when the pattern does not compile.
QString regexreplaceall(const QString& text, const QString& pattern, const QString& replacement);

} // namespace hv
