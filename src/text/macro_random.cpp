/*
 * Draws random numbers and uses them to shuffle lines, choose among alternatives in braces and
 * expand the two shake macros. Each routine takes its RandomSource from the caller, and
 * programrandom supplies one shared by the whole program. Both macros end in shufflelines, so
 * empty pieces disappear from their results.
 */
#include "text/macro_random.h"

#include "text/macro_scanner.h"
#include "text/text_core.h"

#include <QDateTime>

#include <chrono>
#include <utility>

namespace hv {

qsizetype RandomSource::below(qsizetype bound)
{
    // An empty range yields 0 without advancing the state.
    if (bound <= 0) return 0;
    std::uint64_t old = state_.load(std::memory_order_relaxed);
    std::uint64_t next;
    // Threads may draw at once: when another one has changed the state, the failed exchange
    // reloads old and the step is computed again, so no two draws use up the same step.
    do {
        next = old * 6364136223846793005ULL + 1442695040888963407ULL;
    } while (!state_.compare_exchange_weak(old, next, std::memory_order_relaxed));
    // The high bits of an LCG are its good ones.
    const std::uint64_t high = next >> 32;
    // Scales the 32 high bits to the range: with bound 6 and high 0x80000000 the result is 3. Both
    // factors fit in 32 bits, so the product cannot overflow; larger bounds take the remainder
    // instead.
    if (std::uint64_t(bound) <= 0xFFFFFFFFULL)
        return qsizetype((high * std::uint64_t(bound)) >> 32);
    return qsizetype(next % std::uint64_t(bound));
}

RandomSource& programrandom()
{
    // The static is initialised once, even when threads arrive together, so the clocks seed one
    // sequence for the whole run.
    static RandomSource generator([] {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        return std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 1000003ULL ^
               std::uint64_t(ticks);
    }());
    return generator;
}

namespace {

// The lines in random order: each step draws one of the lines left.
QString shuffled(QStringList lines, RandomSource& random)
{
    QStringList out;
    out.reserve(lines.size());
    while (!lines.isEmpty()) {
        const qsizetype j = random.below(lines.size());
        out.append(std::move(lines[j]));
        // The last line fills the gap, which keeps each step short; if the last line itself was
        // drawn, it is removed right after.
        lines[j] = std::move(lines.back());
        lines.removeLast();
    }
    return out.join(CRLF);
}

QStringList nonemptylines(const QString& text)
{
    QStringList lines = splitlines(text);
    lines.removeAll(QString());
    return lines;
}

} // namespace

QString shufflelines(const QString& text, RandomSource& random)
{
    return shuffled(nonemptylines(text), random);
}

// "{a|{b|c}}" may become "{a|c}" in the first pass and "c" in the second.
QString expandrandomalternatives(const QString& text, RandomSource& random)
{
    if (!text.contains(u'{') || !text.contains(u'|') || !text.contains(u'}')) return text;
    QString t = text;
    bool nesting = false;
    bool replaced = false;
    do {
        nesting = false;
        replaced = false;
        QString out;
        out.reserve(t.size());
        const QChar* d = t.constData();
        const qsizetype n = t.size();
        qsizetype copied = 0;
        qsizetype i = 0;
        while ((i = t.indexOf(u'{', i)) >= 0) {
            qsizetype j = i + 1;
            while (j < n && d[j] != u'{' && d[j] != u'}') ++j;
            // No brace follows this one, so the rest is copied as it stands.
            if (j >= n) break;
            if (d[j] == u'{') {
                // An inner group comes first: it is chosen in this pass, the outer one later.
                nesting = true;
                i = j;
                continue;
            }
            const QStringView group(d + i + 1, j - i - 1);
            // A group without a bar keeps its braces, and so does a group around it: "{a|{b}}"
            // comes back unchanged.
            if (!group.contains(u'|')) {
                ++i;
                continue;
            }
            // Bars become line breaks, so a line break already in the group separates alternatives
            // too.
            const QStringList alternatives = splitlines(group.toString().replace(u'|', CRLF));
            out.append(QStringView(d + copied, i - copied));
            if (!alternatives.isEmpty())
                out.append(alternatives[random.below(alternatives.size())]);
            replaced = true;
            // The chosen text holds no brace, so the scan goes on right after the group (also
            // when the choice is empty, so a group that follows it directly is not skipped).
            copied = i = j + 1;
        }
        out.append(QStringView(d + copied, n - copied));
        // Another pass needs both an inner group seen and a replacement made; each replacement
        // removes a pair of braces, so the loop ends.
        t = std::move(out);
    } while (nesting && replaced);
    return t;
}

QString expandshakestringsmacro(const QString& text, RandomSource& random)
{
    MacroForm form;
    form.open = QStringLiteral("<SHAKESTRINGS>");
    form.close = QStringLiteral("</SHAKESTRINGS>");
    form.continuation = MacroContinuation::next;
    return expandmacro(
        text, form, [&](const MacroUse& use) { return shufflelines(use.text.toString(), random); });
}

QString expandshakemacro(const QString& text, RandomSource& random)
{
    MacroForm form;
    form.open = QStringLiteral("<SHAKE(");
    form.close = QStringLiteral("</SHAKE>");
    return expandmacro(text, form, [&](const MacroUse& use) {
        const QString whole = joinlines(splitlines(use.text.toString()));
        // The first ")>" ends the separator. With ", " as separator and "a, b, c" as body, the
        // result may be "c, a, b".
        const qsizetype end = whole.indexOf(QStringLiteral(")>"));
        const QString separator = end >= 0 ? whole.left(end) : QString();
        QString body = end >= 0 ? whole.mid(end + 2) : whole;
        // Both "{br}" and the separator divide the body, and afterwards the separator stands at
        // every division.
        body = replaceall(replaceall(body, QStringLiteral("{br}"), CRLF), separator, CRLF);
        return replaceall(shufflelines(body, random), CRLF, separator);
    });
}

} // namespace hv
