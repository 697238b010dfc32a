#include "setup/address_rules_windows.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "setup/boundary_editor_window.h"
#include "setup/setup_host.h"
#include "setup/setup_state.h"
#include "widgets/maker_addresses.h"
#include "widgets/settings_binder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace hv::setup {

namespace {

QLabel* clicklabel(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(hint);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #0000c0; font-weight: bold"));
    return label;
}

} // namespace

TForm84::TForm84(const SetupContext& context, QWidget* parent) : QDialog(parent), c_(context)
{
    setObjectName(QStringLiteral("TForm84"));
    setWindowTitle(QStringLiteral(" Функция поиск-замены для основного кода"));
    resize(640, 420);
    auto* top = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("сначала срабатывает эта функция поиск-замены, а "
                                               "только потом вычисляются границы парсинга"),
                                this));
    texts->addWidget(
        new QLabel(QStringLiteral("для отключения функции оставьте текстовое поле пустым"), this));
    texts->addWidget(new QLabel(QStringLiteral("пример: \"что заменить|на что заменить\"\n"
                                               "данные вводить построчно"),
                                this));
    top->addLayout(texts, 1);
    struct Insert {
        const char* name;
        const char* caption;
        const char* hint;
        const char* text;
    };
    const Insert inserts[] = {
        {"Label4", "+{sep}",
         "так как символ разделителя в функции поиск-замены является служебным, то вы можете "
         "использовать макрос {sep} для замены таких символов в тексте",
         "{sep}"},
        {"Label5", "+{skip}", "добавить макрос {skip}", "{skip}"},
        {"Label6", "?", "справка по макросу {skip}", nullptr},
        {"Label7", "+|", "вставить разделитель", "|"},
        {"Label8", "+{br}", "вставить символ переноса строки", "{br}"},
    };
    for (const Insert& in : inserts) {
        QLabel* label =
            clicklabel(this, in.name, QString::fromUtf8(in.caption), QString::fromUtf8(in.hint));
        label->installEventFilter(this);
        label->setProperty("inserts", in.text ? QString::fromUtf8(in.text) : QString());
        top->addWidget(label);
        if (!in.text) widgets::showwhenaddressset(label, widgets::MakerAddress::HelpSkipMacro);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->installEventFilter(this);
    auto* done = new QPushButton(QStringLiteral("готово"), this);
    done->setObjectName(QStringLiteral("Button1"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo1, 1);
    layout->addWidget(done);
    new widgets::SettingsBinder(c_.store, this);
}

void TForm84::openwindow()
{
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TForm84::insert(const QString& text)
{
    Memo1->textCursor().insertText(text);
    Memo1->setFocus();
}

void TForm84::Label6Click()
{
    const QString address = widgets::makeraddress(widgets::MakerAddress::HelpSkipMacro);
    if (!address.isEmpty()) c_.messages.shellopen(address);
}

bool TForm84::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            Memo1->selectAll();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease && watched != Memo1) {
        const QString text = watched->property("inserts").toString();
        if (watched->objectName() == QStringLiteral("Label6"))
            Label6Click();
        else if (!text.isEmpty())
            insert(text);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TForm80::TForm80(const SetupContext& context, TForm5& editor, QWidget* parent)
    : QDialog(parent), c_(context), editor_(editor)
{
    setObjectName(QStringLiteral("TForm80"));
    setWindowTitle(QStringLiteral("Url-адрес страницы"));
    setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("введите Url-адрес страницы для которой нужно задать границы парсинга"),
        this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(460);
    Edit1->installEventFilter(this);
    layout->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("отмена"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TForm80::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    new widgets::SettingsBinder(c_.store, this);
}

void TForm80::openwindow()
{
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TForm80::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Button1->setEnabled(true);
    if (Edit1->text() == QStringLiteral("http://") &&
        c_.store.text(u"TForm46.Edit4") == QStringLiteral("SELF")) {
        const int i = c_.host.currentlink();
        const QStringList links = c_.host.linkentries();
        if (i >= 0 && i < links.size()) Edit1->setText(links[i]);
    }
}

void TForm80::Button1Click()
{
    if (!Button1->isEnabled()) return;
    const QString address = Edit1->text();
    if (address.isEmpty() || address == QStringLiteral("http://")) {
        c_.messages.showmessage(QStringLiteral(
            "Сначала введите url-адрес страницы, для которой нужно задать границы парсинга"));
        return;
    }
    Button1->setEnabled(false);
    c_.state.boundaryslot = 777;
    ++openings_;
    editor_.fillfields(c_.store.text(u"TForm46.SpinEdit1"), c_.store.text(u"TForm46.Edit2"),
                       c_.store.text(u"TForm46.SpinEdit2"), c_.store.text(u"TForm46.Edit3"));
    connect(&editor_, &QDialog::finished, this, &QDialog::close, Qt::SingleShotConnection);
    editor_.openeditor();
}

bool TForm80::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter clicks "ok" once: while "ok" is disabled it does nothing, and the key never
            // reaches the field.
            if (Button1->isEnabled()) Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv::setup
