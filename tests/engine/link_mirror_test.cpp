// The link list setting follows the engine's queue by the lines taken and put back, also when
// something else changes the setting meanwhile, and the list's views see rows go and come.

#include "engine_fixture.h"

#include <QSet>

#include <algorithm>
#include <random>

namespace hv::test {

TEST_F(EngineTest, LinkListFollowsTheQueueByItsChanges)
{
    project::SettingsList* list = store.list(QStringLiteral("TForm1.ListBox1"));
    engine::LinkQueue& queue = engine->links();
    QStringList start;
    for (int i = 0; i < 50; ++i) start << QStringLiteral("http://h.test/%1").arg(i);
    queue.setitems(start);
    ASSERT_TRUE(waituntil([&] { return list->items() == start; }));

    std::mt19937 random(7);
    int added = 0;
    for (int round = 0; round < 40; ++round) {
        // A few lines taken and put back between two looks, in any order.
        const int steps = int(random() % 6);
        for (int k = 0; k < steps; ++k) {
            if (random() % 3 == 0)
                queue.append(QStringLiteral("http://back.test/%1").arg(++added));
            else
                queue.takefirst();
        }
        if (round == 20) {
            // The user edits the list: the next look copies the queue whole again.
            list->setitems({QStringLiteral("edited")});
            queue.takefirst();
        }
        settle();
        ASSERT_EQ(list->items(), queue.items()) << "round " << round;
        EXPECT_EQ(host.lastlinkcount, queue.count());
    }

    // A view sees the taken lines leave from the top, not a list rebuilt whole.
    std::vector<std::pair<int, int>> removed;
    int resets = 0;
    QObject::connect(
        list, &QAbstractItemModel::rowsRemoved, list,
        [&](const QModelIndex&, int first, int last) { removed.emplace_back(first, last); });
    QObject::connect(list, &QAbstractItemModel::modelReset, list, [&] { ++resets; });
    queue.takefirst();
    queue.takefirst();
    settle();
    EXPECT_EQ(list->items(), queue.items());
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{0, 1}}));
}

// Lines a stop put back at the front reach the setting as rows inserted at the top, also when
// some of them are taken again, or lines are added at the end, before the setting looks.
TEST_F(EngineTest, LinkListFollowsLinesPutBackAtTheFront)
{
    project::SettingsList* list = store.list(QStringLiteral("TForm1.ListBox1"));
    engine::LinkQueue& queue = engine->links();
    QStringList start;
    for (int i = 0; i < 30; ++i) start << QStringLiteral("http://h.test/%1").arg(i);
    queue.setitems(start);
    ASSERT_TRUE(waituntil([&] { return list->items() == start; }));

    std::mt19937 random(11);
    QStringList taken;
    int added = 0;
    for (int round = 0; round < 60; ++round) {
        const int steps = int(random() % 6);
        for (int k = 0; k < steps; ++k) {
            const unsigned pick = random() % 4;
            if (pick == 0) {
                queue.append(QStringLiteral("http://end.test/%1").arg(++added));
            } else if (pick == 1 && !taken.isEmpty()) {
                const qsizetype n = qsizetype(random() % 3) + 1;
                queue.putfront(taken.mid(0, n));
                taken.remove(0, std::min(n, taken.size()));
            } else {
                const QString line = queue.takefirst();
                if (!line.isEmpty()) taken.append(line);
            }
        }
        settle();
        ASSERT_EQ(list->items(), queue.items()) << "round " << round;
        EXPECT_EQ(host.lastlinkcount, queue.count());
    }

    // A view sees the lines come back at the top, not a list rebuilt whole.
    std::vector<std::pair<int, int>> inserted;
    int resets = 0;
    QObject::connect(
        list, &QAbstractItemModel::rowsInserted, list,
        [&](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
    QObject::connect(list, &QAbstractItemModel::modelReset, list, [&] { ++resets; });
    const QString a = queue.takefirst(), b = queue.takefirst();
    settle();
    inserted.clear();
    queue.putfront({a, b});
    settle();
    EXPECT_EQ(list->items(), queue.items());
    EXPECT_EQ(list->items().mid(0, 2), (QStringList{a, b}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
}

// A file of the list written at any moment, from the setting and the lines the queue holds
// besides it, has every line not yet done, and no line twice: taken lines until their results
// are on disk, lines put back or at the end until the setting shows them. (A line done before
// the setting saw it taken may still be there: it is fetched again, never lost.)
TEST_F(EngineTest, HeldLinesAndTheSettingHoldEveryLineNotDoneOnce)
{
    project::SettingsList* list = store.list(QStringLiteral("TForm1.ListBox1"));
    engine::LinkQueue& queue = engine->links();
    QStringList start;
    for (int i = 0; i < 40; ++i) start << QStringLiteral("http://h.test/%1").arg(i);
    list->setitems(start);
    queue.setitems(start);

    std::mt19937 random(5);
    QStringList notdone = start;
    // Lines in a worker's hands, with their tickets.
    QList<QPair<qint64, QString>> inhand;
    int added = 0;
    const auto check = [&](int step) {
        const engine::HeldLines held = queue.heldlines();
        const QStringList file = held.front + list->items() + held.back;
        ASSERT_EQ(QSet<QString>(file.begin(), file.end()).size(), file.size()) << "step " << step;
        for (const QString& line : notdone)
            ASSERT_TRUE(file.contains(line)) << line.toStdString() << " lost at step " << step;
    };
    for (int step = 0; step < 600; ++step) {
        const unsigned pick = random() % 8;
        if (pick < 3) {
            qint64 ticket = 0;
            const QString line = queue.takefirst(&ticket);
            if (!line.isEmpty()) inhand.append({ticket, line});
        } else if (pick < 5 && !inhand.isEmpty()) {
            // Its document is written.
            const auto [ticket, line] = inhand.takeAt(qsizetype(random() % inhand.size()));
            queue.finish(ticket);
            notdone.removeOne(line);
        } else if (pick == 5 && !inhand.isEmpty()) {
            // A stop puts the first ones back, in the order taken.
            const qsizetype n = std::min<qsizetype>(qsizetype(random() % 3) + 1, inhand.size());
            QStringList lines;
            QList<qint64> tickets;
            for (qsizetype i = 0; i < n; ++i) {
                tickets.append(inhand.first().first);
                lines.append(inhand.takeFirst().second);
            }
            queue.putfront(lines, tickets);
        } else if (pick == 6) {
            const QString line = QStringLiteral("http://end.test/%1").arg(++added);
            queue.append(line);
            notdone.append(line);
        } else {
            settle();
        }
        check(step);
        if (HasFatalFailure()) return;
    }
}

} // namespace hv::test
