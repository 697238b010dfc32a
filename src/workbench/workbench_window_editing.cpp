// The workbench window's editing commands: the search bar, the long-document highlight, the
// whole-text commands of the editor's menu and toolbar, and the tag toolbar with its one-level
// undo.

#include "workbench/workbench_window.h"

#include "platform/messages.h"
#include "project/htm_to_txt_options.h"
#include "text/html/html_rewriting.h"
#include "text/html/html_to_text.h"
#include "text/tools/synonymizer.h"
#include "ui_workbench_window.h"
#include "widgets/code_edit.h"
#include "widgets/code_edit_adapter.h"
#include "widgets/thumbnail_list.h"
#include "workbench/highlight_window.h"
#include "workbench/picture_window.h"
#include "workbench/tag_options_windows.h"
#include "workbench/workbench_host.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace hv::workbench {

using documents::nonode;

// Editing starts from the actions connected here. The tag commands go through tagedit(), which
// replaces one span, and the whole-text commands go through wholetext(), except N25 and line-break
// removal on a selection. Both kinds call recordundo() before the text changes, so undoclick() can
// put back one earlier state; N25 alone takes no copy. The copy counts only for the document in
// undonode_, and enableediting() drops it when another one is in the editor. The search handlers
// share one search state, which newsearch() resets and searchmore() hands to findnext().
void TForm12::setupediting()
{
    // The search bar.
    ui->ToolButton36->setDefaultAction(nullptr);
    ui->ToolButton36->setText(QStringLiteral("поиск"));
    ui->ToolButton36->setToolTip(ui->search->toolTip());
    connect(ui->ToolButton36, &QToolButton::clicked, this, &TForm12::searchbuttonclick);
    connect(ui->search, &QAction::triggered, this, &TForm12::searchshortcut);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm12::newsearch);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm12::searchmore);
    connect(ui->Button3, &QPushButton::clicked, ui->Panel4, &QWidget::hide);
    // Every change of the field restarts the search, so the match follows the typing; the tooltip
    // repeats text that may be too long for the field.
    connect(ui->Edit3, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui->Edit3->setToolTip(text);
        newsearch();
    });
    ui->Edit3->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Edit3, ui->CheckBox1, ui->Button1,
                                                      ui->Button2, ui->Button3})
        w->setEnabled(true);

    // The highlight window, from the tree's menu.
    connect(ui->N8, &QAction::triggered, this, [this] {
        // It reads every document's text.
        if (!readydocuments()) return;
        highlightwindow().openwindow();
    });

    // The editor's menu.
    connect(ui->N20, &QAction::triggered, ui->SynEdit1, &QPlainTextEdit::cut);
    connect(ui->N21, &QAction::triggered, ui->SynEdit1, &QPlainTextEdit::copy);
    connect(ui->N22, &QAction::triggered, ui->SynEdit1, &QPlainTextEdit::paste);
    connect(ui->N23, &QAction::triggered, this, [this] {
        if (editor_->selectionlength() > 0) editor_->replaceselection(QString());
    });
    connect(ui->N24, &QAction::triggered, ui->SynEdit1, &QPlainTextEdit::selectAll);
    connect(ui->N25, &QAction::triggered, this, &TForm12::N25click);
    connect(ui->html1, &QAction::triggered, this, &TForm12::html1click);
    connect(ui->N32, &QAction::triggered, this, [this] { host_.showhtmtotxtsettings(); });
    connect(ui->N26, &QAction::triggered, this, &TForm12::removelinebreaksclick);
    // The selection is looked at when the menu opens, so nothing has to follow it while the user
    // moves through the text.
    connect(editormenu_, &QMenu::aboutToShow, this, [this] {
        const bool selected = editor_->selectionlength() > 0;
        for (QAction* a : {ui->N20, ui->N21, ui->N23}) a->setEnabled(selected);
    });

    // Whole-text commands and the tag toolbar.
    connect(ui->synonymize, &QAction::triggered, this, &TForm12::synonymizeclick);
    connect(ui->N17, &QAction::triggered, this, &TForm12::N17click);
    connect(ui->undo, &QAction::triggered, this, &TForm12::undoclick);
    // The tags are turned into strings and captured by value because the action fires long after
    // this helper has returned. The inner lambda may capture by reference, since tagedit() calls
    // it before returning.
    const auto wrapper = [this](QAction* action, const char* opening, const char* closing,
                                bool word) {
        const QString open = QString::fromUtf8(opening);
        const QString close = QString::fromUtf8(closing);
        connect(action, &QAction::triggered, this, [this, open, close, word] {
            tagedit([&](const QString& text, int start, int length) {
                return word ? wrapword(text, start, length, open, close)
                            : wrapselection(text, start, length, open, close);
            });
        });
    };
    wrapper(ui->h1, "<h1>", "</h1>", true);
    wrapper(ui->h2, "<h2>", "</h2>", true);
    wrapper(ui->h3, "<h3>", "</h3>", true);
    wrapper(ui->h4, "<h4>", "</h4>", true);
    wrapper(ui->boring, "<b>", "</b>", true);
    wrapper(ui->italic, "<i>", "</i>", true);
    wrapper(ui->underline, "<u>", "</u>", true);
    wrapper(ui->paragraph, "<p>", "</p>", false);
    wrapper(ui->table, "<table><tr><td><p>", "</p></td></tr></table>", false);
    // The size is read at each click, not at setup, so the tag carries what the box shows at that
    // moment.
    connect(ui->fsize, &QAction::triggered, this, [this] {
        const QString opening = fontsizeopening(ui->ComboBox1->currentText());
        tagedit([&](const QString& text, int start, int length) {
            return wrapword(text, start, length, opening, QStringLiteral("</font>"));
        });
    });
    connect(ui->fcolor, &QAction::triggered, this, [this] {
        const QString opening = fontcolouropening(ui->ColorBox1->currentText());
        tagedit([&](const QString& text, int start, int length) {
            return wrapword(text, start, length, opening, QStringLiteral("</font>"));
        });
    });
    ui->ComboBox1->installEventFilter(this);
    if (ui->ComboBox1->lineEdit()) ui->ComboBox1->lineEdit()->installEventFilter(this);
    connect(ui->a_href, &QAction::triggered, this, [this] {
        const LinkOptions options = linkoptions().options();
        tagedit([&](const QString& text, int start, int length) {
            return linktag(text, start, length, options);
        });
    });
    connect(ui->image, &QAction::triggered, this, [this] {
        const PictureOptions options = pictureoptions().options();
        // Without cycling the project picture window's current entry is taken.
        const int current = pictures_ ? pictures_->list().currentIndex().row() : -1;
        tagedit([&](const QString&, int start, int length) {
            return picturetag(start, length, options, project_.picturelist(), current,
                              image_cycle_index);
        });
    });
    connect(ui->more, &QAction::triggered, this, [this] {
        tagedit([](const QString&, int start, int length) {
            return replaceselection(start, length, QStringLiteral("<!--more-->"));
        });
    });
    connect(ui->nextpage, &QAction::triggered, this, [this] {
        tagedit([](const QString&, int start, int length) {
            return replaceselection(start, length, QStringLiteral("<!--nextpage-->"));
        });
    });
    connect(ui->N19, &QAction::triggered, this, [this] { linkoptions().openwindow(); });
    connect(ui->N27, &QAction::triggered, this, [this] { pictureoptions().openwindow(); });

    wired_ << ui->search << ui->N8 << ui->N20 << ui->N21 << ui->N22 << ui->N23 << ui->N24 << ui->N25
           << ui->html1 << ui->N32 << ui->N26 << ui->synonymize << ui->N17 << ui->undo << ui->h1
           << ui->h2 << ui->h3 << ui->h4 << ui->boring << ui->italic << ui->underline
           << ui->paragraph << ui->table << ui->fsize << ui->fcolor << ui->a_href << ui->image
           << ui->more << ui->nextpage << ui->N19 << ui->N27;
    // These four open windows or settings and need no editable document, so they are switched on
    // once and enableediting() leaves them out.
    ui->N8->setEnabled(true);
    ui->N32->setEnabled(true);
    ui->N19->setEnabled(true);
    ui->N27->setEnabled(true);
}

// A shown preview rules out editing even while the editor itself is enabled.
bool TForm12::editingenabled() const
{
    return editor_->isenabled() && !session_->previewshown();
}

// Works out the state of the commands afresh from the editor, the preview and the shown node, so
// it has to run again after any of them changes.
void TForm12::enableediting()
{
    const bool on = editingenabled();
    for (QAction* a :
         {ui->h1,        ui->h2,        ui->h3,       ui->h4,    ui->boring,     ui->italic,
          ui->underline, ui->paragraph, ui->table,    ui->fsize, ui->fcolor,     ui->a_href,
          ui->image,     ui->more,      ui->nextpage, ui->N17,   ui->synonymize, ui->search,
          ui->N20,       ui->N21,       ui->N22,      ui->N23,   ui->N24,        ui->N25,
          ui->html1,     ui->N26})
        a->setEnabled(on);
    ui->ComboBox1->setEnabled(on);
    ui->ColorBox1->setEnabled(on);
    // The undo copy belongs to the document it was taken in.
    if (!on || session_->editor_doc_node() != undonode_) {
        // Undo is only switched off here; recordundo() switches it on. For example, with a copy
        // taken in node 5 and node 7 now in the editor, the action goes off and undonode_ becomes
        // nonode. While editing is off the node is kept.
        ui->undo->setEnabled(false);
        if (on) undonode_ = nonode;
    }
    const int shown = session_->shown_node();
    // The order matters: isgroup() is asked only about a node that the project is known to
    // contain.
    const bool document = shown != nonode && project_.contains(shown) && !project_.isgroup(shown);
    ui->ToolButton36->setEnabled(document && !session_->previewshown());
    if (!document) ui->Panel4->hide();
}

// ---- Search ----

void TForm12::searchshortcut()
{
    // The first press opens the panel, and further presses go to the next match, or back to the
    // field while it is empty.
    if (!editingenabled()) return;
    if (ui->Panel4->isVisible()) {
        if (ui->Edit3->text().isEmpty())
            ui->Edit3->setFocus();
        else
            searchmore();
        return;
    }
    ui->Panel4->show();
    ui->Edit3->setFocus();
    // The position goes back to the start value that newsearch() uses, but no search runs until
    // there is a text to look for.
    search.search_pos = 1;
}

void TForm12::searchbuttonclick()
{
    if (ui->Panel4->isVisible()) {
        ui->Panel4->hide();
        return;
    }
    ui->Panel4->show();
    ui->Edit3->setFocus();
}

void TForm12::newsearch()
{
    // Both values are reset before searchmore(), which would otherwise go on from the previous
    // match.
    search.search_pos = 1;
    search.search_continued = false;
    searchmore();
}

void TForm12::searchmore()
{
    const FindNextHooks hooks = findnexthooks(messages_, ui->Edit3->hasFocus());
    const QString needle = ui->Edit3->text();
    const int found = findnext(editor_->text(), needle, ui->CheckBox1->isChecked(), search, hooks);
    // A negative result means no match: the selection and the focus stay as they are.
    if (found < 0) return;
    // While the user types in the search field the focus stays there, or the next letter would
    // replace the match just selected in the editor.
    if (!ui->Edit3->hasFocus()) ui->SynEdit1->setFocus();
    // The selection is as long as the search text: a match of 4 characters at offset 10 covers
    // offsets 10 to 13.
    editor_->setselection(found, int(needle.size()));
}

// ---- Highlight ----

TForm38& TForm12::highlightwindow()
{
    // Built at the first use and then kept, so later openings get the same window.
    if (!highlight_) highlight_ = new TForm38(project_, this);
    return *highlight_;
}

// The image command reads its options through this method too, so the window can be built without
// ever being opened.
TForm21& TForm12::pictureoptions()
{
    if (!pictureoptions_) pictureoptions_ = new TForm21(this);
    return *pictureoptions_;
}

TForm23& TForm12::linkoptions()
{
    if (!linkoptions_) linkoptions_ = new TForm23(this);
    return *linkoptions_;
}

// ---- Whole-text commands ----

void TForm12::recordundo()
{
    ui->SynEdit1->setFocus();
    // Has to run before the text changes. The new copy overwrites the previous one, which is why
    // undo reaches back one command only.
    editor_undo_text = editor_->text();
    undonode_ = session_->editor_doc_node();
    ui->undo->setEnabled(true);
}

// Callers record the undo copy first, as this method does not. With keeptop the view returns to
// the line that was at the top.
void TForm12::wholetext(const QString& text, bool keeptop)
{
    const int top = editor_->firstvisibleline();
    editor_->settext(text);
    if (keeptop) editor_->setfirstvisibleline(top);
    // Replacing the whole text is no edit of the editor: the document is marked here.
    session_->editorchanged(session_->editor_doc_node());
    showtextlength(editor_->textlength());
}

void TForm12::synonymizeclick()
{
    if (!editingenabled()) return;
    const int top = editor_->firstvisibleline();
    recordundo();
    // The shared pointer keeps the base alive until the command ends, even if the host lets go of
    // it meanwhile.
    const std::shared_ptr<const SynonymBase> base = host_.synonyms();
    // Without a base the same text is put back, and the document is still marked as changed.
    wholetext(base ? synonymize(editor_->text(), *base) : editor_->text(), false);
    editor_->setfirstvisibleline(top);
    messages_.showmessage(QStringLiteral("Готово!"));
}

void TForm12::removelinebreaksclick()
{
    if (!editor_->isenabled()) return;
    recordundo();
    // A selection limits the command to itself; otherwise the whole text is converted and the
    // scroll position kept.
    if (editor_->selectionlength() > 0) {
        const QString selected =
            editor_->text().mid(editor_->selectionstart(), editor_->selectionlength());
        editor_->replaceselection(removelinebreaks(selected));
    } else {
        wholetext(removelinebreaks(editor_->text()), true);
    }
    // The selection branch bypasses wholetext(), so the document is marked and the length shown
    // here.
    session_->editorchanged(session_->editor_doc_node());
    showtextlength(editor_->textlength());
}

void TForm12::html1click()
{
    if (!editingenabled()) return;
    recordundo();
    // The options are read from the store at each click, so changed settings apply to the next
    // conversion.
    wholetext(htmltotext(editor_->text(), project::htmtotxtoptions(store_)), false);
    ui->SynEdit1->setFocus();
}

void TForm12::N17click()
{
    if (!editingenabled()) return;
    // The button is off during the wrapping; a return added before the end would leave it
    // disabled.
    ui->ToolButton11->setEnabled(false);
    recordundo();
    wholetext(wrapparagraphs(editor_->text()), false);
    ui->ToolButton11->setEnabled(true);
    ui->SynEdit1->setFocus();
}

void TForm12::N25click()
{
    // No undo copy is taken, so an enabled undo still brings back the text from before the last
    // recorded command.
    if (!editor_->isenabled()) return;
    // Emptying the field is no edit: the document's state stays.
    editor_->settext(QString());
    showtextlength(0);
}

void TForm12::undoclick()
{
    if (!ui->undo->isEnabled() || !editor_->isenabled()) return;
    // Compared before the text is replaced, since afterwards the two would be equal.
    const bool differs = editor_->text() != editor_undo_text;
    const int top = editor_->firstvisibleline();
    editor_->settext(editor_undo_text);
    editor_->setfirstvisibleline(top);
    // The copy is used up: there is no second step back and no redo.
    ui->undo->setEnabled(false);
    // A text that differs from the document's own is a change, also after a save.
    if (differs) session_->editorchanged(session_->editor_doc_node());
    showtextlength(editor_->textlength());
}

// The callback only computes the edit from the text and the selection; the editor is changed here,
// after the undo copy is taken.
void TForm12::tagedit(
    const std::function<TextEdit(const QString& text, int start, int length)>& make)
{
    if (!editingenabled()) return;
    recordundo();
    const TextEdit edit =
        make(editor_->text(), editor_->selectionstart(), editor_->selectionlength());
    // The edit names its own span, which need not be the user's selection. With start 4, length 3,
    // inserted "<b>cat</b>" and caret 14, offsets 4 to 6 are replaced and the caret lands behind
    // the closing tag, as 4 + 10 = 14.
    editor_->setselection(edit.start, edit.length);
    editor_->replaceselection(edit.inserted);
    editor_->setselection(edit.caret, 0);
    ui->SynEdit1->setFocus();
}

} // namespace hv::workbench
