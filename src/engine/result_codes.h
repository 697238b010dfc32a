#pragma once
// The outcome of one processed address and the line it leaves in the run report.

#include "text/macros/macro_expansion.h"

#include <QString>
#include <QStringList>

namespace hv::engine {

namespace code {
inline constexpr int saved = 0;
inline constexpr int notloaded = 1;
inline constexpr int allempty = 2;
inline constexpr int noarticle = 3;
inline constexpr int requiredempty = 4;
inline constexpr int filter1 = 5;
inline constexpr int filenotloaded = 6;
inline constexpr int tooshort = 7;
inline constexpr int noimages = 10;
inline constexpr int brokenimages = 11;
// The template stage ends these items itself; its codes are the ones.
inline constexpr int digifilter = digifilter_result_code;
inline constexpr int filter2 = 15;
inline constexpr int toolong = 17;
inline constexpr int emptydocument = 20;
inline constexpr int mustbe = mustbe_result_code;
// The document could not be written.
inline constexpr int writefailed = 30;
// Written by earlier versions for an item the stop cut short (an item cut short now goes back to
// the list); kept so that their reports still read.
inline constexpr int stopped = 31;
// The answer alone is larger than the run's whole memory budget.
inline constexpr int toolarge = 32;
} // namespace code

// The report's text for a code: "файл не сохранен: " and the reason; empty for 0 and for a
// code without a message.
QString resultmessage(int code);

// request address "{1}" code-or-path "{2}" user agent "{3}" proxy: the output path for code 0,
// the code in decimal otherwise. Each field is escaped so that it cannot hold a separator: its
// every "{" is written "{0}" (a link or a user agent may hold "{2}"); a field without "{"
// stays as it is.
// A written document that lacks pictures or files ("<DOWNLOADFILE>") it was to have gets two
// fields more after the proxy: "{4}" and the addresses of the missing pictures, "{5}" and those
// of the missing files, each list separated by blanks (a blank in an address is written
// "%20"). A reader that knows only the first four fields finds these in the proxy's place.
QString reportline(const QString& requestaddress, int resultcode, const QString& outputpath,
                   const QString& useragent, const QString& proxy,
                   const QStringList& missingpictures = {}, const QStringList& missingfiles = {});

// The parts of a report line, as the report window reads them back: the fields as they were
// before the escaping.
struct ReportLineParts {
    QString address, result, useragent, proxy;
    QStringList missingpictures, missingfiles;
};
ReportLineParts splitreportline(const QString& line);

} // namespace hv::engine
