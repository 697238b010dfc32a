#include "project/project_writer.h"

#include "platform/messages.h"
#include "project/settings_store.h"
#include "text/core/text_core.h"

#include <QSaveFile>

namespace hv::project {

namespace {

const QString templateeditorslot = QStringLiteral("TForm46.SynEdit1");

void addentry(QString& out, const char* tag, const QString& value)
{
    const QLatin1StringView name(tag);
    out += u'<' + name + u'>' + value + QStringLiteral("</") + name + u'>' + CRLF;
}

// Radio groups write one entry per button that is on: a code group its button's code, a pair
// the stored button's on or off value.
void addgroup(QString& out, const CatalogueEntry& e, const SettingsStore& store)
{
    const QString slot = QString::fromLatin1(e.slot);
    const RadioGroup* g = findradiogroup(slot);
    const int chosen = store.choice(slot);
    if (e.kind == Kind::pair) {
        addentry(out, e.tag, QString::fromUtf16(g->buttons[chosen == 0 ? 0 : 1].code));
        return;
    }
    if (chosen >= 0) addentry(out, e.tag, QString::fromUtf16(g->buttons[chosen].code));
}

void addcatalogueentry(QString& out, const CatalogueEntry& e, const SettingsStore& store)
{
    const QString slot = QString::fromLatin1(e.slot);
    switch (e.kind) {
    case Kind::flag:
        addentry(out, e.tag, store.flag(slot) ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case Kind::caption:
        addentry(out, e.tag, store.caption(slot));
        break;
    case Kind::text:
        addentry(out, e.tag, store.text(slot));
        break;
    case Kind::lines: {
        QString text = store.text(slot);
        // The template editor's text has a CR LF after every line, the last one included.
        if (slot == templateeditorslot && !text.isEmpty() && !text.endsWith(CRLF)) text += CRLF;
        addentry(out, e.tag, text);
        break;
    }
    case Kind::list:
        addentry(out, e.tag, store.list(slot)->text());
        break;
    case Kind::number:
        addentry(out, e.tag, QString::number(store.number(slot)));
        break;
    case Kind::code:
    case Kind::pair:
        addgroup(out, e, store);
        break;
    case Kind::page:
        addentry(out, e.tag, store.choice(slot) == 1 ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case Kind::path: {
        const QString path = store.text(slot);
        addentry(out, e.tag, path.isEmpty() ? untitledproject : path);
        break;
    }
    }
}

} // namespace

QString saveproj_part2(const SettingsStore& store)
{
    QString out;
    const bool withqueue = store.flag(QLatin1StringView(scannerqueueswitch).toString());
    for (const CatalogueEntry& e : catalogue().first(block1count)) {
        if (!withqueue && qstrcmp(e.slot, scannerqueueslot) == 0) continue;
        addcatalogueentry(out, e, store);
    }
    return out;
}

QString projecttext(const SettingsStore& store)
{
    // The first block is one item of the file's line list and already ends in CR LF, so the
    // line list's own CR LF after it makes the empty line.
    QString out = projectheader + CRLF + saveproj_part2(store) + CRLF;
    for (const CatalogueEntry& e : catalogue().subspan(block1count))
        addcatalogueentry(out, e, store);
    return out;
}

bool saveproj(const SettingsStore& store, const QString& path, platform::Messages& messages)
{
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        const QByteArray bytes = QByteArray("\xEF\xBB\xBF", 3) + projecttext(store).toUtf8();
        ok = file.write(bytes) == bytes.size() && file.commit();
    }
    if (!ok) {
        file.cancelWriting();
        messages.showmessage(
            QStringLiteral("Не удалось сохранить проект!\n\rВозможно нет прав для записи файла."));
    }
    return ok;
}

} // namespace hv::project
