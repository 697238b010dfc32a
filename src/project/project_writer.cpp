#include "project/project_writer.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"

#include <QSaveFile>

#include <optional>

namespace hv::project {

namespace {

const QString templateeditorslot = QStringLiteral("TForm46.SynEdit1");

// Radio groups write one entry per button that is on: a code group its button's code, a pair
// the stored button's on or off value.
std::optional<QString> groupvalue(const CatalogueEntry& e, const SettingsStore& store)
{
    const QString slot = QString::fromLatin1(e.slot);
    const RadioGroup* g = findradiogroup(slot);
    const int chosen = store.choice(slot);
    if (e.kind == Kind::pair) return QString::fromUtf16(g->buttons[chosen == 0 ? 0 : 1].code);
    if (chosen >= 0) return QString::fromUtf16(g->buttons[chosen].code);
    return std::nullopt;
}

// The value an entry is written with; nullopt for a radio group with no button on, which
// writes no entry.
std::optional<QString> entryvalue(const CatalogueEntry& e, const SettingsStore& store)
{
    const QString slot = QString::fromLatin1(e.slot);
    switch (e.kind) {
    case Kind::flag:
        return store.flag(slot) ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::caption:
        return store.caption(slot);
    case Kind::text:
        return store.text(slot);
    case Kind::lines: {
        QString text = store.text(slot);
        // The template editor's text has a CR LF after every line, the last one included.
        if (slot == templateeditorslot && !text.isEmpty() && !text.endsWith(CRLF)) text += CRLF;
        return text;
    }
    case Kind::list:
        return std::nullopt; // taken as items, see ProjectSnapshot
    case Kind::number:
        return QString::number(store.number(slot));
    case Kind::code:
    case Kind::pair:
        return groupvalue(e, store);
    case Kind::page:
        return store.choice(slot) == 1 ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::path: {
        const QString path = store.text(slot);
        return path.isEmpty() ? untitledproject : path;
    }
    }
    return std::nullopt;
}

} // namespace

ProjectSnapshot::ProjectSnapshot(const SettingsStore& store)
{
    const bool withqueue = store.flag(QLatin1StringView(scannerqueueswitch).toString());
    const auto all = catalogue();
    entries_.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CatalogueEntry& e = all[i];
        if (i == std::size_t(block1count)) block1_ = entries_.size();
        if (e.kind == Kind::list) {
            if (!withqueue && qstrcmp(e.slot, scannerqueueslot) == 0) continue;
            // A copy of the list shares its items: nothing is copied until the list changes.
            entries_.push_back(
                {e.tag, QString(), store.list(QString::fromLatin1(e.slot))->items(), true});
            continue;
        }
        if (std::optional<QString> value = entryvalue(e, store))
            entries_.push_back({e.tag, std::move(*value), QStringList(), false});
    }
    if (all.size() <= std::size_t(block1count)) block1_ = entries_.size();
}

void ProjectSnapshot::setlistitems(QStringView slot, QStringList items)
{
    for (const CatalogueEntry& e : catalogue()) {
        if (e.kind != Kind::list || QLatin1StringView(e.slot) != slot) continue;
        for (Entry& entry : entries_)
            if (entry.islist && qstrcmp(entry.tag, e.tag) == 0) entry.items = std::move(items);
        return;
    }
}

// Each entry in pieces: what goes before and after its value, and a list's items each with the
// CR LF that ends it, as the list's text.
template <typename Sink>
void ProjectSnapshot::put(Sink& sink, std::size_t from, std::size_t to) const
{
    for (std::size_t i = from; i < to; ++i) {
        const Entry& e = entries_[i];
        const QLatin1StringView name(e.tag);
        sink(u'<' + name + u'>');
        if (e.islist) {
            for (const QString& item : e.items) {
                sink(item);
                sink(CRLF);
            }
        } else {
            sink(e.value);
        }
        sink(QStringLiteral("</") + name + u'>' + CRLF);
    }
}

QString ProjectSnapshot::block1() const
{
    QString out;
    auto sink = [&out](const QString& piece) { out += piece; };
    put(sink, 0, block1_);
    return out;
}

QString ProjectSnapshot::text() const
{
    QString out;
    auto sink = [&out](const QString& piece) { out += piece; };
    // The first block is one item of the file's line list and already ends in CR LF, so the
    // line list's own CR LF after it makes the empty line.
    sink(projectheader + CRLF);
    put(sink, 0, block1_);
    sink(CRLF);
    put(sink, block1_, entries_.size());
    return out;
}

bool ProjectSnapshot::write(QIODevice& out) const
{
    // The text goes out in pieces of about a megabyte: a list of a million addresses is never
    // held whole as text, nor as its UTF-8 bytes. A piece ends only between two values or
    // items, and a line break or a tag stands between any two of them, so no surrogate pair is
    // ever cut and each piece converts exactly as the whole text would.
    constexpr qsizetype piecesize = 1 << 19;
    QString piece;
    piece.reserve(piecesize + 4096);
    bool ok = out.write("\xEF\xBB\xBF", 3) == 3;
    const auto flush = [&] {
        if (!ok || piece.isEmpty()) return;
        const QByteArray bytes = piece.toUtf8();
        ok = out.write(bytes) == bytes.size();
        piece.resize(0);
    };
    auto sink = [&](const QString& text) {
        piece += text;
        if (piece.size() >= piecesize) flush();
    };
    sink(projectheader + CRLF);
    put(sink, 0, block1_);
    sink(CRLF);
    put(sink, block1_, entries_.size());
    flush();
    return ok;
}

QString saveproj_part2(const SettingsStore& store)
{
    return ProjectSnapshot(store).block1();
}

QString projecttext(const SettingsStore& store)
{
    return ProjectSnapshot(store).text();
}

bool writeprojectfile(const ProjectSnapshot& snapshot, const QString& path)
{
    QSaveFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly) && snapshot.write(file) && file.commit();
    if (!ok) file.cancelWriting();
    return ok;
}

bool saveproj(const SettingsStore& store, const QString& path, platform::Messages& messages)
{
    if (writeprojectfile(ProjectSnapshot(store), path)) return true;
    messages.showmessage(
        QStringLiteral("Не удалось сохранить проект!\n\rВозможно нет прав для записи файла."));
    return false;
}

} // namespace hv::project
