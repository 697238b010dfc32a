/*
 * Shows the links of a preview in a memo, counts them in the status bar and searches the text.
 * Every change of the memo passes through textchanged, which rewinds the search and renews the
 * count. Button1, typing and Enter in the find field start from the top through Button1Click,
 * while Button2 and F3 go on from the last hit. Two fields carry the search from call to call: the
 * position, counted from 1, and a flag telling whether a search has already been made.
 */
#include "links/link_preview_window.h"

#include "platform/messages.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "ui_link_preview_window.h"
#include "widgets/memo_text.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTextCursor>

namespace hv::links {

namespace {

// These two are compared with the memo's whole text, so the code that shows them must use exactly
// the same wording; otherwise they would be counted as one link.
const QString loadingtext = QStringLiteral("Загрузка кода...");
const QString processingtext = QStringLiteral("Обработка кода...");

} // namespace

TForm75::TForm75(platform::Messages& messages, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm75>()), messages_(messages)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    // Made before textChanged is connected below, because that handler writes to this label.
    statuspanel_ = new QLabel(this);
    statuspanel_->setObjectName(QStringLiteral("StatusBar1Panel0"));
    ui->StatusBar1->addWidget(statuspanel_, 1);

    connect(ui->Edit1, &QLineEdit::textChanged, ui->Edit1, &QWidget::setToolTip);
    // Typing searches afresh from the top.
    connect(ui->Edit1, &QLineEdit::textEdited, this, &TForm75::Button1Click);
    ui->Edit1->installEventFilter(this);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm75::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm75::searchmore75);
    auto* f3 = new QAction(this);
    f3->setObjectName(QStringLiteral("Action1"));
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    // With the window context F3 works wherever the focus is inside this window.
    f3->setShortcutContext(Qt::WindowShortcut);
    connect(f3, &QAction::triggered, this, &TForm75::Action1Execute);
    addAction(f3);
    connect(ui->Memo1, &QPlainTextEdit::textChanged, this, &TForm75::textchanged);
}

TForm75::~TForm75() = default;

void TForm75::settext(const QString& text)
{
    widgets::setmemotext(ui->Memo1, text);
}

QString TForm75::text() const
{
    return widgets::memotext(ui->Memo1);
}

void TForm75::setstatus(const QString& text)
{
    statuspanel_->setText(text);
}

QString TForm75::status() const
{
    return statuspanel_->text();
}

void TForm75::resetfind()
{
    preview_find_position_ = 1;
    preview_find_started_ = false;
}

void TForm75::textchanged()
{
    // Old positions mean nothing in a new text, so the search is rewound even for the two progress
    // texts, which leave the status as it was.
    resetfind();
    const QString text = ui->Memo1->toPlainText();
    if (text == loadingtext || text == processingtext) return;
    setstatus(QStringLiteral("всего ссылок: ") + QString::number(splitlines(text).size()));
}

void TForm75::Button1Click()
{
    resetfind();
    searchmore75();
}

void TForm75::Action1Execute()
{
    // F3 without a search text only leads the user to the field; the search state stays untouched.
    if (ui->Edit1->text().isEmpty()) {
        ui->Edit1->setFocus();
        return;
    }
    searchmore75();
}

void TForm75::searchmore75()
{
    const QString find = lowercasetext(ui->Edit1->text());
    // Searched in the same plain text that the cursor positions refer to, with both sides in lower
    // case so that letter case does not matter.
    const QString text = lowercasetext(ui->Memo1->toPlainText());
    // Reached with an empty memo, or after a hit on the last character. The call only rewinds, and
    // the next one searches from the top.
    if (preview_find_position_ > text.size()) {
        preview_find_position_ = 1;
        preview_find_started_ = true;
        return;
    }
    for (;;) {
        // The program's letter case maps one character to one, so positions agree.
        const qsizetype at = find.isEmpty() ? -1 : text.indexOf(find, preview_find_position_ - 1);
        if (at >= 0) {
            // While the user is typing in the find field the focus stays there, or the next key
            // would go to the memo.
            if (!ui->Edit1->hasFocus()) ui->Memo1->setFocus();
            QTextCursor cursor = ui->Memo1->textCursor();
            cursor.setPosition(int(at));
            // KeepAnchor leaves the anchor at the start of the hit, so the found text ends up
            // selected.
            cursor.setPosition(int(at + find.size()), QTextCursor::KeepAnchor);
            ui->Memo1->setTextCursor(cursor);
            // One is added to turn the index into a position counted from 1, and one more to step
            // past the hit's first character. Overlapping hits are thus found: "aa" in "aaa" is
            // met at 0 and then at 1.
            preview_find_position_ = int(at) + 2;
            preview_find_started_ = true;
            return;
        }
        // After an earlier search the user is asked whether to begin again at the top, and a yes
        // goes round the loop. A first search without a hit gives a plain message, and none while
        // the find field has the focus, so typing is not interrupted.
        if (preview_find_started_) {
            if (messages_.askyesno(QStringLiteral("Ничего не найдено. Хотите продолжить поиск с "
                                                  "начала документа?"))) {
                preview_find_position_ = 1;
                continue;
            }
        } else if (!ui->Edit1->hasFocus()) {
            messages_.showmessage(QStringLiteral("Ничего не найдено!"));
        }
        preview_find_started_ = true;
        return;
    }
}

bool TForm75::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the find field searches from the top and goes no further.
    if (watched == ui->Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1Click();
            // Returning true consumes the key; passed on, it could also press the dialog's default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::links

#include "moc_link_preview_window.cpp"
