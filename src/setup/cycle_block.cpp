/*
 * Cuts one block of a repeating boundary out of a page, or composes the Russian message shown in
 * its place. The stored markers are expanded and passed to the engine's own block iterator, so the
 * editor counts blocks as a run does. The second function reads the keep-markers flag that a
 * caller can pass into the first.
 */
#include "setup/cycle_block.h"

#include "engine/cycle_boundaries.h"
#include "engine/run_snapshot.h"
#include "project/settings_store.h"
#include "setup/boundary_slots.h"

namespace hv::setup {

CycleBlock getcycleblock(const QString& page, const QString& start, const QString& end,
                         bool keepmarkers, int cyclenumber, int n)
{
    CycleBlock result;
    // 2. The markers as the run reads them.
    engine::CycleOptions cycle;
    // Only the search uses the expanded markers; the last message below quotes start and end as
    // stored, with "{br}" still readable.
    cycle.opt_cycle_start = engine::expandbreaks(start);
    cycle.opt_cycle_end = engine::expandbreaks(end);
    cycle.opt_cycle_keep_markers = keepmarkers;
    // 3. Nothing to search for.
    if (engine::splitmarker(cycle.opt_cycle_start).head.isEmpty() ||
        engine::splitmarker(cycle.opt_cycle_end).head.isEmpty())
        return result;
    // 4.-7. The blocks the run cuts, up to block n.
    bool found = false;
    // Returning false ends the walk, so count stops at n; for n below 1 the first block is already
    // taken.
    engine::foreachblock(page, cycle, 0, [&](const QString& block) {
        ++result.count;
        if (result.count < n) return true;
        found = true;
        result.text = block.isEmpty()
                          ? QStringLiteral("Этот цикл повторяющихся границ парсинга %1 существует, "
                                           "но он не содержит контента (пустой)!")
                                .arg(cyclenumber)
                          : block;
        return false;
    });
    // Past this point the page holds fewer than n blocks: 3 blocks and n = 1000000 give count 3.
    if (found) return result;
    // 8. Fewer blocks than asked for.
    if (result.count > 0)
        result.text = QStringLiteral("На данной странице всего %1 цикл(а,ов) повторяющихся "
                                     "границ %2, а вы задали %3-й.")
                          .arg(result.count)
                          .arg(cyclenumber)
                          .arg(n);
    else
        result.text = QStringLiteral("В коде этой web-страницы не содержится повторяющихся "
                                     "границ %1 (начало: %2, конец: %3).")
                          .arg(QString::number(cyclenumber), start, end);
    return result;
}

bool cyclekeepmarkers(const project::SettingsStore& store, int cyclenumber)
{
    if (cyclenumber < 1 || cyclenumber > 5) return false;
    return store.flag(QString::fromLatin1(repeatingslot(cyclenumber).keepmarkers));
}

} // namespace hv::setup
