#pragma once
// TForm84, the main-code search-replace rules, and TForm80, the page address of the
// further-content builder's markers.

#include "setup/setup_context.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class TForm80;
class TForm84;
} // namespace Ui

namespace hv::setup {

class TForm5;

// " Функция поиск-замены для основного кода": rules applied to a page's whole code before
// any boundary is looked for, in the editor and in every run.
class TForm84 : public QDialog {
    Q_OBJECT
public:
    explicit TForm84(const SetupContext& context, QWidget* parent = nullptr);
    ~TForm84() override;
    void openwindow();

    // Puts the text over the memo's selection, or at the caret.
    void insert(const QString& text);
    // Label6: the help page about "{skip}".
    void Label6Click();

    QPlainTextEdit* Memo1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TForm84> ui;
    SetupContext c_;
};

// The page address whose code the editor shows for the further-content builder's markers.
class TForm80 : public QDialog {
    Q_OBJECT
public:
    TForm80(const SetupContext& context, TForm5& editor, QWidget* parent = nullptr);
    ~TForm80() override;
    void openwindow();

    // "ok".
    void Button1Click();
    // How many times "ok" reached the editor (for the owner's checks).
    int editoropenings() const { return openings_; }

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TForm80> ui;
    SetupContext c_;
    TForm5& editor_;
    int openings_ = 0;
};

} // namespace hv::setup
