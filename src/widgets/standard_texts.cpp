#include "widgets/standard_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTime>
#include <QTranslator>

namespace hv::widgets {

bool loadrussianstandardtexts(QCoreApplication& app)
{
    // Dates, times and sizes, in the program's own texts and in Qt's dialogs, read as on a
    // Russian desktop whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // A child of the application: it must live as long as the texts are used.
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString longtime(const QTime& time)
{
    const QLocale locale;
    // The format's time-zone letters ("t") go with the blanks before them; quoted text stays.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') quoted = !quoted;
        if (!quoted && c == u't') {
            while (kept.endsWith(u' ')) kept.chop(1);
            continue;
        }
        kept += c;
    }
    return locale.toString(time, kept.trimmed());
}

QString filesize(qint64 bytes)
{
    static const char16_t* const units[] = {u"КБ", u"МБ", u"ГБ", u"ТБ"};
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" байт");
    double value = double(bytes);
    int unit = -1;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QLocale().toString(value, 'f', 2) + u' ' + QString::fromUtf16(units[unit]);
}

} // namespace hv::widgets
