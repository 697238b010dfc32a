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
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <exception>

namespace hv::project {

namespace {

const QString failedmessage = QStringLiteral("Не удалось открыть файл проекта!");
// How the writers of both generations begin a project file's first line.
const QString projectheaderprefix = QStringLiteral("Harvella project file");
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

// A value shaped like the number its control holds: blanks, an optional sign and digits. Such a
// value is read by the rules of its kind (a number out of range takes its fallback); anything
// else is text where a number belongs.
bool numbershaped(QStringView value)
{
    qsizetype i = 0;
    while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) ++i;
    if (i == value.size()) return false;
    for (; i < value.size(); ++i)
        if (value[i] < u'0' || value[i] > u'9') return false;
    return true;
}

// False when the value cannot be of its entry's kind: text where a flag, a number, a radio
// button's code or the page belongs. Such a value is skipped, never stored. An empty value
// (an entry whose closing tag is missing) keeps the rules of its kind.
bool valuefitskind(const CatalogueEntry& e, const QString& value)
{
    if (value.isEmpty()) return true;
    switch (e.kind) {
    case Kind::flag:
        return value == u"0" || value == u"1";
    case Kind::number:
    case Kind::code:
    case Kind::pair:
    case Kind::page:
        return numbershaped(value);
    case Kind::text:
        return !findnumberbounds(QString::fromLatin1(e.slot)) || numbershaped(value);
    case Kind::caption:
    case Kind::lines:
    case Kind::list:
    case Kind::path:
        return true;
    }
    return true;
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

// Where the entries of a project text stand, found in one pass over the text, so that a file is
// judged before anything is reset, however long its lines.
struct EntrySurvey {
    struct Tags {
        qsizetype firstopen = -1;
        qsizetype firstclose = -1;
        qsizetype lastclose = -1;
    };
    QHash<QByteArray, Tags> tags; // by tag name

    bool anyentry() const
    {
        return std::any_of(tags.begin(), tags.end(),
                           [](const Tags& t) { return t.firstopen >= 0; });
    }
    // The value as the lookup of one entry finds it; nullopt when its opening tag is missing.
    std::optional<QString> value(const QString& text, const char* tag) const
    {
        const auto t = tags.constFind(QByteArray(tag));
        if (t == tags.cend() || t->firstopen < 0) return std::nullopt;
        const qsizetype start = t->firstopen + qsizetype(qstrlen(tag)) + 2;
        return t->firstclose > start ? text.mid(start, t->firstclose - start) : QString();
    }
    // The entry opened last whose closing tag follows nowhere after it: the text ends inside
    // it. Empty when every entry is closed.
    QByteArray leftopen() const
    {
        QByteArray open;
        qsizetype at = -1;
        for (auto t = tags.cbegin(); t != tags.cend(); ++t) {
            if (t->firstopen < 0 || t->lastclose > t->firstopen || t->firstopen < at) continue;
            open = t.key();
            at = t->firstopen;
        }
        return open;
    }
};

EntrySurvey surveyentries(const QString& text)
{
    EntrySurvey survey;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != u'<') continue;
        const bool closing = i + 1 < n && p[i + 1] == u'/';
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype name = j;
        while (j < n &&
               ((p[j] >= u'A' && p[j] <= u'Z') || (p[j] >= u'0' && p[j] <= u'9') || p[j] == u'_'))
            ++j;
        if (j == name || j >= n || p[j] != u'>') continue;
        const QByteArray tag = QStringView(p + name, j - name).toLatin1();
        if (!findentry(QLatin1StringView(tag)) && !isaftertexttag(QLatin1StringView(tag))) continue;
        EntrySurvey::Tags& t = survey.tags[tag];
        if (!closing && t.firstopen < 0) t.firstopen = i;
        if (closing) {
            if (t.firstclose < 0) t.firstclose = i;
            t.lastclose = i;
        }
    }
    return survey;
}

// The tags of the entries this generation reads whose values cannot be of their kind.
QStringList wrongkindentries(const QString& text, const EntrySurvey& survey,
                             ProjectGeneration generation)
{
    static const QLatin1StringView notreadbyprevious[] = {
        QLatin1StringView("F82_RB_1"), QLatin1StringView("F40_MEMO_5"),
        QLatin1StringView("F50_SE_1"), QLatin1StringView("F50_SE_2"),
        QLatin1StringView("F50_SE_3"), QLatin1StringView("F50_SE_4"),
        QLatin1StringView("F50_SE_5")};
    QStringList wrong;
    for (const CatalogueEntry& e : catalogue()) {
        const QLatin1StringView tag(e.tag);
        if (findentry(tag) != &e) continue; // a tag written twice is read once
        if (generation == ProjectGeneration::previous &&
            std::find(std::begin(notreadbyprevious), std::end(notreadbyprevious), tag) !=
                std::end(notreadbyprevious))
            continue;
        const auto value = survey.value(text, e.tag);
        if (value && !valuefitskind(e, *value)) wrong << QString(tag);
    }
    return wrong;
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
    // The line rule of every other text, except that a NUL here is a character like any other,
    // not the end of the file: the entries after it are still the project's.
    const QString text = decodebybom(bytes);
    QString out;
    out.reserve(text.size() + text.size() / 32 + 2);
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\r') {
            out += CRLF;
            if (i + 1 < n && p[i + 1] == u'\n') ++i;
        } else if (p[i] == u'\n') {
            out += CRLF;
        } else {
            out += p[i];
        }
    }
    if (!out.isEmpty() && !out.endsWith(CRLF)) out += CRLF;
    return out;
}

void applyprojectentry(SettingsStore& store, QLatin1StringView tag, const QString& value)
{
    const CatalogueEntry* e = findentry(tag);
    if (!e || !valuefitskind(*e, value)) return;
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
    const QString named = QFileInfo(path).absoluteFilePath();
    const auto refuse = [&](const QString& why) {
        services.messages().showmessage(failedmessage + u'\n' + why + named);
        return false;
    };

    // The whole file is read and judged before anything changes: a file that is no project
    // leaves the open project exactly as it was.
    QByteArray bytes;
    {
        QFile file(path);
        bool ok = file.open(QIODevice::ReadOnly);
        if (ok) {
            bytes = file.readAll();
            ok = file.error() == QFileDevice::NoError;
        }
        if (!ok) return refuse(QString());
    }
    const QString text = projecttextfrombytes(bytes);
    if (text.isEmpty()) return refuse(QStringLiteral("Файл пуст: "));
    if (!text.startsWith(projectheaderprefix))
        return refuse(QStringLiteral("Это не файл проекта Harvella II: "));
    const EntrySurvey survey = surveyentries(text);
    if (!survey.anyentry())
        return refuse(QStringLiteral("В файле нет ни одной настройки, он оборван или повреждён: "));
    const QStringList wrongkinds = wrongkindentries(text, survey, generation);
    const QByteArray leftopen = survey.leftopen();

    resetproject(store, services);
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
        services.messages().showmessage(failedmessage + u'\n' + named);
        ok = false;
    }

    loaduseragentstring(store);
    loadproxytimeout(store);

    // What the file lacked or held wrongly, in one message after the load.
    QStringList notes;
    if (!leftopen.isEmpty())
        notes << QStringLiteral("Файл проекта неполный: он обрывается на настройке ") +
                     QLatin1StringView(leftopen) +
                     QStringLiteral(". Загружено то, что в нём есть.");
    if (!wrongkinds.isEmpty())
        notes << QStringLiteral("Пропущены значения неверного вида: ") +
                     wrongkinds.join(QStringLiteral(", ")) + u'.';
    if (!notes.isEmpty()) services.messages().showmessage(named + u'\n' + notes.join(u'\n'));
    return ok;
}

bool LOADPROJ(SettingsStore& store, ProjectServices& services, const QString& path)
{
    return loadprojectfile(store, services, path, ProjectGeneration::current);
}

} // namespace hv::project
