#pragma once
// The export through the user's template: a head written once, the body filled for every
// document, a tail written once, into one file or one file per document; and the template file
// "shablon_export.hve" that keeps the template with the settings of its panel and of the
// publication schedule window.

#include "export/wordpress_writers.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace hv::exporting {

inline const QString shablonfile = QStringLiteral("shablon_export.hve");

// Everything the template file keeps. Texts as the controls hold them; flags as checked.
struct Shablon {
    QString head;
    QString body;
    QString tail;
    QString edit17;
    bool onefile = true;
    bool replacechars = false;
    bool scheduled = false;
    bool onelinecontent = false;
    QString find;
    QString with;
    QString f45atonce;
    QString f45interval;
    QString f45lowest;
    QString f45highest;
    QString f45format;
    QString f45future;
    QString f45publish;
    bool f45dateforpublished = true;
    bool f45backwards = true;
    QString number;
    QString step;
};

// The file's text: head, body and tail each followed by its label and a line break, every line
// break made CR LF, then one tagged line per setting.
QString shablontext(const Shablon& shablon);
// Applies a file's text: head, body and tail from between the labels (each label followed by
// exactly one line break of any kind; empty when a label is missing); each setting only when
// its value is not empty.
void applyshablontext(const QString& text, Shablon& shablon);

// saveshablon / loadshablon: the file written as the program's text files are (Windows-1251, or
// UTF-8 with its mark when a character needs it) through a temporary file; read by its mark,
// else as Windows-1251. False on failure; a failed read still empties the three texts.
bool saveshablon(const QString& path, const Shablon& shablon);
bool loadshablon(const QString& path, Shablon& shablon);
QString shablonsavefailed(const QString& path);
QString shablonloadfailed(const QString& path);

// The template export.
struct TemplateOptions {
    CommonOptions common;
    QString head;
    QString body;
    QString tail;
    QString output;
    bool onefile = true;
    bool onelinecontent = false;
    bool replacechars = false;
    QString find;
    QString with;
    // Texts of the number fields; 1 when not whole numbers.
    QString number = QStringLiteral("1");
    QString step = QStringLiteral("1");
    // The schedule's entries when "<HV_DATA!>" is filled from it.
    std::optional<QStringList> schedule;
};
// One file: writtenfile is the file. One file per document: writtenfile is the folder of the
// output path; failed when any document's file could not be written. The body is filled in one
// pass: only the template's own macros are filled, and what a value brings in (a document that
// names a macro) is written as it is. A template whose head begins with an XML declaration (a
// byte-order mark and blanks before it aside, which the file does not keep) gets every value
// written for the place it stands in, across the head, the bodies and the tail, and one file
// in the encoding the declaration names (characters it lacks as references). The files of one
// document each are XML the same way, each walked from its own start: under a body that begins
// with a declaration, in the encoding it names; else under the head's declaration, which each
// file then begins with. A declared encoding the program cannot write fails the export before
// anything is written. Any other template gets the values as they are, and the files of one
// document each Windows-1251 with references for what it lacks.
ExportOutcome writetemplateexport(const ExportDocuments& docs, const TemplateOptions& options,
                                  const ExportProgress& progress = {});

// The message for a template whose files would declare an encoding the program cannot write;
// empty when it can (or the files do not promise XML).
QString templateencodingproblem(const TemplateOptions& options);

// The body filled for one document (the macros in their order); counters advance as the export
// advances them.
struct TemplateCounters {
    qint64 number = 1;
    qint64 step = 1;
    qint64 fileline = 0;
    int scheduleindex = 0;
};

} // namespace hv::exporting
