#pragma once
// The program's code editor and code view (boundary editor, template editor, preview, browser).
// Positions are the control's own: a line break counts as one position, and selected text
// returns line breaks as CR, whatever line ends the text came with ("ab\r\ncd" is five
// positions). The selection stays visible when the editor loses the focus. Marking parts of the
// text in colour goes through extra selections, so the document itself is never re-formatted and
// colouring never adds an undo step or marks the text changed.

#include <QColor>
#include <QList>
#include <QPlainTextEdit>

namespace hv::widgets {

class HtmlHighlighter;

class CodeEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEdit(QWidget* parent = nullptr);

    // The selection, in the control's positions; the selected text with CR for each line break.
    int selectionstart() const;
    int selectionlength() const;
    QString selectedtext() const;
    // Selects length positions from start (clamped to the text) and brings them into view.
    void setselection(int start, int length);
    // Puts the caret at pos (clamped) and brings it into view.
    void setcaret(int pos);
    // Number of positions in the text (a line break counts one).
    int textlength() const;

    // text replaces the selection, or goes in at the caret; the caret ends behind it. One undo
    // step.
    void replaceselection(const QString& text);
    // open, the selection and close replace the selection; the caret ends caretfromend positions
    // before the end of what went in. One undo step.
    void wrapselection(const QString& open, const QString& close, int caretfromend = 0);

    // Shows a page read-only and fast, also when it runs to megabytes: no undo history, and the
    // highlighter (when on) rests for texts above kLargeText characters.
    void showpage(const QString& text);
    static constexpr int kLargeText = 1 << 20;

    // HTML colouring of tags, attributes, values, comments, entities and template macros.
    void sethtmlhighlighting(bool on);
    bool htmlhighlighting() const { return highlighting_; }

    void setlinenumbers(bool on);
    bool linenumbers() const { return linenumbers_; }
    void setwordwrap(bool on);
    bool wordwrap() const;
    // The Tab key puts spaces up to the next multiple of width (unless Tab changes the focus, as
    // in editors that hold lists); Ctrl+Tab and Ctrl+Shift+Tab always move the focus on and back.
    void settabwidth(int width);
    int tabwidth() const { return tabwidth_; }

    // Colours ranges of the text (foreground); a later range wins where two overlap. Replaces
    // the ranges given before.
    struct ColouredRange {
        int start = 0;
        int length = 0;
        QColor colour;
    };
    void colourranges(const QList<ColouredRange>& ranges);
    void clearcolours() { colourranges({}); }

    // The width the line-number gutter needs now (0 when off).
    int gutterwidth() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Gutter;
    friend class Gutter;
    void paintgutter(QPaintEvent* event);
    void updategutterwidth();
    void keepselectionvisible();
    void applyhighlighter();

    Gutter* gutter_ = nullptr;
    HtmlHighlighter* highlighter_ = nullptr;
    bool highlighting_ = false;
    bool linenumbers_ = true;
    bool largetext_ = false;
    int tabwidth_ = 4;
};

} // namespace hv::widgets
