#pragma once
// The text of a memo or code editor as the user has it. Texts taken from web pages carry
// no-break spaces (Russian typography sets one before units and after short words), line
// separators and now and then a paragraph separator. Qt's toPlainText turns the first into blanks
// and the others into line breaks, and setPlainText makes a paragraph separator a line break; an
// editor whose text is saved goes through these two routines instead, so every character comes
// back as it went in. Line breaks are "\n" on the way out.

#include <QList>
#include <QString>

class QPlainTextEdit;
class QTextCursor;
class QTextDocument;
class QTextEdit;

namespace hv::widgets {

// Every character as it stands, "\n" for each line break, and for a break that setmemotext made
// of a paragraph separator (or one of Qt's frame marks, U+FDD0 / U+FDD1) that character again.
// One character for each position of the document, as toPlainText gives.
QString memotext(const QTextDocument* document);
QString memotext(const QPlainTextEdit* editor);
QString memotext(const QTextEdit* editor);

// Shows text, whose line breaks may be "\n", "\r\n" or "\r", so that memotext gives it back with
// "\n" for its line breaks and everything else unchanged, also after the user's edits elsewhere.
void setmemotext(QPlainTextEdit* editor, const QString& text);
void setmemotext(QTextEdit* editor, const QString& text);

// Puts text in place of the cursor's selection as one undo step, so that memotext gives back its
// paragraph separators too; the cursor ends behind it. (Not inside an edit block of the caller:
// the document tells of the change only when the block ends.)
void insertmemotext(QTextCursor& cursor, const QString& text);

// The document positions, ascending, of the breaks that stand for a kept character rather than a
// line break.
QList<int> keptbreaks(const QTextDocument* document);

} // namespace hv::widgets
