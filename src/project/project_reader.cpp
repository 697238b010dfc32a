#include "project/project_reader.h"

#include "platform/messages.h"
#include "project/old_project_reader.h"
#include "project/project_services.h"
#include "project/reset_defaults.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <exception>

namespace hv::project {

namespace {

const QString failedmessage = QStringLiteral("Не удалось открыть файл проекта!");
const QString captionprefix = QStringLiteral("Harvella II (");

// The entries of the second stage, in the order it applies them.
constexpr const char* secondstage[] = {
    "F67_COMBO_2", "F67_COMBO_3", "F67_COMBO_4", "F67_COMBO_5", "F67_COMBO_6", "F67_COMBO_7",
    "F67_COMBO_8", "F67_COMBO_9", "F67_MEMO_1",  "F67_MEMO_2",  "F82_RB_1",    "F67_RB_3",
    "F67_RB_8",    "F67_RB_15",   "F67_RB_7",    "F67_RB_12",   "F40_EDIT_3",  "F92_MEMO_1",
    "F40_MEMO_5",  "F50_SE_1",    "F50_SE_2",    "F50_SE_3",    "F50_SE_4",    "F50_SE_5",
};

bool insecondstage(QLatin1StringView tag)
{
    return std::any_of(std::begin(secondstage), std::end(secondstage),
                       [&](const char* t) { return tag == QLatin1StringView(t); });
}

const CatalogueEntry* findentry(QLatin1StringView tag)
{
    static const QHash<QLatin1StringView, const CatalogueEntry*> bytag = [] {
        QHash<QLatin1StringView, const CatalogueEntry*> h;
        for (const CatalogueEntry& e : catalogue())
            if (!h.contains(QLatin1StringView(e.tag))) h.insert(QLatin1StringView(e.tag), &e);
        return h;
    }();
    return bytag.value(tag, nullptr);
}

// A spin edit's number: the value converted, or the entry's fallback, kept within its bounds.
qint64 readnumber(const QString& slot, const QString& value)
{
    const NumberBounds* b = findnumberbounds(slot);
    const int number = readint32(value).value_or(b ? b->fallback : 0);
    return b ? std::clamp(number, b->min, b->max) : number;
}

void applygroup(SettingsStore& store, const CatalogueEntry& e, const QString& slot,
                const QString& value)
{
    const RadioGroup* g = findradiogroup(slot);
    const QLatin1StringView tag(e.tag);
    // In these two pairs anything but "1" chooses the second button.
    if (tag == QLatin1StringView("F61_RB_01") || tag == QLatin1StringView("F67_RB_1")) {
        store.setchoice(slot, value == u"1" ? 0 : 1);
        return;
    }
    for (int i = 0; i < g->count; ++i) {
        if (value != QStringView(g->buttons[i].code)) continue;
        store.setchoice(slot, i);
        if (tag == QLatin1StringView("F82_RB_1")) store.setflag(u"use_clever_http", i == 1);
        return;
    }
}

void applycaptionentry(SettingsStore& store, ProjectServices& services, QString value)
{
    // A whole window caption stored in place of the path.
    if (value.startsWith(captionprefix))
        value = value.mid(captionprefix.size(),
                          std::max<qsizetype>(0, value.size() - captionprefix.size() - 1));
    services.setmaincaption(projectcaption(value));
    store.settext(u"current_project_path", value);
}

void applylinklist(SettingsStore& store, ProjectServices& services, const QString& value,
                   ProjectGeneration generation)
{
    SettingsList* list = store.list(u"TForm1.ListBox1");
    if (generation == ProjectGeneration::current) {
        // A long list takes a while: show that it is coming and keep the user off it meanwhile.
        list->setitems({QStringLiteral(" загрузка списка ссылок...")});
        services.setlinklistenabled(false);
        services.processevents();
        list->settext(value);
        services.setlinklistenabled(true);
    } else {
        list->settext(value);
    }
}

// With the scanner set to start content parsing when its queue runs empty, the queue belongs
// to the project: the scanner is paused and emptied, and the stored queue put back.
void applyscannerqueue(SettingsStore& store, ProjectServices& services, const QString& text)
{
    if (!store.flag(QLatin1StringView(scannerqueueswitch).toString())) return;
    services.pressscannerpause();
    services.pressscannerclearqueue();
    store.list(QLatin1StringView(scannerqueueslot).toString())->clear();
    services.pressscannerclearfound();
    qsizetype seen = 0;
    if (const auto value = projectentry(text, QLatin1StringView("F48_LB_2"))) {
        SettingsList* queue = store.list(QLatin1StringView(scannerqueueslot).toString());
        queue->settext(*value);
        const QStringList links = splitlines(sortuniquelines(joinlines(queue->items())));
        services.setscannerseenlinks(links);
        seen = links.size();
    }
    const int queued = store.list(QLatin1StringView(scannerqueueslot).toString())->count();
    services.setscannerstatus(0, QStringLiteral(" ссылок в очереди: ") + QString::number(queued));
    services.setscannerstatus(1, QStringLiteral(" ссылок в очереди (вместе с обработанными): ") +
                                     QString::number(seen));
}

void firststage(SettingsStore& store, ProjectServices& services, const QString& text,
                ProjectGeneration generation)
{
    for (const CatalogueEntry& e : catalogue()) {
        const QLatin1StringView tag(e.tag);
        if (insecondstage(tag) || QLatin1StringView(e.slot) == QLatin1StringView(scannerqueueslot))
            continue;
        if (const auto value = projectentry(text, tag)) {
            if (tag == QLatin1StringView("HV_PARSING_LB_1"))
                applylinklist(store, services, *value, generation);
            else if (e.kind == Kind::path)
                applycaptionentry(store, services, *value);
            else
                applyprojectentry(store, tag, *value);
        }
        if (QLatin1StringView(e.slot) == QLatin1StringView(scannerqueueswitch))
            applyscannerqueue(store, services, text);
    }
}

} // namespace

std::optional<QString> projectentry(const QString& text, QLatin1StringView tag)
{
    const QString open = u'<' + tag + u'>';
    const qsizetype a = text.indexOf(open);
    if (a < 0) return std::nullopt;
    const qsizetype b = text.indexOf(QStringLiteral("</") + tag + u'>');
    const qsizetype length = b - a - open.size();
    return length > 0 ? text.mid(a + open.size(), length) : QString();
}

QString projecttextfrombytes(const QByteArray& bytes)
{
    return joinlines(splitlines(decodebybom(bytes)));
}

void applyprojectentry(SettingsStore& store, QLatin1StringView tag, const QString& value)
{
    const CatalogueEntry* e = findentry(tag);
    if (!e) return;
    const QString slot = QString::fromLatin1(e->slot);
    switch (e->kind) {
    case Kind::flag:
        store.setflag(slot, value == u"1");
        break;
    case Kind::caption:
        store.setcaption(slot, value);
        break;
    case Kind::text:
        // The template editor's two spin edits are stored by their text but read as numbers.
        if (findnumberbounds(slot))
            store.settext(slot, QString::number(readnumber(slot, value)));
        else
            store.settext(slot, value);
        break;
    case Kind::lines:
    case Kind::path:
        store.settext(slot, value);
        break;
    case Kind::list:
        store.list(slot)->settext(value);
        break;
    case Kind::number:
        store.setnumber(slot, readnumber(slot, value));
        if (slot == u"TForm82.SpinEdit1") store.setnumber(u"http_timeout_ms", store.number(slot));
        break;
    case Kind::code:
    case Kind::pair:
        applygroup(store, *e, slot, value);
        break;
    case Kind::page:
        store.setchoice(slot, value == u"1" ? 1 : 0);
        break;
    }
}

void readprojectentry(SettingsStore& store, const QString& text, QLatin1StringView tag)
{
    if (const auto value = projectentry(text, tag)) applyprojectentry(store, tag, *value);
}

void LOADPROJ_part2(SettingsStore& store, const QString& text)
{
    for (const char* tag : secondstage) readprojectentry(store, text, QLatin1StringView(tag));
}

bool loadprojectfile(SettingsStore& store, ProjectServices& services, const QString& path,
                     ProjectGeneration generation)
{
    QByteArray bytes;
    {
        QFile file(path);
        bool ok = file.open(QIODevice::ReadOnly);
        if (ok) {
            bytes = file.readAll();
            ok = file.error() == QFileDevice::NoError;
        }
        if (!ok) {
            platform::showmessage(failedmessage);
            return false;
        }
    }

    resetproject(store, services);
    const QString text = projecttextfrombytes(bytes);
    bool ok = true;
    try {
        firststage(store, services, text, generation);
        if (generation == ProjectGeneration::current) {
            LOADPROJ_part2(store, text);
            services.resizetabs();
            services.focuslinklist();
        } else {
            LOADPROJ_part2_old(store, services, text);
            services.resizetabs();
        }
    } catch (const std::exception&) {
        platform::showmessage(failedmessage);
        ok = false;
    }

    loaduseragentstring(store);
    loadproxytimeout(store);
    return ok;
}

bool LOADPROJ(SettingsStore& store, ProjectServices& services, const QString& path)
{
    return loadprojectfile(store, services, path, ProjectGeneration::current);
}

} // namespace hv::project
