#pragma once
// The bulk window's transformations of one document's text, each a pure function of its text
// and its inputs, so they run and are tested without the window. The text comes as the
// document's lines with CR LF after each.

#include "text/macros/macro_random.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace hv::workbench {

// Progress of a long character scan: asked every 30,000 steps; returns true to stop (the scan
// then returns what it has, which the run drops).
using StepProgress = std::function<bool(const QString& progresstext)>;
// Asked after every line of a long line scan: true stops it at once (it then hands back the
// text it was given, which the run drops).
using StopCheck = std::function<bool()>;

// Pictures.
// Every picture's source value (found inside its "<img" tag) gets the prefix before it.
QString prefiximgsrcs(const QString& text, const QString& prefix,
                      const StepProgress& progress = {});
// Every picture's source value that holds "/" is cut to its part after the last "/".
QString stripimgsrcpaths(const QString& text, const StepProgress& progress = {});
// A blank and the attribute go into every picture tag, before a closing "/".
QString addimgattribute(const QString& text, const QString& attribute);
// The title (escaped) as title and alt attribute of every picture tag that has none.
QString addimgtitlealt(const QString& text, const QString& title, bool addtitle, bool addalt);

// Cutting and lines; every comparison in lower case, the text keeps its own.
// Removes every part from a start bound to the next end bound (with the bounds, or only what
// lies between them).
QString cutbetweenbounds(const QString& text, const QString& startbound, const QString& endbound,
                         bool withbounds);
// Removes the lines that contain the pattern; deleted counts them. A stop seen after a line,
// or asked for at a progress step, hands back the text as it came and counts nothing.
QString deletelinescontaining(const QString& text, const QString& pattern, int* deleted,
                              const StepProgress& progress = {}, const StopCheck& stopped = {});
// deleteblanklines and deletelinesbylength of the text routines, as long line scans: the same
// result, with the progress and the stop of deletelinescontaining.
QString deleteblanklinesbysteps(const QString& text, const StepProgress& progress = {},
                                const StopCheck& stopped = {});
QString deletelinesbylengthbysteps(const QString& text, int minlength, int maxlength,
                                   const StepProgress& progress = {},
                                   const StopCheck& stopped = {});
// The text from the first occurrence of the bound on (the bound dropped when withbound).
QString cutfromstart(const QString& text, const QString& bound, bool withbound);
// The text up to the last occurrence of the bound (the bound dropped when withbound).
QString cuttoend(const QString& text, const QString& bound, bool withbound);

// Inserting.
// The snippet after `count` characters outside tags, moved to the end of the word and, when
// aftersentence, on to the end of the sentence within 500 characters. A text holding
// "<!--more-->" stays as it is.
QString insertmorebychars(const QString& text, const QString& snippet, int count,
                          bool aftersentence);
// The line open + file name (no folder, no extension, first letter capital) + close as the
// document's new first line.
QString insertheadingfromname(const QString& text, const QString& path, const QString& open,
                              const QString& close);
enum class InsertPlace { Start, End, AtLine, AfterLinesWith };
// The addition as one line at the place; AtLine clamps the index to the text.
QString insertlines(const QString& text, const QString& addition, InsertPlace place, int lineindex,
                    const QString& containing);
// The file's lines in turn: the next n from the cursor, going round to the first after the last.
QString nextfilelines(const QStringList& lines, int n, int& cursor);
// Shuffles in place: every line swapped with one drawn from the whole list.
void shufflefilelines(QStringList& lines, RandomSource& random);

// Titles, tags and descriptions.
// Letters and digits of the title and description rules: "A" to "я" and "0" to "9".
bool iswidewordchar(QChar c);
// The heading moved to the first line (or an empty first line when none qualifies).
QString headingfromhtags(const QString& text);
enum class TitleSource { Line, HTags, Chars };
struct TitleOptions {
    TitleSource source = TitleSource::Line;
    QString line = QStringLiteral("1");   // Edit8, from 1
    bool removeline = true;               // CheckBox3
    bool removeheading = true;            // CheckBox2
    QString chars = QStringLiteral("47"); // Edit7
};
struct TitleResult {
    QString text;
    QString title;
};
// getheader17: the new text and the raw title.
TitleResult getheader17(const QString& text, const TitleOptions& options);
// The title as stored: tags, blank lines and quotation marks gone.
QString cleantitle(const QString& raw);
// getkw: the tags by word frequency, joined by ",".
QString getkw(const QString& text, const QString& from, const QString& to,
              const QStringList& badwords, RandomSource& random);
// The tag count of getkw.
int tagcount(const QString& from, const QString& to, RandomSource& random);
// getdesc17: the description from the first characters outside tags.
QString getdesc17(const QString& text, const QString& count, const QString& skiplines,
                  bool tosentence);
// Line n (from 1) of the text and the text without it; ok false when there is no such line or
// n is not a whole number.
struct LineTake {
    bool ok = false;
    QString line;
    QString rest;
};
LineTake takeline(const QString& text, const QString& number);
// Removes every ' and ".
QString dropquotes(const QString& text);

// Links.
// The mapping of the partner-id button: each line L becomes L + "|" + L + id.
QString partnermapping(const QString& links, const QString& id);
// "<" and ">" taken out of a tag name.
QString cleantagname(const QString& name);

// Project pictures.
struct PictureTagOptions {
    bool prefixon = false;
    QString prefix;
    bool floaton = false;
    int align = 0; // 0 left, 1 right, 2 centre
    bool marginson = false;
    QString left, right, top, bottom;
    bool extraon = false;
    QString extra;
    bool codearound = false;
    QString before, after;
    bool newline = false;
};
// nextprojectimgtag: the tag of the picture at the cursor, which moves on (round).
QString nextprojectimgtag(const QStringList& pictures, int& cursor, const PictureTagOptions& o);
// The picture tag for an address: the line feed, the code before, the img tag with its align,
// style and free attribute, the code after, each as its option asks.
QString pictureimgtag(const QString& address, const PictureTagOptions& o);
struct PictureInsertOptions {
    QString start = QStringLiteral("0");
    bool every = false;
    QString interval = QStringLiteral("25");
    bool skipwithimg = false;
    bool skipimgbeforemore = false;
};
// insertprojectimages: pictures at the start line and then every n line feeds.
QString insertprojectimages(const QString& text, const PictureInsertOptions& o,
                            const std::function<QString()>& nexttag);

// A whole number (optional sign); ok false otherwise.
int wholenumber(const QString& text, bool* ok);

} // namespace hv::workbench
