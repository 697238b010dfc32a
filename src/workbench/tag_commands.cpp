/*
 * Works out each toolbar command as a TextEdit, that is a range, its new text and the caret,
 * without touching an editor. The wrapping commands first settle which part of the text they
 * enclose and then build the replacement around it. The functions depend on their arguments alone,
 * and the only thing they change is the picture index passed to picturetag.
 */
#include "workbench/tag_commands.h"

#include "setup/template_insertions.h"

namespace hv::workbench {

QString applyedit(const QString& text, const TextEdit& edit)
{
    QString result = text;
    result.replace(edit.start, edit.length, edit.inserted);
    return result;
}

namespace {

struct Target {
    int start = 0;
    int length = 0;
};

// The selection, else the word at the caret, else the caret.
Target selectionorword(const QString& text, int selstart, int sellength)
{
    // With nothing selected, selstart is the caret's position and is used to look for the word.
    if (sellength > 0) return {selstart, sellength};
    if (const auto word = setup::wordatcaret(text, selstart)) return {word->start, word->length};
    return {selstart, 0};
}

TextEdit wrap(const QString& text, Target t, const QString& opening, const QString& closing)
{
    // The caret ends up behind the closing text. In "a cat" the word at 2 wrapped in "<b>" and
    // "</b>" becomes ten characters, so the caret goes to 12.
    const QString inserted = opening + text.mid(t.start, t.length) + closing;
    return {t.start, t.length, inserted, t.start + int(inserted.size())};
}

} // namespace

TextEdit wrapword(const QString& text, int selstart, int sellength, const QString& opening,
                  const QString& closing)
{
    return wrap(text, selectionorword(text, selstart, sellength), opening, closing);
}

TextEdit wrapselection(const QString& text, int selstart, int sellength, const QString& opening,
                       const QString& closing)
{
    // A negative length counts as no selection, which makes the edit an insertion at selstart.
    return wrap(text, {selstart, std::max(0, sellength)}, opening, closing);
}

TextEdit replaceselection(int selstart, int sellength, const QString& inserted)
{
    return {selstart, std::max(0, sellength), inserted, selstart + int(inserted.size())};
}

TextEdit linktag(const QString& text, int selstart, int sellength, const LinkOptions& options)
{
    const Target t = selectionorword(text, selstart, sellength);
    const QString n = options.noindex ? QStringLiteral("<noindex>") : QString();
    const QString nclose = options.noindex ? QStringLiteral("</noindex>") : QString();
    const QString p = options.addprefix ? options.prefix : QString();
    const QString r = options.nofollow ? QStringLiteral(" rel=\"nofollow\"") : QString();
    const QString g = options.targetblank ? QStringLiteral(" target=\"_blank\"") : QString();
    const QString inserted = n + QStringLiteral("<a href=\"") + p + QLatin1Char('"') + r + g +
                             QLatin1Char('>') + text.mid(t.start, t.length) +
                             QStringLiteral("</a>") + nclose;
    return {t.start, t.length, inserted, t.start + int(n.size()) + 9 + int(p.size())};
}

TextEdit picturetag(int selstart, int sellength, const PictureOptions& o,
                    const QStringList& pictures, int currentitem, int& image_cycle_index)
{
    const QString p = o.addprefix ? o.prefix : QString();
    // With no pictures in the list the source is just the prefix, or empty, and the caret stands
    // where the name can be typed.
    QString source = p;
    if (!pictures.isEmpty()) {
        const int count = int(pictures.size());
        if (o.cycle) {
            // The index outlives the call while the list may have become shorter, so one outside
            // the list starts again at the first picture.
            if (image_cycle_index >= count || image_cycle_index < 0) image_cycle_index = 0;
            const QString& entry = pictures[image_cycle_index];
            // Either kind of slash may end the folder part. "C:\pics\a.jpg" with the prefix
            // "images/" gives "images/a.jpg"; an entry without a slash gives -1 here and is kept
            // whole.
            const qsizetype slash =
                std::max(entry.lastIndexOf(QLatin1Char('\\')), entry.lastIndexOf(QLatin1Char('/')));
            source = p + entry.mid(slash + 1);
            // Wrapped at once, so the caller is left with a valid index: three pictures give 0, 1,
            // 2, 0.
            if (++image_cycle_index >= count) image_cycle_index = 0;
        } else {
            // The entry replaces the prefix instead of following it. A currentitem outside the
            // list, on either side, means the first picture.
            source = pictures[currentitem >= 0 && currentitem < count ? currentitem : 0];
        }
    }
    QString a, c, cclose;
    if (o.wrap) {
        if (o.align == PictureOptions::Left) a = QStringLiteral("align=\"left\" ");
        if (o.align == PictureOptions::Right) a = QStringLiteral("align=\"right\" ");
        // Left and right are attributes of the picture itself, whereas centring needs tags around
        // it; their opening part also moves the caret.
        if (o.align == PictureOptions::Centre) {
            c = QStringLiteral("<p><center>");
            cclose = QStringLiteral("</center></p>");
        }
    }
    QString z;
    if (o.size) {
        if (!o.width.isEmpty()) z += QStringLiteral("width=\"") + o.width + QStringLiteral("\" ");
        if (!o.height.isEmpty())
            z += QStringLiteral("height=\"") + o.height + QStringLiteral("\" ");
        z += QLatin1Char(' ');
    }
    QString m;
    if (o.margins) {
        const std::pair<const char*, const QString*> sides[] = {
            {"margin-left: ", &o.marginleft},
            {"margin-right: ", &o.marginright},
            {"margin-top: ", &o.margintop},
            {"margin-bottom: ", &o.marginbottom}};
        m = QStringLiteral("style=\"");
        for (const auto& [name, value] : sides) {
            // An empty margin is left out altogether, so a left margin of 5 alone gives
            // style="margin-left: 5px; ".
            if (!value->isEmpty()) m += QString::fromLatin1(name) + *value + QStringLiteral("px; ");
        }
        m += QStringLiteral("\" ");
    }
    const QString inserted = c + QStringLiteral("<img src=\"") + source + QStringLiteral("\" ") +
                             a + z + m + QLatin1Char('>') + cclose;
    const int start = selstart;
    // 10 is the length of <img src=". A centred picture at 0 with the source "images/a.jpg" has
    // its caret at 11 + 10 + 12 = 33, where 11 is the length of <p><center>.
    return {start, std::max(0, sellength), inserted,
            start + int(c.size()) + 10 + int(source.size())};
}

QString fontsizeopening(const QString& sizeboxtext)
{
    return setup::sizetag(sizeboxtext).opening;
}

QString fontcolouropening(const QString& colourname)
{
    return setup::colourtag(colourname).opening;
}

QString removelinebreaks(const QString& text)
{
    QString result = text;
    // Only the pair is replaced: two breaks in a row give two blanks, and a lone CR or LF stays.
    result.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return result;
}

} // namespace hv::workbench
