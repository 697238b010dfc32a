#include "export/template_export.h"

#include "text/core/codec1251.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/core/transliteration.h"
#include "text/files/file_helpers.h"
#include "text/files/output_writers.h"
#include "text/files/text_files.h"
#include "text/html/html_tag_extraction.h"
#include "text/macros/macro_file_lines.h"
#include "text/macros/tag_fill.h"
#include "text/macros/user_marks.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <array>
#include <optional>
#include <utility>
#include <vector>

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

// The body's macros, in the order the export has always filled them.
enum Macro : int {
    description,
    title,
    titletranslit,
    catnametranslit,
    catname,
    tags,
    content,
    number,
    date,
    macrocount
};
const char16_t* const macronames[macrocount] = {
    u"<HV_DESCRIPTION!>",      u"<HV_TITLE!>",   u"<HV_TITLE_TRANSLIT!>",
    u"<HV_CATNAME_TRANSLIT!>", u"<HV_CATNAME!>", u"<HV_TAGS!>",
    u"<HV_CONTENT!>",          u"<HV_NUMBER!>",  u"<HV_DATA!>",
};
using Values = std::array<QString, macrocount>;

// One piece of the body as the template gives it: its own text, a macro's value, or the line of
// the file a "<FILE=" macro names (the path made of the template's text and values).
struct Piece {
    enum class Kind { text, value, fileline } kind = Kind::text;
    QString text;
    Macro macro = description;
    std::vector<Piece> path;
};

Piece textpiece(QStringView text)
{
    Piece p;
    p.text = text.toString();
    return p;
}

Piece valuepiece(int macro)
{
    Piece p;
    p.kind = Piece::Kind::value;
    p.macro = Macro(macro);
    return p;
}

struct Body {
    std::vector<Piece> pieces;
    // The number advances only for a body that holds its macro.
    bool numbered = false;
};

void addtext(std::vector<Piece>& pieces, QStringView text)
{
    if (text.isEmpty()) return;
    if (!pieces.empty() && pieces.back().kind == Piece::Kind::text)
        pieces.back().text += text;
    else
        pieces.push_back(textpiece(text));
}

// The body read once, left to right: the template alone says where a value goes, so what a
// value brings in (a document that mentions a macro, a title holding "<FILE=") is never read as
// a macro. A macro takes part when the body holds it in its own letter case and is then found in
// any; the date is filled wherever it stands, in any letter case. A "<FILE=" path runs to the
// template's first ">" after the opener, the macros before that filled in; an opener without
// one stays text.
Body parsebody(const QString& body)
{
    std::vector<QString> names;
    for (const char16_t* name : macronames) names.push_back(QString::fromUtf16(name));
    const qsizetype dated = body.indexOf(names[date], 0, Qt::CaseInsensitive);
    if (dated >= 0) names[date] = body.mid(dated, names[date].size());
    const TagScan scan(body, names);
    static const QString fileopen = QStringLiteral("<FILE=");
    const QStringView all(body);
    Body parsed;
    parsed.numbered = scan.present(number);
    std::vector<Piece>& out = parsed.pieces;
    qsizetype at = 0;
    while (at < body.size()) {
        const TagScan::Hit hit = scan.next(at);
        const qsizetype file = body.indexOf(fileopen, at);
        if (file >= 0 && (hit.tag < 0 || file < hit.at)) {
            addtext(out, all.sliced(at, file - at));
            Piece line;
            line.kind = Piece::Kind::fileline;
            qsizetype from = file + fileopen.size();
            qsizetype end = -1;
            while (true) {
                const qsizetype close = body.indexOf(u'>', from);
                if (close < 0) break;
                const TagScan::Hit inner = scan.next(from);
                if (inner.tag >= 0 && inner.at < close) {
                    addtext(line.path, all.sliced(from, inner.at - from));
                    line.path.push_back(valuepiece(inner.tag));
                    from = inner.at + inner.length;
                    continue;
                }
                addtext(line.path, all.sliced(from, close - from));
                end = close + 1;
                break;
            }
            if (end < 0) {
                addtext(out, fileopen);
                at = file + fileopen.size();
                continue;
            }
            out.push_back(std::move(line));
            at = end;
            continue;
        }
        if (hit.tag < 0) {
            addtext(out, all.sliced(at));
            break;
        }
        addtext(out, all.sliced(at, hit.at - at));
        out.push_back(valuepiece(hit.tag));
        at = hit.at + hit.length;
    }
    return parsed;
}

// The line of the file at the path, numbered by the counter.
QString fileline(const QString& path, qint64 counter)
{
    // A value in the path that holds ">" names no file the template could mean.
    if (path.contains(u'>')) return QString();
    return expandfilemacrosimple(macroopener(u"<FILE=") + path + u'>', counter);
}

// The encodings a file can be written in: the one an XML head declares, UTF-8 otherwise.
enum class FileEncoding { utf8, utf16, cp1251, latin1, ascii, unknown };

FileEncoding encodingnamed(const QString& name)
{
    const struct {
        const char* name;
        FileEncoding encoding;
    } names[] = {
        {"", FileEncoding::utf8},
        {"utf-8", FileEncoding::utf8},
        {"utf8", FileEncoding::utf8},
        {"utf-16", FileEncoding::utf16},
        {"utf16", FileEncoding::utf16},
        {"windows-1251", FileEncoding::cp1251},
        {"cp1251", FileEncoding::cp1251},
        {"x-cp1251", FileEncoding::cp1251},
        {"iso-8859-1", FileEncoding::latin1},
        {"iso_8859-1", FileEncoding::latin1},
        {"latin1", FileEncoding::latin1},
        {"us-ascii", FileEncoding::ascii},
        {"ascii", FileEncoding::ascii},
    };
    for (const auto& n : names)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.encoding;
    return FileEncoding::unknown;
}

// What the head promises. A head that begins with "<?xml" (a byte-order mark and blanks before
// it aside, which the file does not keep: the file has its own mark, and a declaration must
// open the file) promises XML in the encoding its declaration names.
struct Head {
    bool xml = false;
    // Where the written head begins.
    qsizetype start = 0;
    QString encodingname;
    FileEncoding encoding = FileEncoding::utf8;
};

Head readhead(const QString& head)
{
    Head h;
    qsizetype at = 0;
    while (at < head.size() && (head[at] == u'\uFEFF' || head[at].isSpace())) ++at;
    h.xml = QStringView(head).sliced(at).startsWith(u"<?xml");
    if (!h.xml) {
        h.start = head.startsWith(u'\uFEFF') ? 1 : 0;
        return h;
    }
    h.start = at;
    static const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*(["'])(.*?)\1)"));
    const QRegularExpressionMatch m = declaration.match(QStringView(head).sliced(at));
    if (m.hasMatch()) h.encodingname = m.captured(2);
    h.encoding = encodingnamed(h.encodingname);
    return h;
}

// The characters a byte of Windows-1251 stands for, as every reader of that encoding decodes
// them: our table's U+0098 for the unassigned byte is not among them.
const std::vector<bool>& cp1251characters()
{
    static const std::vector<bool> held = [] {
        std::vector<bool> h(0x10000, false);
        for (int b = 0; b < 256; ++b)
            if (b != 0x98) h[char1251(uchar(b)).unicode()] = true;
        return h;
    }();
    return held;
}

bool holds(FileEncoding e, char32_t c)
{
    switch (e) {
    case FileEncoding::cp1251:
        return c < 0x10000 && cp1251characters()[c];
    case FileEncoding::latin1:
        return c <= 0xFF;
    case FileEncoding::ascii:
        return c < 0x80;
    default:
        return true;
    }
}

// The mark a file in the encoding begins with (none for the one-byte encodings).
QByteArray filemark(FileEncoding e)
{
    switch (e) {
    case FileEncoding::utf16:
        return QByteArray("\xFF\xFE", 2);
    case FileEncoding::cp1251:
    case FileEncoding::latin1:
    case FileEncoding::ascii:
        return QByteArray();
    default:
        return QByteArray("\xEF\xBB\xBF", 3);
    }
}

// The text's bytes in the encoding, without the mark: a file's pieces one after another give
// the file's bytes as long as no piece ends inside a pair of surrogates.
QByteArray encodedpiece(const QString& text, FileEncoding e)
{
    switch (e) {
    case FileEncoding::utf16: {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray(encoder.encode(text));
    }
    case FileEncoding::cp1251:
        return encode1251(text);
    case FileEncoding::latin1:
    case FileEncoding::ascii:
        return text.toLatin1();
    default:
        return text.toUtf8();
    }
}

QByteArray encoded(const QString& text, FileEncoding e)
{
    return filemark(e) + encodedpiece(text, e);
}

bool forbiddeninxml(char32_t c)
{
    return (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || c == 0xFFFE || c == 0xFFFF ||
           (c >= 0xD800 && c <= 0xDFFF);
}

// Calls put for every character of the text, a surrogate pair as one (a lone surrogate as
// itself).
template <class Put> void forcharacters(QStringView text, Put&& put)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            put(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            put(char32_t(c));
        }
    }
}

// The file as an XML reader walks it, written piece by piece: the template's text moves the
// reader (element text, tags and attribute values in either quote, comments, CDATA sections,
// processing instructions, declarations with their internal subset) and is written as it is;
// a value is written for the place it falls in and never moves the reader, so the template's
// own markup alone says what the file holds. Where XML has no escape for a value, the least
// that keeps the file XML is changed: a blank between two "-" in a comment and between "?" and
// ">" in a processing instruction, a CDATA section closed and opened again between "]]" and
// ">", and in text the template's ">" after a value's "]" written as "&gt;" (a "]]>" may not
// stand there). A value in an entity's value is written for where the entity is used, as its
// declaration hands it on. Characters XML 1.0 forbids are left out of values; a character the
// file's encoding lacks becomes a character reference (in a CDATA section one that stands
// between the section closed and opened again).
class XmlWalk {
public:
    explicit XmlWalk(FileEncoding encoding) : encoding_(encoding) {}

    void literal(QStringView text)
    {
        forcharacters(text, [this](char32_t c) { literalcharacter(c); });
    }
    void value(QStringView text)
    {
        forcharacters(text, [this](char32_t c) {
            if (!forbiddeninxml(c)) valuecharacter(c);
        });
    }
    // What was written since the last take.
    QString take()
    {
        forget();
        return std::exchange(out_, QString());
    }

private:
    enum class At : std::uint8_t {
        text,
        open,      // after "<"
        bang,      // after "<!"
        bangdash,  // after "<!-"
        cdataopen, // within "<![CDATA["
        tag,       // a start or end tag, outside its attribute values
        attribute, // an attribute value, in quote_
        comment,   // returns to back_
        pi,        // returns to back_
        cdata,
        declaration,   // "<!DOCTYPE" and the like; quote_ and depth_ inside it
        subsetopen,    // after "<" in the internal subset
        subsetbang,    // after "<!" there
        subsetbangdash // after "<!-" there
    };
    // One of the last two characters written in the place the reader is in.
    struct Last {
        char16_t c = 0;
        bool value = false;
    };

    void forget() { last_[0] = last_[1] = Last{}; }

    void put(char32_t c, bool value)
    {
        if (!holds(encoding_, c)) {
            unheld(c);
            return;
        }
        last_[1] = last_[0];
        last_[0] = {c < 0x10000 ? char16_t(c) : char16_t(0), value};
        if (c < 0x10000)
            out_ += QChar(char16_t(c));
        else
            out_ += QString::fromUcs4(&c, 1);
    }
    void put(QStringView text)
    {
        out_ += text;
        forget();
    }
    void unheld(char32_t c)
    {
        const QString reference = QStringLiteral("&#") + QString::number(quint32(c)) + u';';
        if (at_ == At::cdata)
            put(QString(QStringLiteral("]]>") + reference + QStringLiteral("<![CDATA[")));
        else
            put(reference);
    }
    bool follows(char16_t c) const { return last_[0].c == c; }
    bool follows(char16_t first, char16_t second) const
    {
        return last_[1].c == first && last_[0].c == second;
    }
    bool eithervalue() const { return last_[0].value || last_[1].value; }
    void reopencdata() { put(u"]]><![CDATA["); }

    // A markup declaration begins with the character after "<!"; its words are gathered until
    // the first literal, so that a literal can be told to be an entity's value.
    void startdeclaration(char16_t c)
    {
        declared_.clear();
        entityvalue_ = false;
        if (at_ == At::declaration) declared_ += QChar(c);
    }
    // "<!ENTITY name" or "<!ENTITY % name" before a literal that no "SYSTEM" or "PUBLIC" makes
    // the address of an outside entity.
    static bool entitydeclaration(const QString& declared)
    {
        const QStringList words = declared.simplified().split(u' ', Qt::SkipEmptyParts);
        return !words.isEmpty() && words.front() == u"ENTITY" &&
               !words.contains(QStringLiteral("SYSTEM")) &&
               !words.contains(QStringLiteral("PUBLIC"));
    }

    void literalcharacter(char32_t wide)
    {
        const char16_t c = wide < 0x10000 ? char16_t(wide) : char16_t(0);
        const At before = at_;
        switch (at_) {
        case At::text:
            if (c == u'<') {
                at_ = At::open;
            } else if (c == u'>' && follows(u']', u']') && eithervalue()) {
                // "]]>" may not stand in text: the template's ">" is written as a reference.
                return put(u"&gt;");
            }
            break;
        case At::open:
            at_ = c == u'!' ? At::bang : c == u'?' ? At::pi : At::tag;
            back_ = At::text;
            break;
        case At::bang:
            at_ = c == u'-' ? At::bangdash : c == u'[' ? At::cdataopen : At::declaration;
            matched_ = 1;
            quote_ = 0;
            depth_ = 0;
            startdeclaration(c);
            break;
        case At::bangdash:
            at_ = c == u'-' ? At::comment : At::declaration;
            break;
        case At::cdataopen:
            if (c == u"[CDATA["[matched_]) {
                if (++matched_ == 7) at_ = At::cdata;
            } else {
                at_ = At::declaration;
            }
            break;
        case At::tag:
            if (c == u'"' || c == u'\'') {
                quote_ = c;
                at_ = At::attribute;
            } else if (c == u'>') {
                at_ = At::text;
            }
            break;
        case At::attribute:
            if (c == quote_) at_ = At::tag;
            break;
        case At::comment:
            if (c == u'-' && follows(u'-') && last_[0].value)
                put(u' ', false);
            else if (c == u'>' && follows(u'-', u'-') && !eithervalue())
                at_ = back_;
            break;
        case At::pi:
            if (c == u'>' && follows(u'?')) {
                if (last_[0].value)
                    put(u' ', false);
                else
                    at_ = back_;
            }
            break;
        case At::cdata:
            if (c == u'>' && follows(u']', u']')) {
                if (eithervalue())
                    reopencdata();
                else
                    at_ = At::text;
            }
            break;
        case At::declaration:
            if (quote_ != 0) {
                if (c == quote_) {
                    quote_ = 0;
                    entityvalue_ = false;
                } else if (entityvalue_ && c == u'>' && follows(u']', u']') && eithervalue()) {
                    // Nor may "]]>" stand where the entity is used.
                    return put(u"&gt;");
                }
            } else if (c == u'"' || c == u'\'') {
                quote_ = c;
                entityvalue_ = entitydeclaration(declared_);
            } else if (c == u'[') {
                ++depth_;
            } else if (c == u']') {
                depth_ = std::max(0, depth_ - 1);
            } else if (c == u'>' && depth_ == 0) {
                at_ = At::text;
            } else if (c == u'<' && depth_ > 0) {
                at_ = At::subsetopen;
            }
            if (quote_ == 0 && c != u'"' && c != u'\'') {
                // A ">" inside the subset ends one of its declarations.
                if (c == u'>' && depth_ > 0)
                    declared_.clear();
                else
                    declared_ += QChar(c);
            }
            break;
        case At::subsetopen:
            at_ = c == u'!' ? At::subsetbang : c == u'?' ? At::pi : At::declaration;
            back_ = At::declaration;
            break;
        case At::subsetbang:
            at_ = c == u'-' ? At::subsetbangdash : At::declaration;
            startdeclaration(c);
            break;
        case At::subsetbangdash:
            at_ = c == u'-' ? At::comment : At::declaration;
            break;
        }
        put(wide, false);
        if (at_ != before) forget();
    }

    // The references of a value's characters: text needs the first three, an attribute value
    // all of them (its line breaks and tabs would read back as blanks).
    static constexpr struct {
        char16_t c;
        const char16_t* reference;
    } references[] = {{u'&', u"&amp;"},   {u'<', u"&lt;"},  {u'>', u"&gt;"},   {u'"', u"&quot;"},
                      {u'\'', u"&apos;"}, {u'\t', u"&#9;"}, {u'\n', u"&#10;"}, {u'\r', u"&#13;"}};
    static const char16_t* reference(char16_t c, size_t among)
    {
        for (size_t k = 0; k < among; ++k)
            if (references[k].c == c) return references[k].reference;
        return nullptr;
    }

    void valuecharacter(char32_t wide)
    {
        const char16_t c = wide < 0x10000 ? char16_t(wide) : char16_t(0);
        switch (at_) {
        case At::text:
            if (const char16_t* r = reference(c, 3)) return put(r);
            break;
        case At::attribute:
            if (const char16_t* r = reference(c, std::size(references))) return put(r);
            break;
        case At::comment:
            if (c == u'-' && follows(u'-')) put(u' ', true);
            break;
        case At::pi:
            if (c == u'>' && follows(u'?')) put(u' ', true);
            break;
        case At::cdata:
            if (c == u'>' && follows(u']', u']')) reopencdata();
            break;
        default:
            // A name or a declaration made of a value cannot be written safely; its markup
            // characters at least never move the reader.
            if (at_ == At::open) at_ = At::tag;
            if (at_ != At::tag) at_ = At::declaration;
            if (at_ == At::declaration && quote_ != 0 && entityvalue_) {
                // An entity's value is read twice: where it is declared, which turns a
                // character reference into its character, and again where the entity is used,
                // where "&", "<" and a "]]>" would be markup. The references of the predefined
                // entities pass the first reading as they are and give the characters at the
                // second (a character reference made to survive it, "&#38;#38;", is refused by
                // some readers in an attribute value); the quotes and "%" need only the first.
                if (const char16_t* r = reference(c, 3)) return put(r);
                if (QStringView(u"\"'%").contains(QChar(c)))
                    return put(QString(QStringLiteral("&#") + QString::number(int(c)) + u';'));
                break;
            }
            if (QStringView(u"&<>\"'[]%").contains(QChar(c)))
                return put(QString(QStringLiteral("&#") + QString::number(int(c)) + u';'));
            break;
        }
        put(wide, true);
    }

    FileEncoding encoding_;
    At at_ = At::text;
    At back_ = At::text;
    char16_t quote_ = 0;
    int matched_ = 0;
    int depth_ = 0;
    // The template's words of the declaration the walk is in, outside its literals.
    QString declared_;
    // The literal the walk is in is an entity's value.
    bool entityvalue_ = false;
    Last last_[2];
    QString out_;
};

// Where the values go: as they are into a template that is not XML, through the walk into one
// that is.
class BodyWriter {
public:
    explicit BodyWriter(XmlWalk* xml) : xml_(xml) {}
    void literal(QStringView text) { xml_ ? xml_->literal(text) : void(out_ += text); }
    void value(QStringView text) { xml_ ? xml_->value(text) : void(out_ += text); }
    QString take() { return xml_ ? xml_->take() : std::exchange(out_, QString()); }

private:
    XmlWalk* xml_;
    QString out_;
};

void writebody(const Body& body, const Values& values, qint64 counter, BodyWriter& out)
{
    for (const Piece& piece : body.pieces) {
        switch (piece.kind) {
        case Piece::Kind::text:
            out.literal(piece.text);
            break;
        case Piece::Kind::value:
            out.value(values[piece.macro]);
            break;
        case Piece::Kind::fileline: {
            QString path;
            for (const Piece& part : piece.path)
                path += part.kind == Piece::Kind::text ? part.text : values[part.macro];
            // The file is the user's, as the template is: its line is written as template text.
            out.literal(fileline(path, counter));
            break;
        }
        }
    }
}

// What the files written promise. The one file: what its head promises. The files of one
// document each: what the body promises when it begins with an XML declaration; else what the
// head promises, and then each file carries the head's declaration on its first line (a file in
// Windows-1251 without one is no XML); else nothing, and they keep Windows-1251 with references.
struct Promise {
    // For a file of one document, start is where the written body begins.
    Head head;
    // Written before the body in each file of one document.
    QString declaration;
};

Promise filespromise(const TemplateOptions& o, const QString& body)
{
    Promise p;
    p.head = readhead(o.head);
    if (o.onefile) return p;
    const Head own = readhead(body);
    if (own.xml) {
        p.head = own;
        return p;
    }
    if (p.head.xml) {
        const QStringView from = QStringView(o.head).sliced(p.head.start);
        const qsizetype end = from.indexOf(u"?>");
        p.declaration = (end < 0 ? from : from.first(end + 2)).toString() + CRLF;
    }
    p.head.start = 0;
    return p;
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

QString templateencodingproblem(const TemplateOptions& o)
{
    const Head h = filespromise(o, withoutmarks(o.body)).head;
    if (!h.xml || h.encoding != FileEncoding::unknown) return QString();
    return QStringLiteral("В начале шаблона объявлена кодировка «%1», в которой программа не "
                          "умеет записывать файлы. %2: укажите encoding=\"UTF-8\" или "
                          "encoding=\"windows-1251\".")
        .arg(h.encodingname, o.onefile ? QStringLiteral("Файл импорта не создан")
                                       : QStringLiteral("Файлы импорта не созданы"));
}

ExportOutcome writetemplateexport(const ExportDocuments& docs, const TemplateOptions& o,
                                  const ExportProgress& progress)
{
    ExportOutcome outcome;
    const QString bodytext = withoutmarks(o.body);
    const Promise promise = filespromise(o, bodytext);
    const Head& head = promise.head;
    // A file whose bytes would disagree with its declaration is never written.
    if (head.xml && head.encoding == FileEncoding::unknown) {
        outcome.failed = true;
        return outcome;
    }
    TemplateCounters counters;
    counters.number = wholenumber(o.number, 1);
    counters.step = wholenumber(o.step, 1);
    const PathParts parts = splitoutputpath(o.output);
    ensurefolder(folderpart(o.output));
    const Body body = parsebody(o.onefile ? bodytext : bodytext.mid(head.start));
    // The one file is walked from its head through every body to its tail.
    XmlWalk xml(head.encoding);
    BodyWriter writer(head.xml ? &xml : nullptr);
    // The one file is written as the walk goes, into a temporary file that takes the output's
    // place at the end: the run holds one document's text and body, not the file's.
    std::optional<ReplacingFile> file;
    bool written = true;
    const auto put = [&](const QString& piece) {
        written = written && file->write(encodedpiece(piece, head.encoding));
    };
    if (o.onefile) {
        file.emplace(o.output);
        written = file->open() && file->write(filemark(head.encoding));
        writer.literal(normalised(o.head.mid(head.start)));
        put(writer.take());
        if (!written) {
            outcome.failed = true;
            return outcome;
        }
    }
    // The bodies are split into lines and joined again one by one: each ends with a CR LF, so
    // none changes how the next is split. A NUL ends what is joined, as it would have ended the
    // joining of them all.
    bool cut = false;
    int filenumber = 0;
    int failures = 0;
    const DocumentRange range = documentrange(docs, o.common.all, o.common.selectedgroup);
    for (int i = range.start; i < range.end; ++i) {
        if (progress) progress(i, range.end);
        const ExportNode& node = docs.nodes[size_t(i)];
        if (node.group) continue;
        // Text from the documents can carry no user mark, and no NUL that would end it.
        const QString text = inerttext(exporttext(docs, node, o.common));
        QString title = node.attributes.title;
        if (title.isEmpty()) title = replaceunderscores(filestem(node.text));
        title = inerttext(cutunits(title, 700));
        const QString group = inerttext(docs.parentgrouptext(node));
        Values values;
        values[description] = inserted(inerttext(node.attributes.description), o, true);
        values[Macro::title] = inserted(title, o, true);
        values[titletranslit] = inserted(translit(title), o, true);
        values[catnametranslit] = inserted(translit(group), o, false);
        values[catname] = inserted(group, o, false);
        values[tags] = inserted(inerttext(node.attributes.tags), o, false);
        values[content] = inserted(trimtext(text), o, true);
        values[number] = QString::number(counters.number);
        if (o.schedule && counters.scheduleindex < o.schedule->size())
            values[date] = o.schedule->at(counters.scheduleindex);
        if (o.onefile) {
            writebody(body, values, counters.fileline, writer);
            QString filled = writer.take();
            filled += CRLF;
            writer.literal(CRLF);
            writer.take();
            if (!cut) {
                cut = filled.contains(QChar(0));
                put(normalised(filled));
            }
            if (!written) {
                outcome.failed = true;
                return outcome;
            }
        } else {
            // Each file is read alone, so its walk starts at its own beginning.
            XmlWalk ownxml(head.encoding);
            BodyWriter own(head.xml ? &ownxml : nullptr);
            own.literal(promise.declaration);
            writebody(body, values, counters.fileline, own);
            const QString filled = normalised(own.take());
            QString name;
            do {
                ++filenumber;
                name = parts.base + u'-' + QString::number(filenumber) + parts.extension;
            } while (QFileInfo::exists(name));
            const QByteArray bytes =
                head.xml ? encoded(filled, head.encoding) : encode1251withreferences(filled);
            if (!replacefile(name, bytes)) ++failures;
        }
        if (body.numbered) counters.number += counters.step;
        ++counters.fileline;
        ++counters.scheduleindex;
    }
    if (!o.onefile) {
        outcome.failed = failures > 0;
        outcome.writtenfile = folderpart(o.output);
        return outcome;
    }
    writer.literal(o.tail);
    put(writer.take());
    if (!written || !file->commit()) {
        outcome.failed = true;
        return outcome;
    }
    outcome.writtenfile = o.output;
    return outcome;
}

} // namespace hv::exporting
