#pragma once
// The macros of the output template that transform the text they enclose (rule lists,
// synonyms, one-line joining, tag removal, HTML to text, line clean-up, letter case, the first
// non-empty alternative, the required text), the date macros and the counter "[COUNT]".
//
// The expanders keep no state; worker threads call them at the same time on their own texts.
// The rule macros let hv::RegexError through from the rule engine: a "re:" rule that does not
// compile is reported to whoever runs the template.

#include "text/run_context.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace hv {

class SynonymBase;

// What one-line output makes of a macro's result: with `output_is_csv` the line breaks become
// `opt_oneline_newline_text` (and ";" and empty paragraphs as the one-line settings say);
// otherwise the text is unchanged.
QString csvlinetreatment(const QString& text, const RunOptions& opt);

QString expandfirstreplacemacro(const QString& text);
QString expandbeforeimgreplacemacro(const QString& text);
QString expandreplacemacro(const QString& text);
// Over the run's synonym base.
QString expandsynmacro(const QString& text, const SynonymBase& base);
QString expandonelinemacro(const QString& text);
QString expanddeltagsmacro(const QString& text, const RunOptions& opt);
QString expandhtmtotxtmacro(const QString& text, const RunOptions& opt);
QString expanddelnilstringsmacro(const QString& text);
QString expanddelemptystringsmacro(const QString& text);
QString expandallspacesclearmacro(const QString& text);
// The text with every "[MUSTBE]" use trimmed, or std::nullopt when one of them is empty: the
// document is then rejected (whatever its text says, so a text that reads "NIL" is kept).
std::optional<QString> expandmustbemacro(const QString& text);
QString expandregupfirstmacro(const QString& text);
QString expandregupallmacro(const QString& text);
QString expandifnilmacro(const QString& text);

// The date macros from one reading of the local clock.
QString expanddatemacros(const QString& text, const QDateTime& now = QDateTime::currentDateTime());

// The date macros' values at one reading of the clock, for a caller that reads a text itself.
class DateMacroValues {
public:
    explicit DateMacroValues(const QDateTime& now);
    // The length of the date tag that begins at `at` (its "[HV_DATE_" is there, with the user
    // mark after it or not), 0 for none; `value` is then its value.
    qsizetype tagat(QStringView text, qsizetype at, const QString** value) const;
    // The beginning every date tag shares.
    static QStringView lead();

private:
    QString values_[8];
};

// Every "[COUNT]" in reading order becomes start, start + step, start + 2 × step, ...
QString expandcountmacro(const QString& text, std::int64_t start, std::int64_t step);

// The values "[COUNT]" takes one after another, for a caller that reads a text itself. A value
// has at most 20 characters.
class CountValues {
public:
    CountValues(std::int64_t start, std::int64_t step)
        : value_(std::uint64_t(start)), step_(std::uint64_t(step))
    {
    }
    QString next();

private:
    // Wraps instead of overflowing.
    std::uint64_t value_;
    std::uint64_t step_;
};

} // namespace hv
