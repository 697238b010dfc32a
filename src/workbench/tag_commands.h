#pragma once
// The tag toolbar's commands as text edits: what replaces which part of the editor's text and
// where the caret goes afterwards. Offsets count from 0 in the editor's text with CR LF line
// breaks; the window applies an edit through its editor's selection, so that it is an edit of
// the document.

#include <QString>
#include <QStringList>

namespace hv::workbench {

struct TextEdit {
    // The part replaced (length 0: an insertion at start).
    int start = 0;
    int length = 0;
    QString inserted;
    // Where the caret stands afterwards, with nothing selected.
    int caret = 0;
    bool operator==(const TextEdit&) const = default;
};

// The text after the edit.
QString applyedit(const QString& text, const TextEdit& edit);

// opening + the selection + closing; without a selection the same around the word at the caret,
// or the empty pair at the caret when there is no word there.
TextEdit wrapword(const QString& text, int selstart, int sellength, const QString& opening,
                  const QString& closing);
// opening + the selection + closing, or the empty pair at the caret (no word is looked for).
TextEdit wrapselection(const QString& text, int selstart, int sellength, const QString& opening,
                       const QString& closing);
// The selection replaced by a text, or the text inserted at the caret.
TextEdit replaceselection(int selstart, int sellength, const QString& inserted);

// The link tag's options (" Параметры тега ссылки"), as read when the command runs.
struct LinkOptions {
    bool noindex = false;
    bool nofollow = false;
    bool targetblank = false;
    bool addprefix = false;
    QString prefix = QStringLiteral("http://");
};
// The link tag around the selection or the word at the caret (or empty); the caret inside the
// quotes of the href value, right after the prefix.
TextEdit linktag(const QString& text, int selstart, int sellength, const LinkOptions& options);

// The picture tag's options (" Параметры вставки тега картинки").
struct PictureOptions {
    bool wrap = false; // "обтекание"
    enum Align { Left, Right, Centre } align = Left;
    bool margins = false;
    QString marginleft = QStringLiteral("0"), marginright = QStringLiteral("0"),
            margintop = QStringLiteral("0"), marginbottom = QStringLiteral("0");
    bool size = false;
    QString width = QStringLiteral("300"), height;
    bool addprefix = false;
    QString prefix = QStringLiteral("images/");
    bool cycle = true;
};
// The picture tag in place of the selection (dropped, not wrapped) or at the caret; the caret
// right after the source inside its quotes. With cycling on, the pictures are taken in turn
// from image_cycle_index (which moves on); off, the list's current item (or its first when
// currentitem is -1) is taken whole.
TextEdit picturetag(int selstart, int sellength, const PictureOptions& options,
                    const QStringList& pictures, int currentitem, int& image_cycle_index);

// The box texts of the font-size and colour commands as the tags they wrap with.
QString fontsizeopening(const QString& sizeboxtext);
QString fontcolouropening(const QString& colourname);

// The line-break removal: every CR LF of the text made one blank.
QString removelinebreaks(const QString& text);

} // namespace hv::workbench
