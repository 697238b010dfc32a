/*
 * Shows a block of links and, on the button, puts the whole text on the clipboard and closes the
 * dialog as accepted. The caption's count is worked out again from the text whenever the edit
 * changes, as well as on settext() and openmodal(), so no separate counter has to be kept in step.
 */
#include "links/collected_links_window.h"

#include "text/core/text_core.h"
#include "ui_collected_links_window.h"
#include "widgets/memo_text.h"
#include "widgets/modal_windows.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hv::links {

TForm85::TForm85(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TForm85>())
{
    ui->setupUi(this);
    connect(ui->RichEdit1, &QPlainTextEdit::textChanged, this, &TForm85::showcount);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm85::Button1Click);
}

TForm85::~TForm85() = default;

void TForm85::settext(const QString& text)
{
    widgets::setmemotext(ui->RichEdit1, text);
    showcount();
}

QString TForm85::text() const
{
    return widgets::memotext(ui->RichEdit1);
}

void TForm85::openmodal()
{
    ui->Button1->setText(QStringLiteral("скопировать в буфер и закрыть окно"));
    showcount();
    widgets::openmodal(*this);
}

void TForm85::showcount()
{
    setWindowTitle(QStringLiteral(" Собранные ссылки (") +
                   QString::number(splitlines(text()).size()) + u')');
}

void TForm85::Button1Click()
{
    QGuiApplication::clipboard()->setText(text());
    accept();
}

} // namespace hv::links

#include "moc_collected_links_window.cpp"
