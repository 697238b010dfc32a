#pragma once
// Reading text files the way the program always has: by byte-order mark (UTF-8, UTF-16 LE or
// BE), otherwise as Windows-1251.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hv {

enum class TextEncoding { Ansi, Utf8Bom, Utf16Le, Utf16Be };

// The encoding its mark names, and how many bytes the mark takes.
TextEncoding detectbom(const QByteArray& bytes, int* bomlength = nullptr);

// Decodes by the mark; the mark itself is not part of the text.
QString decodebybom(const QByteArray& bytes);

// Reads a whole file by its mark. A missing or unreadable file gives the empty text and
// *ok = false.
QString readtextfile(const QString& path, bool* ok = nullptr);

// The program's own text files (lists, settings, documents) are Windows-1251 as they always
// were; a text holding a character that code page lacks is written as UTF-8 with its mark
// instead, so nothing typed is lost. Readers take both.
QByteArray encodesidetext(const QString& text);

// Writes the text through a temporary file renamed over the old one, so a failed write never
// leaves a truncated file; false when it could not be written.
bool writesidefile(const QString& path, const QString& text);
// The lines, each followed by CR LF.
bool writesidelines(const QString& path, const QStringList& lines);
// The text by its mark (UTF-8, UTF-16) or as Windows-1251; ok is false when the file cannot be
// read.
QString readsidefile(const QString& path, bool* ok = nullptr);

} // namespace hv
