#pragma once
// The one way the block macros of the output template are found and replaced: an opening tag,
// an optional argument, the enclosed text and the first closing tag after it, matched with exact
// letter case and never nested. Every expander of a block macro (the text-block, file-line,
// short-text and value macros here, the script-post and download macros of the request layer)
// describes its form and gives the replacement of one use; the scan itself lives only here.
// Within a MarkedOpeners scope (user_marks.h) an opening tag counts only with the user mark
// right after it; the mark belongs to the use and goes with it.

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace hv {

// Where the scan goes on after a use has been replaced.
enum class MacroContinuation {
    // At the first character of the replacement, so a replacement that itself begins with the
    // opening tag is expanded once more (a use written inside another one pairs with the
    // closing tag that follows).
    again,
    // One position further than where the use began, whatever the replacement: one
    // character into it, or, when it is empty, past the first character that followed the
    // use, so a use that directly follows one expanded to nothing stays as written.
    next,
};

// How the argument of a use is read.
enum class MacroArgument {
    // No argument: the enclosed part is the text.
    none,
    // The enclosed part up to its first argument end is the argument, what follows the text.
    // Without an argument end the argument is empty and the whole enclosed part is the text.
    inside,
    // The argument runs from the opening tag to the first argument end after it, and the
    // closing tag is looked for only after that end. Without either the use stays. With an
    // empty closing tag the use ends with the argument end and has no text ("<FILE=" path ">").
    before,
};

struct MacroForm {
    QString open;
    QString close;
    MacroArgument argument = MacroArgument::none;
    QString argumentend;
    MacroContinuation continuation = MacroContinuation::again;
};

// One use as the expander sees it; the views stay valid only during the call.
struct MacroUse {
    QStringView argument;
    QStringView text;
    // The argument end was found (always true for forms without an argument).
    bool argumentfound = true;
};

// Where a use stands in the text (0-based, `end` one past its last character).
struct MacroMatch {
    qsizetype start = -1;
    qsizetype end = -1;
    MacroUse use;
    bool found() const { return start >= 0; }
};

// The use that begins at the first opening tag at or after `from`; not found when there is no
// opening tag, or when the first one lacks its ending (then no later one has one either). For
// expanders that must change more of the text than the use itself and so run their own loop;
// the views point into `text`.
MacroMatch findmacrouse(const QString& text, const MacroForm& form, qsizetype from = 0);

// The replacement of one use; std::nullopt abandons the whole text (the scan stops at once).
using MacroStep = std::function<std::optional<QString>(const MacroUse&)>;
// The replacement of one use, for expanders that never stop the scan.
using MacroExpander = std::function<QString(const MacroUse&)>;

// Replaces every complete use of the form. An opening tag without its ending stays as written.
// Results are scanned again as the continuation says; a result that keeps bringing in new uses
// of its own macro (a rule list or synonym that writes the macro again) is expanded only as
// often as the text had closing tags, and no result is scanned again once the text has grown
// far beyond its start, so every call ends and a hostile text costs bounded work.
// std::nullopt when the step abandoned the text.
std::optional<QString> scanmacro(const QString& text, const MacroForm& form, const MacroStep& step);
QString expandmacro(const QString& text, const MacroForm& form, const MacroExpander& expand);
// The same with an expander that writes the replacement of one use at the end of the result
// itself, for replacements as long as the text, which are then not copied once more.
using MacroWriter = std::function<void(const MacroUse&, QString& out)>;
QString expandmacrointo(const QString& text, const MacroForm& form, const MacroWriter& write);

} // namespace hv
