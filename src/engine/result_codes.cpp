/*
 * Turns an item's outcome into text in two forms: a Russian sentence for its result code, and a
 * report line that can be taken apart again. Writing and reading mirror each other: each field is
 * escaped before the separators are put between the fields, so the reader can find them by plain
 * search and unescape each piece afterwards. A change to the separators or the escaping on one
 * side needs the same change on the other. Nothing is kept between calls.
 */
#include "engine/result_codes.h"

namespace hv::engine {

QString resultmessage(int c)
{
    const QString head = QStringLiteral("файл не сохранен: ");
    const QChar q = u'"';
    // Case labels must differ, so a new code that repeats a value, including the two taken from
    // the macro header, does not compile.
    switch (c) {
    case code::notloaded:
        return head + QStringLiteral("программе не удалось загрузить страницу");
    case code::allempty:
        return head + QStringLiteral("все границы пустые");
    case code::noarticle:
        return head + QStringLiteral("программе не удалось автоматически найти текст статьи на "
                                     "данной web-странице");
    case code::requiredempty:
        return head + QStringLiteral("обязательная граница или границы оказались пустыми");
    case code::filter1:
        return head + QStringLiteral("документ отфильтрован соответствующей функцией (фильтр 1)");
    case code::filenotloaded:
        return head + QStringLiteral("программе не удалось загрузить указанный файл");
    case code::tooshort:
        return head + QStringLiteral("сработал фильтр ") + q +
               QStringLiteral("минимальная длина статей");
    case code::noimages:
        return head + QStringLiteral("Сработал фильтр ") + q +
               QStringLiteral("не сохранять документы без картинок") + q;
    case code::brokenimages:
        return head + QStringLiteral("Сработал фильтр ") + q +
               QStringLiteral("не сохранять документы с битыми картинками") + q;
    case code::digifilter:
        return head + QStringLiteral("Сработал макрос шаблона вывода DIGIFILTER");
    case code::filter2:
        return head + QStringLiteral("документ отфильтрован соответствующей функцией (фильтр 2)");
    case code::toolong:
        return head + QStringLiteral("сработал фильтр ") + q +
               QStringLiteral("максимальная длина статей");
    case code::emptydocument:
        return head + QStringLiteral("результирующий документ оказался пустым");
    case code::mustbe:
        return head + QStringLiteral("сработал макрос шаблона вывода [MUSTBE]");
    case code::writefailed:
        return head + QStringLiteral("не удалось записать файл");
    case code::stopped:
        return head + QStringLiteral("работа остановлена");
    case code::toolarge:
        return head + QStringLiteral("страница слишком большая");
    // Code 0 and unassigned numbers such as 8 end here, so a caller can take an empty text as
    // "nothing to tell".
    default:
        return QString();
    }
}

namespace {

// After the escaping every "{" of a field is followed by "0}", so no "{1}", "{2}" or "{3}"
// begins inside a field and the first of each in a line is its separator.
QString escapefield(const QString& field)
{
    if (!field.contains(u'{')) return field;
    QString out = field;
    // A "{2}" inside a link becomes "{0}2}", and a field's own "{0}" becomes "{0}0}", so both can
    // be told from separators and restored.
    out.replace(u'{', QStringLiteral("{0}"));
    return out;
}

QString unescapefield(QString field)
{
    // One pass that does not look again at what it inserted: "{0}0}" gives back "{0}", not "{".
    if (field.contains(u'{')) field.replace(QStringLiteral("{0}"), QStringLiteral("{"));
    return field;
}

} // namespace

namespace {

QString addresslist(const QStringList& addresses)
{
    QStringList out;
    out.reserve(addresses.size());
    for (const QString& address : addresses) {
        QString a = address;
        // Blanks go before the join, since a blank is what parts the addresses: "a b" and "c" give
        // "a%20b c".
        out.append(a.replace(u' ', QStringLiteral("%20")));
    }
    return escapefield(out.join(u' '));
}

QStringList addressesof(const QString& field)
{
    // Skipping empty parts makes an empty field an empty list instead of a list with one empty
    // address. "%20" stays as it is in the addresses returned.
    return unescapefield(field).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

QString reportline(const QString& requestaddress, int resultcode, const QString& outputpath,
                   const QString& useragent, const QString& proxy,
                   const QStringList& missingpictures, const QStringList& missingfiles)
{
    QString line =
        escapefield(requestaddress) + QStringLiteral("{1}") +
        escapefield(resultcode == code::saved ? outputpath : QString::number(resultcode)) +
        QStringLiteral("{2}") + escapefield(useragent) + QStringLiteral("{3}") + escapefield(proxy);
    // Both separators are written even when one list is empty, because the reader accepts them
    // only as a pair.
    if (!missingpictures.isEmpty() || !missingfiles.isEmpty())
        line += QStringLiteral("{4}") + addresslist(missingpictures) + QStringLiteral("{5}") +
                addresslist(missingfiles);
    return line;
}

ReportLineParts splitreportline(const QString& line)
{
    ReportLineParts p;
    // Each search starts behind the separator found before it, 3 being a separator's length. In
    // "u{1}7{2}ag{3}px" they stand at 1, 5 and 10, so the result is the 1 character from 4 and the
    // user agent the 2 from 8.
    const qsizetype a = line.indexOf(QStringLiteral("{1}"));
    const qsizetype b = line.indexOf(QStringLiteral("{2}"), a < 0 ? 0 : a + 3);
    const qsizetype c = line.indexOf(QStringLiteral("{3}"), b < 0 ? 0 : b + 3);
    // A line without all three separators in order is not split: it becomes the address whole, and
    // the other parts stay empty.
    if (a < 0 || b < 0 || c < 0) {
        p.address = unescapefield(line);
        return p;
    }
    p.address = unescapefield(line.left(a));
    p.result = unescapefield(line.mid(a + 3, b - a - 3));
    p.useragent = unescapefield(line.mid(b + 3, c - b - 3));
    const qsizetype d = line.indexOf(QStringLiteral("{4}"), c + 3);
    const qsizetype e = d < 0 ? -1 : line.indexOf(QStringLiteral("{5}"), d + 3);
    // Without the full pair, everything after "{3}" is the proxy and both lists stay empty.
    if (d < 0 || e < 0) {
        p.proxy = unescapefield(line.mid(c + 3));
        return p;
    }
    p.proxy = unescapefield(line.mid(c + 3, d - c - 3));
    p.missingpictures = addressesof(line.mid(d + 3, e - d - 3));
    p.missingfiles = addressesof(line.mid(e + 3));
    return p;
}

} // namespace hv::engine
