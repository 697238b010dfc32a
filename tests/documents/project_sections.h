#pragma once
// A saved project file taken apart into its sections, and files put together from some of them
// in any order: the forms that other versions and other hands give a project file.

#include <QByteArray>
#include <QList>
#include <QMap>

#include <gtest/gtest.h>

#include <iterator>

namespace hv::documents::test {

// The writer's file as its sections: the tree, the four attribute lists, the document count, the
// slot counter, the picture list and the tags text, each with the line break after it.
inline const char* const sectionnames[] = {"TW1",      "ATTR0",  "ATTR1",      "ATTR2", "ATTR3",
                                           "CONTENTC", "STATEC", "HVPICTURES", "HVTAGS"};

inline QByteArray openingmarker(const char* name)
{
    return QByteArray("<").append(name).append('>');
}

inline QMap<QByteArray, QByteArray> sectionsof(const QByteArray& file)
{
    QMap<QByteArray, QByteArray> sections;
    for (size_t k = 0; k < std::size(sectionnames); ++k) {
        const qsizetype start = file.indexOf(openingmarker(sectionnames[k]));
        const qsizetype end = k + 1 < std::size(sectionnames)
                                  ? file.indexOf(openingmarker(sectionnames[k + 1]))
                                  : file.size();
        EXPECT_TRUE(start >= 0 && end > start) << sectionnames[k];
        sections.insert(sectionnames[k], file.mid(start, end - start));
    }
    return sections;
}

// A file's form: which sections it holds, in what order.
struct SectionForm {
    const char* what;
    QList<QByteArray> order;
};

// Every section in the writer's order.
inline QList<QByteArray> writersorder()
{
    return QList<QByteArray>(std::begin(sectionnames), std::end(sectionnames));
}

// The named sections of a saved file, in the order given.
inline QByteArray filewithsections(const QByteArray& file, const QList<QByteArray>& order)
{
    const QMap<QByteArray, QByteArray> sections = sectionsof(file);
    QByteArray out;
    for (const QByteArray& name : order) out += sections.value(name);
    return out;
}

} // namespace hv::documents::test
