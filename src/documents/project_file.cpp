#include "documents/project_file.h"

#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace hv::documents {

namespace {

const QString nill = QStringLiteral("NILL");
const QString marker1 = QStringLiteral("{1}");
const QString marker2 = QStringLiteral("{2}");
const QString marker3 = QStringLiteral("{3}");
constexpr int maxslotcounter = 10000000;

// One value, one line: a line break inside it would shift every later slot of its section.
QString onelinevalue(const QString& value)
{
    if (value.isEmpty()) return nill;
    QString line;
    line.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == CR) {
            line += QLatin1Char(' ');
            if (i + 1 < value.size() && value[i + 1] == LF) ++i;
        } else if (c == LF) {
            line += QLatin1Char(' ');
        } else {
            line += c;
        }
    }
    return line;
}

int percentof(int done, int total)
{
    return total > 0 ? roundhalfeven(double(done) / double(total) * 100.0) : 0;
}

// The text between the first opening marker and the first closing marker after it; nullopt
// when either is missing.
std::optional<QString> section(const QString& text, const QString& open, const QString& close)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0) return std::nullopt;
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0) return std::nullopt;
    return text.mid(from, end - from);
}

bool readint(QStringView text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok) *value = v;
    return ok;
}

} // namespace

QString projectfiletext(const WorkbenchProject& project, const ProjectProgress& progress)
{
    QString out;
    const int count = project.nodecount();
    out.reserve(qsizetype(count) * 64);
    out += QStringLiteral("<TW1>");
    for (int i = 0; i < count; ++i) {
        if (progress && i % 100 == 0) progress(percentof(i, count));
        const int id = project.nodeat(i);
        const int p = project.parent(id);
        out += QString::number(project.state(id));
        out += marker1;
        out += QString::number(project.slot(id));
        out += marker2;
        out += QString::number(p == nonode ? -1 : project.absoluteindex(p));
        out += marker3;
        out += project.text(id);
        out += CRLF;
    }
    out += QStringLiteral("</TW1>") + CRLF;
    const int slotcount = std::max(1, project.doc_slot_counter());
    for (int f = 0; f < attributefieldcount; ++f) {
        out += QStringLiteral("<ATTR%1>").arg(f);
        for (int s = 0; s < slotcount; ++s) {
            out += onelinevalue(project.attributes(s).field(AttributeField(f)));
            out += CRLF;
        }
        out += QStringLiteral("</ATTR%1>").arg(f) + CRLF;
    }
    out += QStringLiteral("<CONTENTC>%1</CONTENTC>").arg(project.doc_count()) + CRLF;
    out += QStringLiteral("<STATEC>%1</STATEC>").arg(project.doc_slot_counter()) + CRLF;
    out += QStringLiteral("<HVPICTURES>");
    for (const QString& picture : project.picturelist()) out += picture + CRLF;
    out += QStringLiteral("</HVPICTURES>") + CRLF;
    out += QStringLiteral("<HVTAGS>") + splitlines(project.tagstext()).join(CRLF) +
           QStringLiteral("</HVTAGS>") + CRLF;
    return out;
}

bool SaveElevateProj(const WorkbenchProject& project, const QString& path,
                     const ProjectProgress& progress)
{
    return writesidefile(path, projectfiletext(project, progress));
}

ProjectLoad LoadElevateProj(WorkbenchProject& live, const QString& path,
                            const ProjectProgress& progress)
{
    bool read = false;
    const QString text = readsidefile(path, &read);
    if (!read) return ProjectLoad::Unreadable;

    WorkbenchProject loaded(live.programfolder());
    loaded.clearnodes();
    const std::optional<QString> tree =
        section(text, QStringLiteral("<TW1>"), QStringLiteral("</TW1>"));
    const QStringList lines = tree ? splitlines(*tree) : QStringList();
    std::vector<int> built;
    built.reserve(size_t(lines.size()));
    int highestslot = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (progress && i % 100 == 0) progress(percentof(i, int(lines.size())));
        const QString& line = lines[i];
        const qsizetype m1 = line.indexOf(marker1);
        const qsizetype m2 = m1 < 0 ? -1 : line.indexOf(marker2, m1 + 3);
        const qsizetype m3 = m2 < 0 ? -1 : line.indexOf(marker3, m2 + 3);
        if (m3 < 0) return ProjectLoad::Malformed;
        int image = 0;
        int slot = 0;
        int parentindex = 0;
        if (!readint(QStringView(line).left(m1), &image) ||
            !readint(QStringView(line).mid(m1 + 3, m2 - m1 - 3), &slot) ||
            !readint(QStringView(line).mid(m2 + 3, m3 - m2 - 3), &parentindex))
            return ProjectLoad::Malformed;
        if (image < GroupState || image > SavedState) return ProjectLoad::Malformed;
        if (parentindex < -1 || parentindex >= i) return ProjectLoad::Malformed;
        if (image == ChangedState) image = SavedState;
        const int parentid = parentindex == -1 ? nonode : built[size_t(parentindex)];
        built.push_back(loaded.appendnode(parentid, image, slot, line.mid(m3 + 3)));
        if (image != GroupState) highestslot = std::max(highestslot, slot);
    }
    if (built.empty()) loaded.appendnode(nonode, GroupState, 0, QStringLiteral("Новости"));

    for (int f = 0; f < attributefieldcount; ++f) {
        const auto values =
            section(text, QStringLiteral("<ATTR%1>").arg(f), QStringLiteral("</ATTR%1>").arg(f));
        if (!values) continue;
        const QStringList valuelines = splitlines(*values);
        for (int s = 0; s < valuelines.size(); ++s) {
            if (valuelines[s] != nill) loaded.setattribute(s, AttributeField(f), valuelines[s]);
        }
    }

    int count = loaded.recountdocuments();
    if (const auto c = section(text, QStringLiteral("<CONTENTC>"), QStringLiteral("</CONTENTC>")))
        readint(*c, &count);
    loaded.setdoc_count(count);
    int counter = live.doc_slot_counter();
    if (const auto c = section(text, QStringLiteral("<STATEC>"), QStringLiteral("</STATEC>"))) {
        if (readint(*c, &counter) && (counter < 1 || counter > maxslotcounter))
            return ProjectLoad::Malformed;
    }
    loaded.setdoc_slot_counter(std::max(counter, highestslot + 1));

    if (const auto p =
            section(text, QStringLiteral("<HVPICTURES>"), QStringLiteral("</HVPICTURES>")))
        loaded.setpicturelist(splitlines(*p));
    else
        loaded.setpicturelist(live.picturelist());
    if (const auto t = section(text, QStringLiteral("<HVTAGS>"), QStringLiteral("</HVTAGS>")))
        loaded.settagstext(*t);
    else
        loaded.settagstext(live.tagstext());

    live.replacewith(loaded);
    return ProjectLoad::Loaded;
}

} // namespace hv::documents
