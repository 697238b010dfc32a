#pragma once
// Typing into a widget as a user does, key by key.

#include <QString>
#include <QTest>
#include <QWidget>

namespace hv::test {

// Letters beyond ASCII arrive as key events carrying their text, as a Russian keyboard layout
// gives them.
inline void typetext(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace hv::test
