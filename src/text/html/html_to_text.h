#pragma once
// HTML to plain text, and the two pieces every HTML routine rests on: the tag scan (how a tag
// is found in a text) and the tag-name test.

#include <QString>
#include <QStringView>

namespace hv {

// A "<" opens a tag only when a ">" follows within this many characters and no other "<"
// comes first; so a tag text holds at most 1187 characters and a stray "<" costs a bounded
// look-ahead.
inline constexpr qsizetype tag_scan_limit = 1188;

// The 0-based index of the ">" that closes the tag opened by the "<" at `open`, or -1 when that
// "<" is ordinary text.
qsizetype tagclose(QStringView text, qsizetype open);

// True when the tag text holds the name as a blank-separated word outside double quotes,
// letter case and every "/" ignored, so opening and closing tags alike.
bool istagnamed(QStringView tagtext, const QString& name);
// The same with "/" kept: the name "/p" matches only closing p tags.
bool istagnamedraw(QStringView tagtext, const QString& name);

QString deletescriptblocks(const QString& html);
QString deletestyleblocks(const QString& html);

// The options of the conversion, in the order htmltotext takes them.
struct HtmlToTextOptions {
    QString kept_tags;             // one tag name a line, without brackets
    bool keep_listed_tags = false; // off: the list is ignored and every tag goes
    bool join_source_lines = false;
    bool trim_lines = false;
    bool delete_blank_lines = false;
};

QString htmltotext(const QString& html, const QString& keptTags, bool keepListedTags,
                   bool joinSourceLines, bool trimLines, bool deleteBlankLines);
QString htmltotext(const QString& html, const HtmlToTextOptions& options);

// Calls `ontag(tagtext, open, close)` for each tag of the scan, with the 0-based indexes of its
// "<" and ">"; the scan goes on after the tag.
template <class OnTag> void foreachtag(QStringView html, OnTag&& ontag)
{
    qsizetype i = 0;
    while ((i = html.indexOf(QLatin1Char('<'), i)) >= 0) {
        const qsizetype q = tagclose(html, i);
        if (q < 0) {
            ++i;
            continue;
        }
        ontag(html.mid(i + 1, q - i - 1), i, q);
        i = q + 1;
    }
}

// Runs the tag scan over html and copies it, letting `ontag(tagtext, out)` write what replaces
// each tag; when it returns false the tag is copied unchanged. The scan goes on after each tag,
// which is where every routine that deletes, rewrites or inserts beside a tag goes on too,
// since nothing it writes can open a tag before the scan point.
template <class OnTag> QString rewritetags(const QString& html, OnTag&& ontag)
{
    QString out;
    out.reserve(html.size());
    const QChar* d = html.constData();
    qsizetype copied = 0;
    foreachtag(html, [&](QStringView t, qsizetype lt, qsizetype gt) {
        out.append(d + copied, lt - copied);
        if (!ontag(t, out)) out.append(d + lt, gt - lt + 1);
        copied = gt + 1;
    });
    out.append(d + copied, html.size() - copied);
    return out;
}

// Replaces every two adjacent blanks by one, in the given number of left-to-right passes (so a
// run of blanks longer than 2^passes keeps more than one).
QString collapsedoubleblanks(QString text, int passes);

// True when the characters of text at pos, with Latin capitals lowered, are `lowered` (which
// is plain ASCII in lower case). The program's case table lowers no other character to ASCII,
// so this is the lower-cased comparison the HTML routines make.
bool matchesci(QStringView text, qsizetype pos, QLatin1StringView lowered);

} // namespace hv
