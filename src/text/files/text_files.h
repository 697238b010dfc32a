#pragma once
// Reading text files the way the program always has: by byte-order mark (UTF-8, UTF-16 LE or
// BE), otherwise as Windows-1251.

#include <QByteArray>
#include <QString>

namespace hv {

enum class TextEncoding { Ansi, Utf8Bom, Utf16Le, Utf16Be };

// The encoding its mark names, and how many bytes the mark takes.
TextEncoding detectbom(const QByteArray& bytes, int* bomlength = nullptr);

// Decodes by the mark; the mark itself is not part of the text.
QString decodebybom(const QByteArray& bytes);

// Reads a whole file by its mark. A missing or unreadable file gives the empty text and
// *ok = false.
QString readtextfile(const QString& path, bool* ok = nullptr);

} // namespace hv
