#pragma once
// Shared test helpers: readable QString output in failed assertions, paths to test data.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

// GoogleTest finds these by argument-dependent lookup; QString lives in the global namespace.
inline void PrintTo(const QString& s, std::ostream* os)
{
    QString shown;
    for (QChar c : s) {
        if (c == u'\r')
            shown += QStringLiteral("\\r");
        else if (c == u'\n')
            shown += QStringLiteral("\\n");
        else if (c == u'\t')
            shown += QStringLiteral("\\t");
        else if (c.unicode() < 0x20)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    *os << '"' << shown.toStdString() << '"';
}

inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(l[i], os);
    }
    *os << ']';
}

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << b.toHex(' ').toStdString();
}

namespace hv::test {

// A QString from a UTF-16 literal: keeps Cyrillic test texts exact, whatever the source charset.
inline QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// A QString from a UTF-8 literal.
inline QString q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A control of a window by its object name; a failure of the test when there is none.
template <typename T> T* child(QObject& window, const char* name)
{
    T* c = window.findChild<T*>(QString::fromLatin1(name));
    if (!c) ADD_FAILURE() << "no control " << name;
    return c;
}

// Seconds since a moment of the steady clock.
inline double secondssince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shared third-party test data beside the project; tests skip when it is absent.
inline QString testdata(const QString& relative)
{
    return QStringLiteral(HV_TESTDATA_DIR "/") + relative;
}

// The markup of every page of the test data (each folder's "source.html"), read as UTF-8.
inline std::vector<QString> testdatapages()
{
    std::vector<QString> pages;
    const QDir dir(testdata(QStringLiteral("pages")));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(dir.filePath(name + QStringLiteral("/source.html")));
        if (f.open(QIODevice::ReadOnly)) pages.push_back(QString::fromUtf8(f.readAll()));
    }
    return pages;
}

} // namespace hv::test

// Skips the current test when a shared test-data file is missing.
#define HV_REQUIRE_TESTDATA(path)                                                                  \
    do {                                                                                           \
        if (!QFile::exists(path)) GTEST_SKIP() << "test data absent: " << (path).toStdString();    \
    } while (0)
