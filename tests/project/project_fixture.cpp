/*
 * Fills a settings store with seeded pseudo-random values, so that the project tests have
 * something other than a fresh store to save, reset and read back. One generator runs through the
 * catalogue in order, and the kind of an entry decides how its value is drawn and which setter
 * takes it. A seed therefore repeats its values only for the same catalogue, starting store and
 * skip choice, since a skipped entry draws nothing.
 */
#include "project_fixture.h"

#include "project/settings_catalogue.h"

namespace hv::test {

namespace {

QString randomtext(QRandomGenerator& rng, int length, bool multiline)
{
    static const QString letters =
        QStringLiteral("abcXYZ019 <>\"'&=;/\\.-_абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВЁЯ\t");
    QString out;
    for (int i = 0; i < length; ++i) {
        if (multiline && rng.bounded(12) == 0) {
            out += u'\n';
            continue;
        }
        out += letters.at(rng.bounded(int(letters.size())));
    }
    return out;
}

} // namespace

void scramble(project::SettingsStore& store, quint32 seed, bool skipkept)
{
    using project::Kind;
    QRandomGenerator rng(seed);
    for (const project::CatalogueEntry& e : project::catalogue()) {
        if (skipkept && !e.reset) continue;
        const QString slot = QString::fromLatin1(e.slot);
        const bool longtext = rng.bounded(8) == 0;
        switch (e.kind) {
        case Kind::flag:
            store.setflag(slot, !store.flag(slot));
            break;
        case Kind::caption:
            store.setcaption(slot, randomtext(rng, 1 + rng.bounded(30), false));
            break;
        case Kind::text:
            // Fields the handlers read as numbers hold numbers, as a user would type them.
            if (project::findnumberbounds(slot) || slot == u"TForm48.Edit3" ||
                slot == u"TForm48.Edit4")
                store.settext(slot, QString::number(1 + rng.bounded(5000)));
            else
                store.settext(slot, randomtext(rng, longtext ? 5000 : 1 + rng.bounded(40), false));
            break;
        case Kind::lines:
            store.settext(slot, randomtext(rng, longtext ? 20000 : 1 + rng.bounded(200), true));
            break;
        case Kind::list: {
            QStringList items;
            const int n = 1 + rng.bounded(longtext ? 3000 : 20);
            for (int i = 0; i < n; ++i) items << randomtext(rng, 1 + rng.bounded(60), false);
            store.list(slot)->setitems(items);
            break;
        }
        case Kind::number: {
            // Limiting both ends to 100000 either side of zero keeps the span at 200001 or less,
            // which fits the unsigned 32-bit argument below; the added 1 makes the upper end
            // reachable.
            const qint64 lo = std::max(store.minimum(slot), -100000);
            const qint64 hi = std::min(store.maximum(slot), 100000);
            store.setnumber(slot, lo + rng.bounded(quint32(hi - lo + 1)));
            break;
        }
        case Kind::code:
        case Kind::pair: {
            const project::RadioGroup* g = project::findradiogroup(slot);
            // The step runs from 1 to count - 1, so the choice lands on another button: with 4
            // buttons and choice 2 the result is 3, 0 or 1. The group must have at least two.
            store.setchoice(slot, (store.choice(slot) + 1 + rng.bounded(g->count - 1)) % g->count);
            break;
        }
        case Kind::page:
            store.setchoice(slot, 1);
            break;
        case Kind::path:
            store.settext(slot, QStringLiteral("/tmp/проект <") + randomtext(rng, 8, false) +
                                    QStringLiteral(">.hvp"));
            break;
        }
    }
}

} // namespace hv::test
