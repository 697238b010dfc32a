/*
 * Checks that building the Tfunctionsx window leaves it hidden and empties the proxy rotation
 * handed to it, and that a search over a real QListWidget selects one row, scrolls to it and keeps
 * the place to go on from in the shared hv::list_search_position.
 */
#include "app/list_widget_view.h"
#include "app/routine_library_window.h"
#include "net/rotation.h"
#include "support/fake_messages.h"
#include "support/test_support.h"
#include "text/tools/list_search.h"

#include <QListWidget>

TEST(RoutineLibraryWindow, IsCreatedHiddenWithAnEmptyProxyList)
{
    hv::ProxyRotation proxies;
    // One proxy is loaded first, so the empty list below is the window's doing.
    proxies.loadproxylist({QStringLiteral("127.0.0.1:3128")});
    hv::app::Tfunctionsx functionsx(proxies);
    EXPECT_FALSE(functionsx.isVisible());
    EXPECT_EQ(functionsx.objectName(), QStringLiteral("functionsx"));
    EXPECT_TRUE(proxies.list().isEmpty());
    EXPECT_EQ(proxies.nextproxy(), QString());
}

// The search drives a real list widget: one item selected, scrolled to the top of the view.
TEST(ListWidgetSearch, SelectsTheHitAndScrollsItToTheTop)
{
    auto fake = std::make_shared<hv::platform::FakeMessages>();

    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int i = 0; i < 200; ++i) list.addItem(QStringLiteral("http://site%1.ru/").arg(i));
    list.resize(300, 120);
    list.show();
    // A row selected beforehand shows that the search drops the old selection, which
    // ExtendedSelection would let stand beside the hit.
    list.item(3)->setSelected(true);

    ASSERT_TRUE(hv::app::searchlistwidget(list, QStringLiteral("SITE150."), true, 0, *fake));
    // The part match ignores case and finds row 150; the position kept is one past it, 151.
    EXPECT_EQ(hv::list_search_position, 151);
    const QList<QListWidgetItem*> selected = list.selectedItems();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(list.row(selected.first()), 150);
    EXPECT_EQ(list.row(list.itemAt(QPoint(5, 2))), 150);

    // Full match from the position after the hit: past the end, so the question comes.
    fake->answerno();
    EXPECT_FALSE(hv::app::searchlistwidget(list, QStringLiteral("http://site150.ru/"), false,
                                           hv::list_search_position, *fake));
    EXPECT_EQ(fake->texts(QStringLiteral("question")).size(), 1);
    EXPECT_EQ(hv::list_search_position, 0);
}
