#include "documents/project_file.h"

#include "text/core/rounding.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace hv::documents {

namespace {

const QString nill = QStringLiteral("NILL");
const QString marker1 = QStringLiteral("{1}");
const QString marker2 = QStringLiteral("{2}");
const QString marker3 = QStringLiteral("{3}");
const QString tagsclose = QStringLiteral("</HVTAGS>");
constexpr int maxslotcounter = 10000000;

// A text on one line of the file: a line break inside it would shift every later line of its
// section (a node line would break in two), and a NUL would end the text there.
QString oneline(const QString& value)
{
    QString line;
    line.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == CR) {
            line += QLatin1Char(' ');
            if (i + 1 < value.size() && value[i + 1] == LF) ++i;
        } else if (c == LF) {
            line += QLatin1Char(' ');
        } else if (c == QChar(0)) {
            line += QChar(0xFFFD);
        } else {
            line += c;
        }
    }
    return line;
}

// A line of a list (a value, a picture) that the reader could take for a section's marker,
// standing as it would at the start of a line, goes after a blank: the format has no escape.
QString listline(const QString& value)
{
    static const QStringList markers = {
        QStringLiteral("<TW1>"),        QStringLiteral("</TW1>"),
        QStringLiteral("<ATTR0>"),      QStringLiteral("</ATTR0>"),
        QStringLiteral("<ATTR1>"),      QStringLiteral("</ATTR1>"),
        QStringLiteral("<ATTR2>"),      QStringLiteral("</ATTR2>"),
        QStringLiteral("<ATTR3>"),      QStringLiteral("</ATTR3>"),
        QStringLiteral("<CONTENTC>"),   QStringLiteral("<STATEC>"),
        QStringLiteral("<HVPICTURES>"), QStringLiteral("</HVPICTURES>"),
        QStringLiteral("<HVTAGS>")};
    QString line = oneline(value);
    for (const QString& marker : markers)
        if (line.startsWith(marker)) return u' ' + line;
    return line;
}

// One value, one line, "NILL" for the empty one.
QString onelinevalue(const QString& value)
{
    return value.isEmpty() ? nill : listline(value);
}

// The tags text with its lines separated by CR LF, a break at its end kept, so that it reads
// back as written.
QString tagslines(QString tags)
{
    tags.replace(QChar(0), QChar(0xFFFD));
    QString out = splitlines(tags).join(CRLF);
    if (tags.endsWith(CR) || tags.endsWith(LF)) out += CRLF;
    return out;
}

int percentof(int done, int total)
{
    return total > 0 ? roundhalfeven(double(done) / double(total) * 100.0) : 0;
}

// The first place from `from` on where the marker begins a line (the text's start, or right
// after a CR or LF); -1 when none.
qsizetype atlinestart(const QString& text, const QString& marker, qsizetype from = 0)
{
    for (qsizetype at = text.indexOf(marker, from); at >= 0; at = text.indexOf(marker, at + 1)) {
        if (at == 0 || text[at - 1] == CR || text[at - 1] == LF) return at;
    }
    return -1;
}

// How a section's end stands: on a line of its own (or right after the opening marker, as an
// empty list's), or anywhere after the opening (a count's end, the tags text's end).
enum class SectionEnd { OwnLine, Anywhere };

// Where a section stands in the file: from its opening marker, which begins a line, to the end
// of its closing marker. A marker inside a line (a path or a title holding "<ATTR1>") is text,
// as the writer wrote it.
struct SectionSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    QString content;
};
enum class SectionFound { Found, Absent, Unclosed };

SectionFound section(const QString& text, const QString& open, const QString& close,
                     SectionEnd closing, SectionSpan* span)
{
    const qsizetype start = atlinestart(text, open);
    if (start < 0) return SectionFound::Absent;
    const qsizetype from = start + open.size();
    qsizetype end = -1;
    if (closing == SectionEnd::Anywhere)
        end = text.indexOf(close, from);
    else if (QStringView(text).sliced(from).startsWith(close))
        end = from;
    else
        end = atlinestart(text, close, from);
    if (end < 0) return SectionFound::Unclosed;
    span->start = start;
    span->end = end + close.size();
    span->content = text.mid(from, end - from);
    return SectionFound::Found;
}

bool readint(QStringView text, int* value)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok) *value = v;
    return ok;
}

QString attributeopen(int field)
{
    return QStringLiteral("<ATTR%1>").arg(field);
}

QString attributeclose(int field)
{
    return QStringLiteral("</ATTR%1>").arg(field);
}

// The sections of a project file, found in any order. Only the tree must be there: files of
// earlier versions lack the top lines, the picture list and the tags text, and a section that is
// missing leaves its part as it was. A file cut short shows elsewhere: a section opened and not
// ended, or a piece of a marker or of a line outside every section.
struct Sections {
    QString tree;
    std::optional<QString> attributes[attributefieldcount];
    std::optional<QString> counter;
    std::optional<QString> pictures;
    std::optional<QString> tags;
};

bool blank(QChar c)
{
    return c == CR || c == LF || c == u' ' || c == u'\t';
}

// Nothing but blank space between and around the sections.
bool onlyblankoutside(const QString& text, std::vector<std::pair<qsizetype, qsizetype>> spans)
{
    std::sort(spans.begin(), spans.end());
    qsizetype at = 0;
    const auto blankupto = [&text, &at](qsizetype to) {
        for (; at < to; ++at) {
            if (!blank(text[at])) return false;
        }
        return true;
    };
    for (const auto& [start, end] : spans) {
        if (!blankupto(start)) return false;
        at = std::max(at, end);
    }
    return blankupto(text.size());
}

std::optional<Sections> wholesections(const QString& text)
{
    Sections s;
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    bool cut = false;
    const auto take = [&](const QString& open, const QString& close, SectionEnd closing,
                          std::optional<QString>& into) {
        SectionSpan span;
        switch (section(text, open, close, closing, &span)) {
        case SectionFound::Found:
            into = std::move(span.content);
            spans.emplace_back(span.start, span.end);
            break;
        case SectionFound::Unclosed:
            cut = true;
            break;
        case SectionFound::Absent:
            break;
        }
    };
    using enum SectionEnd;
    std::optional<QString> tree;
    std::optional<QString> count;
    take(QStringLiteral("<TW1>"), QStringLiteral("</TW1>"), OwnLine, tree);
    for (int f = 0; f < attributefieldcount; ++f)
        take(attributeopen(f), attributeclose(f), OwnLine, s.attributes[f]);
    take(QStringLiteral("<CONTENTC>"), QStringLiteral("</CONTENTC>"), Anywhere, count);
    take(QStringLiteral("<STATEC>"), QStringLiteral("</STATEC>"), Anywhere, s.counter);
    take(QStringLiteral("<HVPICTURES>"), QStringLiteral("</HVPICTURES>"), OwnLine, s.pictures);
    take(QStringLiteral("<HVTAGS>"), tagsclose, Anywhere, s.tags);
    if (cut || !tree || !onlyblankoutside(text, std::move(spans))) return std::nullopt;
    s.tree = std::move(*tree);
    return s;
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
        out += oneline(project.text(id));
        out += CRLF;
    }
    out += QStringLiteral("</TW1>") + CRLF;
    const int slotcount = std::max(1, project.doc_slot_counter());
    for (int f = 0; f < attributefieldcount; ++f) {
        out += attributeopen(f);
        for (int s = 0; s < slotcount; ++s) {
            out += onelinevalue(project.attributes(s).field(AttributeField(f)));
            out += CRLF;
        }
        out += attributeclose(f) + CRLF;
    }
    out += QStringLiteral("<CONTENTC>%1</CONTENTC>").arg(project.doc_count()) + CRLF;
    out += QStringLiteral("<STATEC>%1</STATEC>").arg(project.doc_slot_counter()) + CRLF;
    out += QStringLiteral("<HVPICTURES>");
    for (const QString& picture : project.picturelist()) out += listline(picture) + CRLF;
    out += QStringLiteral("</HVPICTURES>") + CRLF;
    out += QStringLiteral("<HVTAGS>") + tagslines(project.tagstext()) + tagsclose + CRLF;
    return out;
}

bool projectfitsfile(const WorkbenchProject& project)
{
    return !project.tagstext().contains(tagsclose);
}

bool SaveElevateProj(const WorkbenchProject& project, const QString& path,
                     const ProjectProgress& progress)
{
    if (!projectfitsfile(project)) return false;
    return writesidefile(path, projectfiletext(project, progress));
}

ProjectLoad readprojectfile(const QString& path, const WorkbenchProject& current,
                            WorkbenchProject& loaded, const ProjectProgress& progress)
{
    bool read = false;
    const QString text = readsidefile(path, &read);
    if (!read) return ProjectLoad::Unreadable;
    const std::optional<Sections> sections = wholesections(text);
    if (!sections) return ProjectLoad::Malformed;

    // Every slot a project uses has its line in each attribute section (the writer writes one
    // for every slot below the counter), so the lines bound the slots and the counter: a number
    // beyond them is not the project's own, and a save would write a line for every slot up to
    // it. A file without attribute sections holds no values: its slots are bounded by its nodes.
    QStringList values[attributefieldcount];
    qsizetype slotlines = std::numeric_limits<qsizetype>::max();
    for (int f = 0; f < attributefieldcount; ++f) {
        if (!sections->attributes[f]) continue;
        values[f] = splitlines(*sections->attributes[f]);
        slotlines = std::min(slotlines, values[f].size());
    }
    loaded.newproject();
    loaded.clearnodes();
    const QStringList lines = splitlines(sections->tree);
    if (slotlines == std::numeric_limits<qsizetype>::max()) slotlines = lines.size() + 1;
    // A document's slot holds its tags, title and description: without its lines (-1) what the
    // user types there would be lost at once. A group's slot is never read; -1 is its "none".
    const auto justified = [slotlines](int slot, bool group) {
        return slot >= (group ? -1 : 0) && slot < slotlines;
    };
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
        if (!justified(slot, image == GroupState)) return ProjectLoad::Malformed;
        if (image == ChangedState) image = SavedState;
        const int parentid = parentindex == -1 ? nonode : built[size_t(parentindex)];
        built.push_back(loaded.appendnode(parentid, image, slot, line.mid(m3 + 3)));
        // A group's slot too: the next save writes lines for the slots below the counter only,
        // and a slot without its lines would make the saved file unreadable.
        highestslot = std::max(highestslot, slot);
    }
    if (built.empty()) loaded.appendnode(nonode, GroupState, 0, QStringLiteral("Новости"));

    // Without its section the counter stays as the workbench had it.
    int counter = current.doc_slot_counter();
    if (sections->counter && (!readint(*sections->counter, &counter) || counter < 1 ||
                              counter > maxslotcounter || counter > slotlines))
        return ProjectLoad::Malformed;
    counter = std::max(counter, highestslot + 1);
    loaded.setdoc_slot_counter(counter);
    // Lines past the counter belong to no slot (a value with line breaks, written by an older
    // writer, shifted them): a document added later must not inherit them.
    for (int f = 0; f < attributefieldcount; ++f) {
        const int filled = int(std::min<qsizetype>(counter, values[f].size()));
        for (int s = 0; s < filled; ++s) {
            if (values[f][s] != nill) loaded.setattribute(s, AttributeField(f), values[f][s]);
        }
    }
    // The document count is the tree's own: the file's figure is shown and counted on, and a
    // figure that disagrees with the tree would only mislead.
    loaded.setdoc_count(loaded.recountdocuments());
    loaded.setpicturelist(sections->pictures ? splitlines(*sections->pictures)
                                             : current.picturelist());
    loaded.settagstext(sections->tags ? *sections->tags : current.tagstext());
    return ProjectLoad::Loaded;
}

ProjectLoad LoadElevateProj(WorkbenchProject& live, const QString& path,
                            const ProjectProgress& progress)
{
    WorkbenchProject loaded(live.programfolder());
    const ProjectLoad result = readprojectfile(path, live, loaded, progress);
    if (result == ProjectLoad::Loaded) live.replacewith(loaded);
    return result;
}

} // namespace hv::documents
