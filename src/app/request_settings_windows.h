#pragma once
// The three windows of request and document settings: additional settings (TForm40), program
// options (TForm82) and conditions (TForm83). Their controls are project settings bound to the
// settings store; the store's listeners turn them into request settings, so a window only
// binds and adds the few commands of its own.

#include "app/macro_settings_windows.h"

#include <QStringList>

#include <memory>

class QMenu;

namespace Ui {
class TForm40;
class TForm82;
class TForm83;
} // namespace Ui

namespace hv::app {

// The stock user agents of the additional settings window's pop-up menu, in its order.
QStringList stockuseragents();

// "Дополнительные настройки": user agents, cookies, custom headers, the length and picture
// filters of saved documents and the scripts called around a content run.
class TForm40 : public MacroSettingsWindow {
    Q_OBJECT
public:
    explicit TForm40(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm40() override;

    // Image1: the stock user agents 10 pixels under the mouse pointer.
    void Image1Click();
    // Appends one line to the user-agent memo.
    void adduseragent(const QString& line);

    std::unique_ptr<Ui::TForm40> ui;
    QMenu* PopupMenu1 = nullptr;

signals:
    // The hidden "настроить переводчик" (Button2): the translator's window is wanted.
    void translatorrequested();
};

// " Опции программы": the time-out of requests and the HTTP client.
class TForm82 : public MacroSettingsWindow {
    Q_OBJECT
public:
    explicit TForm82(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm82() override;
    std::unique_ptr<Ui::TForm82> ui;
};

// " Условия": the text written in place of a document that fails to load or comes out empty.
class TForm83 : public MacroSettingsWindow {
    Q_OBJECT
public:
    explicit TForm83(project::SettingsStore& store, QWidget* parent = nullptr);
    ~TForm83() override;
    std::unique_ptr<Ui::TForm83> ui;
};

} // namespace hv::app
