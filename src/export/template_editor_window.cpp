#include "export/template_editor_window.h"

#include "export/macro_insertion.h"
#include "export/window_support.h"
#include "platform/messages.h"
#include "ui_template_editor_window.h"
#include "widgets/memo_text.h"

namespace hv::exporting {

namespace {

const QString hvefilter = QStringLiteral("hve файлы (*.hve)");

} // namespace

TForm44::TForm44(platform::Messages& messages, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TForm44>()), messages_(messages)
{
    ui->setupUi(this);
    for (widgets::CodeEdit* editor : {ui->SynEdit1, ui->SynEdit2, ui->SynEdit3}) {
        editor->sethtmlhighlighting(true);
        editor->setlinenumbers(true);
        editor->setwordwrap(true);
    }
    const std::pair<QPushButton*, const char*> macros[] = {
        {ui->Button4, "<HV_CONTENT!>"},
        {ui->Button5, "<HV_TITLE!>"},
        {ui->Button6, "<HV_CATNAME!>"},
        {ui->Button7, "<HV_DESCRIPTION!>"},
        {ui->Button8, "<HV_TAGS!>"},
        {ui->Button9, "<HV_TITLE_TRANSLIT!>"},
        {ui->Button10, "<HV_DATA!>"},
        {ui->Button11, "<HV_NUMBER!>"},
        {ui->Button12, "<HV_CATNAME_TRANSLIT!>"},
    };
    for (const auto& [button, tag] : macros) {
        const QString text = QString::fromLatin1(tag);
        connect(button, &QPushButton::clicked, this, [this, text] { macrobutton(text); });
    }
    connect(ui->Button13, &QPushButton::clicked, this, &TForm44::filemacrobutton);
    connect(ui->Button1, &QPushButton::clicked, this, [this] {
        const QString path = messages_.getopenfilename(QString(), QString(), hvefilter);
        if (!path.isEmpty() && loadfile) loadfile(path);
    });
    connect(ui->Button2, &QPushButton::clicked, this, [this] {
        const QString path = messages_.getsavefilename(QString(), QString(), hvefilter);
        if (!path.isEmpty() && savefile) savefile(path);
    });
    connect(ui->Button3, &QPushButton::clicked, this, &QDialog::accept);
}

TForm44::~TForm44() = default;

QString TForm44::head() const
{
    return crlftext(widgets::memotext(ui->SynEdit1));
}

QString TForm44::body() const
{
    return crlftext(widgets::memotext(ui->SynEdit2));
}

QString TForm44::tail() const
{
    return crlftext(widgets::memotext(ui->SynEdit3));
}

void TForm44::settexts(const QString& head, const QString& body, const QString& tail)
{
    widgets::setmemotext(ui->SynEdit1, lftext(head));
    widgets::setmemotext(ui->SynEdit2, lftext(body));
    widgets::setmemotext(ui->SynEdit3, lftext(tail));
}

void TForm44::done(int result)
{
    if (savetemplatefile) savetemplatefile();
    QDialog::done(result);
}

void TForm44::macrobutton(const QString& tag)
{
    findorinsertmacro(*ui->SynEdit2, tag, messages_);
}

void TForm44::filemacrobutton()
{
    const QString path = messages_.getopenfilename(
        QString(), QString(), QStringLiteral("txt файлы (*.txt);;все файлы (*)"));
    if (path.isEmpty()) return;
    ui->SynEdit2->replaceselection(QStringLiteral("<FILE=") + path + u'>');
}

} // namespace hv::exporting

#include "moc_template_editor_window.cpp"
