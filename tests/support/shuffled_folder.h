#pragma once
// A folder whose names were made in shuffled order, and the order in which the Windows file system
// gives them: letter case mixed, numbers that are not padded, "_" (above the capitals), Cyrillic
// with "Ё" (below "А"), two names equal but for case, and subfolders among the files.

#include "support/temp_dir.h"

#include <QString>
#include <QStringList>

namespace hv::test {

// Every file of the folder, relative to it and without its extension, in that order: a walk
// that enters each subfolder at its place among its folder's names.
inline QStringList shuffledfoldernames()
{
    return {
        QStringLiteral("0start"),       QStringLiteral("ab"),         QStringLiteral("Apple"),
        QStringLiteral("apple"),        QStringLiteral("article_1"),  QStringLiteral("article_100"),
        QStringLiteral("article_21"),   QStringLiteral("article_22"), QStringLiteral("article_25"),
        QStringLiteral("Article_3"),    QStringLiteral("article_32"), QStringLiteral("article_4"),
        QStringLiteral("a_b"),          QStringLiteral("Banana"),     QStringLiteral("Mid/a10"),
        QStringLiteral("Mid/a9"),       QStringLiteral("Mid/A_"),     QStringLiteral("sub/c"),
        QStringLiteral("sub/deeper/x"), QStringLiteral("Zebra"),      QStringLiteral("_under"),
        QString::fromUtf8("ёж"),        QString::fromUtf8("Ёлка"),    QString::fromUtf8("арбуз"),
        QString::fromUtf8("Яблоко"),
    };
}

// Writes every name with the extension (".htm", ".jpg") into the folder, neither in name order
// nor in its reverse, so that no folder gives them in that order by chance. Gives the paths
// relative to the folder, in name order.
inline QStringList makeshuffledfolder(const TempDir& dir, const QString& extension)
{
    QStringList inorder = shuffledfoldernames();
    for (QString& name : inorder) name += extension;
    const qsizetype n = inorder.size();
    // 7 and the count share no divisor, so the steps meet every name once.
    for (qsizetype i = 0; i < n; ++i) dir.write(inorder[(i * 7 + 3) % n], "x");
    return inorder;
}

// Those of the folder itself (no subfolder).
inline QStringList toplevel(const QStringList& paths)
{
    QStringList top;
    for (const QString& p : paths)
        if (!p.contains(u'/')) top << p;
    return top;
}

} // namespace hv::test
