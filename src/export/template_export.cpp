#include "export/template_export.h"

#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/files/text_files.h"
#include "text/html/html_tag_extraction.h"
#include "text/macros/macro_file_lines.h"
#include "text/macros/user_marks.h"

#include <QFileInfo>

namespace hv::exporting {

namespace {

const QString label1 = QStringLiteral("<HV_EXPORT_LABEL_1>");
const QString label2 = QStringLiteral("<HV_EXPORT_LABEL_2>");
const QString label3 = QStringLiteral("<HV_EXPORT_LABEL_3>");

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The settings in the file's order: tag name and the field it keeps.
struct Setting {
    const char* tag;
    QString Shablon::*text = nullptr;
    bool Shablon::*check = nullptr;
};
const Setting settings[] = {
    {"HV_EXPORT_EDIT17", &Shablon::edit17},
    {"HV_EXPORT_RB_6", nullptr, &Shablon::onefile},
    {"HV_EXPORT_F15_CB10", nullptr, &Shablon::replacechars},
    {"HV_EXPORT_F15_CB08", nullptr, &Shablon::scheduled},
    {"HV_EXPORT_F15_CB09", nullptr, &Shablon::onelinecontent},
    {"HV_EXPORT_EDIT18", &Shablon::find},
    {"HV_EXPORT_EDIT19", &Shablon::with},
    {"HV_EXPORT_F45_EDIT18", &Shablon::f45atonce},
    {"HV_EXPORT_F45_EDIT19", &Shablon::f45interval},
    {"HV_EXPORT_F45_EDIT20", &Shablon::f45lowest},
    {"HV_EXPORT_F45_EDIT21", &Shablon::f45highest},
    {"HV_EXPORT_F45_EDIT22", &Shablon::f45format},
    {"HV_EXPORT_F45_EDIT23", &Shablon::f45future},
    {"HV_EXPORT_F45_EDIT24", &Shablon::f45publish},
    {"HV_EXPORT_F45_CB09", nullptr, &Shablon::f45dateforpublished},
    {"HV_EXPORT_F45_CB10", nullptr, &Shablon::f45backwards},
    {"HV_EXPORT_EDIT20", &Shablon::number},
    {"HV_EXPORT_EDIT21", &Shablon::step},
};

QString normalised(const QString& text)
{
    return joinlines(splitlines(text));
}

// Where the text after a label starts: past the label and one line break of any kind.
qsizetype afterlabel(const QString& text, qsizetype labelstart, qsizetype labelsize)
{
    qsizetype at = labelstart + labelsize;
    if (at < text.size() && text[at] == CR) {
        ++at;
        if (at < text.size() && text[at] == LF) ++at;
    } else if (at < text.size() && text[at] == LF) {
        ++at;
    }
    return at;
}

QString between(const QString& text, const QString& open, const QString& close)
{
    const qsizetype a = text.indexOf(open);
    const qsizetype b = text.indexOf(close);
    if (a < 0 || b < 0) return QString();
    const qsizetype start = a + open.size();
    return b > start ? text.mid(start, b - start) : QString();
}

QString inserted(QString value, const TemplateOptions& o, bool onelineapplies)
{
    if (onelineapplies && o.onelinecontent) value = linebreakstobr(value);
    if (o.replacechars && !o.find.isEmpty()) value = replaceallci(value, o.find, o.with);
    return value;
}

// A template whose head begins with an XML declaration promises XML (the starter template is
// one), so a document can never break it: a value that stands inside a CDATA section the body
// opens has every "]]>" split, one that stands anywhere else is escaped as text ("&", "<", ">"
// and both quotes, so element text and attribute values of either quote read it back), and
// characters XML 1.0 forbids are left out of both. Any other template gets the values as they
// are.
bool promisesxml(const QString& head)
{
    qsizetype at = 0;
    while (at < head.size() && (head[at] == u'\uFEFF' || head[at].isSpace())) ++at;
    return QStringView(head).sliced(at).startsWith(u"<?xml");
}

QString xmlvalue(const QString& value, bool incdata)
{
    if (incdata) return cdatatext(value);
    return xmlattribute(value).replace(u'\'', QStringLiteral("&apos;"));
}

// Every occurrence of the tag replaced by the value written for the place it stands in. The
// body is walked section by section; a value already put in leaves every other character in
// the section it stood in (escaped text holds no "<" or ">", a split "]]>" closes a section
// and reopens it at once), so the sections found stay the template's own.
QString filledxml(const QString& body, const QString& tag, const QString& value)
{
    static const QString open = QStringLiteral("<![CDATA[");
    static const QString close = QStringLiteral("]]>");
    const QString astext = xmlvalue(value, false);
    const QString incdata = xmlvalue(value, true);
    QString out;
    out.reserve(body.size() + value.size());
    bool inside = false;
    qsizetype at = 0;
    while (true) {
        const QString& edge = inside ? close : open;
        const qsizetype next = body.indexOf(edge, at);
        const qsizetype end = next < 0 ? body.size() : next;
        out += replaceallci(body.mid(at, end - at), tag, inside ? incdata : astext);
        if (next < 0) break;
        out += edge;
        at = next + edge.size();
        inside = !inside;
    }
    return out;
}

void fill(QString& body, const char16_t* tag, const QString& value, bool xml)
{
    const QString t = QString::fromUtf16(tag);
    if (!body.contains(t)) return;
    body = xml ? filledxml(body, t, value) : replaceallci(body, t, value);
}

} // namespace

QString shablontext(const Shablon& s)
{
    QString text = normalised(s.head + label1);
    text = normalised(text + s.body + label2);
    text = normalised(text + s.tail + label3);
    for (const Setting& setting : settings) {
        const QString tag = QString::fromLatin1(setting.tag);
        const QString value = setting.text ? s.*setting.text : flag(s.*setting.check);
        text += u'<' + tag + u'>' + value + QStringLiteral("</") + tag + u'>' + CRLF;
    }
    return text;
}

void applyshablontext(const QString& text, Shablon& s)
{
    const qsizetype l1 = text.indexOf(label1);
    const qsizetype l2 = text.indexOf(label2);
    const qsizetype l3 = text.indexOf(label3);
    s.head = l1 >= 0 ? text.left(l1) : QString();
    s.body.clear();
    s.tail.clear();
    if (l1 >= 0 && l2 >= 0) {
        const qsizetype start = afterlabel(text, l1, label1.size());
        if (l2 > start) s.body = text.mid(start, l2 - start);
    }
    if (l2 >= 0 && l3 >= 0) {
        const qsizetype start = afterlabel(text, l2, label2.size());
        if (l3 > start) s.tail = text.mid(start, l3 - start);
    }
    for (const Setting& setting : settings) {
        const QString tag = QString::fromLatin1(setting.tag);
        const QString value = between(text, u'<' + tag + u'>', QStringLiteral("</") + tag + u'>');
        if (value.isEmpty()) continue;
        if (setting.text)
            s.*setting.text = value;
        else
            s.*setting.check = value == u"1";
    }
}

bool saveshablon(const QString& path, const Shablon& shablon)
{
    return writesidefile(path, shablontext(shablon));
}

bool loadshablon(const QString& path, Shablon& shablon)
{
    bool ok = false;
    const QString text = readsidefile(path, &ok);
    applyshablontext(ok ? text : QString(), shablon);
    return ok;
}

QString shablonsavefailed(const QString& path)
{
    return QStringLiteral("Не удалось записать данные в файл ") + path;
}

QString shablonloadfailed(const QString& path)
{
    return QStringLiteral("Не удалось загрузить файл ") + path;
}

ExportOutcome writetemplateexport(const ExportDocuments& docs, const TemplateOptions& o,
                                  const ExportProgress& progress)
{
    ExportOutcome outcome;
    TemplateCounters counters;
    counters.number = wholenumber(o.number, 1);
    counters.step = wholenumber(o.step, 1);
    const PathParts parts = splitoutputpath(o.output);
    ensurefolder(folderpart(o.output));
    // Only the user's own "<FILE=" macros read files: the template's openers are marked, what
    // the documents bring in is not and stays text.
    const QString usertemplate = markuseropeners(o.body);
    const MarkedOpeners marked(true);
    const bool xml = promisesxml(o.head);
    QString bodies;
    int filenumber = 0;
    int failures = 0;
    const DocumentRange range = documentrange(docs, o.common.all, o.common.selectedgroup);
    for (int i = range.start; i < range.end; ++i) {
        if (progress) progress(i, range.end);
        const ExportNode& node = docs.nodes[size_t(i)];
        if (node.group) continue;
        const QString text = inerttext(exporttext(docs, node, o.common));
        QString body = usertemplate;
        QString title = node.attributes.title;
        if (title.isEmpty()) title = replaceunderscores(filestem(node.text));
        title = inerttext(cutunits(title, 700));
        const QString group = inerttext(docs.parentgrouptext(node));
        fill(body, u"<HV_DESCRIPTION!>", inserted(inerttext(node.attributes.description), o, true),
             xml);
        fill(body, u"<HV_TITLE!>", inserted(title, o, true), xml);
        fill(body, u"<HV_TITLE_TRANSLIT!>", inserted(translit(title), o, true), xml);
        fill(body, u"<HV_CATNAME_TRANSLIT!>", inserted(translit(group), o, false), xml);
        fill(body, u"<HV_CATNAME!>", inserted(group, o, false), xml);
        fill(body, u"<HV_TAGS!>", inserted(inerttext(node.attributes.tags), o, false), xml);
        fill(body, u"<HV_CONTENT!>", inserted(trimtext(text), o, true), xml);
        if (body.contains(QStringLiteral("<HV_NUMBER!>"))) {
            body = replaceallci(body, QStringLiteral("<HV_NUMBER!>"),
                                QString::number(counters.number));
            counters.number += counters.step;
        }
        if (body.contains(QStringLiteral("<FILE=")))
            body = expandfilemacrosimple(body, counters.fileline);
        ++counters.fileline;
        QString date;
        if (o.schedule && counters.scheduleindex < o.schedule->size())
            date = o.schedule->at(counters.scheduleindex);
        body = replaceallci(body, QStringLiteral("<HV_DATA!>"), date);
        ++counters.scheduleindex;
        removemarks(body);
        bodies += body;
        bodies += CRLF;
        if (!o.onefile) {
            QString name;
            do {
                ++filenumber;
                name = parts.base + u'-' + QString::number(filenumber) + parts.extension;
            } while (QFileInfo::exists(name));
            if (!replacefile(name, encode1251withreferences(normalised(body)))) ++failures;
        }
    }
    if (!o.onefile) {
        outcome.failed = failures > 0;
        outcome.writtenfile = folderpart(o.output);
        return outcome;
    }
    const QString full = normalised(o.head) + normalised(bodies) + o.tail;
    if (!replacefile(o.output, utf8withmark(full))) {
        outcome.failed = true;
        return outcome;
    }
    outcome.writtenfile = o.output;
    return outcome;
}

} // namespace hv::exporting
