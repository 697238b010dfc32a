#pragma once
// The program's own message service, with real message boxes and notices, on a desktop that
// opens nothing (no file manager, no browser, no program for a file), and readers of the boxes
// and notices it shows: what a user of such a desktop sees. For window tests only.

#include "widgets/qt_messages.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QUrl>

namespace hv::test {

class NoDesktopMessages : public widgets::QtMessages {
public:
    // What the desktop was asked: "open " or "select " and the address or file.
    QStringList asked;
    // The desktop opens what it is given after all.
    bool opens = false;

    // How long a notice stays while nobody points at it.
    void setnoticems(int ms) { noticems = ms; }

protected:
    bool desktopopen(const QUrl& url) override
    {
        asked << QStringLiteral("open ") + url.toString();
        return opens;
    }
    bool filemanagerselect(const QString& file) override
    {
        asked << QStringLiteral("select ") + file;
        return false;
    }
};

// Reads every message box that comes up while it lives, then closes it as its button would.
class MessageBoxReader {
public:
    MessageBoxReader()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts << box->text();
            selectable << box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
            box->done(QMessageBox::Ok);
        });
        timer_.start();
    }
    QStringList texts;
    // Per box: its text can be selected and copied.
    QList<bool> selectable;

private:
    QTimer timer_;
};

// The notice of a target the desktop could not open that is up now, or null.
inline QWidget* opennotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("opennotice") && w->isVisible()) return w;
    return nullptr;
}

// What that notice says; empty when none is up.
inline QString opennoticetext()
{
    QWidget* notice = opennotice();
    auto* label = notice ? notice->findChild<QLabel*>(QStringLiteral("opennoticetext")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace hv::test
