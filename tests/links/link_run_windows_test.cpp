// The link run's windows on their own: the collected-links window's caption and copy, and the
// preview window's status count and the edges of its find.

#include "links/collected_links_window.h"
#include "links/link_preview_window.h"
#include "support/fake_messages.h"
#include "ui_collected_links_window.h"
#include "ui_link_preview_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using hv::links::TForm75;
using hv::links::TForm85;

TEST(CollectedLinksWindow, CaptionCountsTheLinesAndEscCloses)
{
    TForm85 window;
    window.settext(QStringLiteral("http://a.test/1\r\nhttp://a.test/2\r\nhttp://a.test/3"));
    window.openmodal();
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" Собранные ссылки (3)"));
    EXPECT_EQ(window.ui->Button1->text(), QStringLiteral("скопировать в буфер и закрыть окно"));
    EXPECT_TRUE(window.ui->RichEdit1->isReadOnly());
    window.settext(QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" Собранные ссылки (0)"));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(LinkPreviewWindow, StatusCountsLinesButNotTheProgressTexts)
{
    hv::platform::FakeMessages messages;
    TForm75 window(messages);
    window.setstatus(QStringLiteral("всего ссылок: -"));
    window.settext(QStringLiteral("Загрузка кода..."));
    EXPECT_EQ(window.status(), QStringLiteral("всего ссылок: -"));
    window.settext(QStringLiteral("Обработка кода..."));
    EXPECT_EQ(window.status(), QStringLiteral("всего ссылок: -"));
    window.settext(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(window.status(), QStringLiteral("всего ссылок: 3"));
    window.settext(QString());
    EXPECT_EQ(window.status(), QStringLiteral("всего ссылок: 0"));
}

TEST(LinkPreviewWindow, FindEdges)
{
    hv::platform::FakeMessages messages;
    TForm75 window(messages);
    window.show();
    QApplication::setActiveWindow(&window);
    window.settext(QStringLiteral("one\ntwo"));

    // F3 without a find text only moves the focus to the find field.
    window.ui->Memo1->setFocus();
    window.findChild<QAction*>(QStringLiteral("Action1"))->trigger();
    EXPECT_TRUE(window.ui->Edit1->hasFocus());
    EXPECT_EQ(window.preview_find_position(), 1);
    EXPECT_FALSE(window.preview_find_started());

    // Nothing found on a first search from outside the find field: a message, once.
    window.ui->Edit1->setText(QStringLiteral("zzz"));
    window.ui->Memo1->setFocus();
    window.Button1Click();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{QStringLiteral("Ничего не найдено!")});
    EXPECT_TRUE(window.preview_find_started());
    // ...and the question afterwards, No ending the search.
    window.searchmore75();
    EXPECT_EQ(messages.texts(QStringLiteral("question")).size(), 1);
    EXPECT_EQ(messages.texts(QStringLiteral("message")).size(), 1);

    // A match takes the focus to the text when the find field does not have it.
    window.ui->Edit1->setText(QStringLiteral("TWO"));
    window.Button1Click();
    EXPECT_TRUE(window.ui->Memo1->hasFocus());
    EXPECT_EQ(window.ui->Memo1->textCursor().selectedText(), QStringLiteral("two"));
    EXPECT_EQ(window.preview_find_position(), 6);
    // A new text resets the find.
    window.settext(QStringLiteral("x"));
    EXPECT_EQ(window.preview_find_position(), 1);
    EXPECT_FALSE(window.preview_find_started());
    // A start beyond the text goes back to the top without a search.
    window.settext(QStringLiteral("two"));
    window.Button1Click();
    EXPECT_EQ(window.preview_find_position(), 2);
    window.settext(QStringLiteral("t"));
    window.ui->Edit1->setText(QStringLiteral("t"));
    window.searchmore75();
    window.searchmore75();
    EXPECT_EQ(window.preview_find_position(), 1);
    EXPECT_TRUE(window.preview_find_started());
}
