/*
 * Expands a template into lines, one per number of a range or per letter of an alphabet. The range
 * path cleans the keyword list, parses the three number fields, then runs the whole range once for
 * each keyword, or just once when no keyword applies. Failures come back as text in the result
 * with no lines, so a caller has to look at the error and message fields too.
 */
#include "links/address_generators.h"

#include "project/store_listeners.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"

namespace hv::links {

namespace {

const QString nummacro = QStringLiteral("{num}");
const QString keymacro = QStringLiteral("{key}");

QString plainye(QString text)
{
    text.replace(u'Ё', u'Е');
    text.replace(u'ё', u'е');
    return text;
}

// The platform's message for a failed whole-number conversion.
QString notaninteger(const QString& text)
{
    return u'\'' + text + QStringLiteral("' is not a valid integer value");
}

} // namespace

GeneratorResult generaterange(const RangeGeneratorInput& input)
{
    GeneratorResult result;
    QStringList keywords;
    for (const QString& line :
         splitlines(input.plaine ? plainye(input.keywords) : input.keywords)) {
        const QString keyword = trimtext(line);
        if (!keyword.isEmpty()) keywords.append(keyword);
    }
    // The fields are checked in the order to, step, from, and the first bad one ends the call, so
    // only one error is reported at a time.
    const std::optional<int> to = project::readint32(input.to);
    if (!to) {
        result.error = notaninteger(input.to);
        return result;
    }
    const std::optional<int> step = project::readint32(input.step);
    if (!step) {
        result.error = notaninteger(input.step);
        return result;
    }
    const std::optional<int> from = project::readint32(input.from);
    if (!from) {
        result.error = notaninteger(input.from);
        return result;
    }
    // A step that never reaches "to" would fill the memory.
    if (*step <= 0) {
        result.message = QStringLiteral("Шаг должен быть больше нуля");
        return result;
    }
    // Padding follows the digits of "to": with from 8, to 10 and zeros set, the numbers are 08,
    // 09, 10.
    const QString width = QString::number(*to);
    for (;;) {
        // Each pass needs a fresh copy, because the previous pass replaced its "{key}" with a
        // keyword.
        QString templ = input.plaine ? plainye(input.templ) : input.templ;
        bool keywordpass = false;
        if (templ.contains(keymacro) && !keywords.isEmpty()) {
            const QString keyword = keywords.takeFirst();
            templ = replaceall(templ, keymacro, keyword);
            if (input.addparam) templ += QStringLiteral("[PARAM]:") + keyword;
            keywordpass = true;
        }
        // The 64-bit counter lets n step past a "to" near the int limit without overflowing. A
        // "from" above "to" yields no lines and no error.
        for (qint64 n = *from; n <= *to; n += *step) {
            QString number = QString::number(n);
            if (input.zeros && number.size() < width.size())
                number.prepend(QString(width.size() - number.size(), u'0'));
            result.lines.append(replaceallci(templ, nummacro, number));
        }
        // Without a keyword substitution a second pass would repeat the same lines forever.
        if (!keywordpass || keywords.isEmpty()) break;
    }
    return result;
}

QStringList alphabetletters(Alphabet alphabet)
{
    QStringList letters;
    const auto range = [&letters](char16_t first, char16_t last) {
        for (char16_t c = first; c <= last; ++c) letters.append(QString(QChar(c)));
    };
    switch (alphabet) {
    case Alphabet::LatinCapitals:
        range(u'A', u'Z');
        break;
    case Alphabet::LatinSmall:
        range(u'a', u'z');
        break;
    case Alphabet::RussianCapitals:
        // "Ё" and "ё" lie outside the contiguous Unicode run of the other Russian letters, so each
        // range is split to insert them.
        range(u'А', u'Е');
        letters.append(QStringLiteral("Ё"));
        range(u'Ж', u'Я');
        break;
    case Alphabet::RussianSmall:
        range(u'а', u'е');
        letters.append(QStringLiteral("ё"));
        range(u'ж', u'я');
        break;
    }
    return letters;
}

QStringList generateletters(const QString& templ, Alphabet alphabet)
{
    QStringList lines;
    for (const QString& letter : alphabetletters(alphabet))
        lines.append(replaceallci(templ, nummacro, letter));
    return lines;
}

} // namespace hv::links
