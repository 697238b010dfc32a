#pragma once
// One-pass rewrites of a stored document's HTML: picture addresses and files, tag tidying,
// attributes, paragraphs, link remapping and a text inserted at the n-th tag of a name.

#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

// The file path of a src value of the form "file:\\\..." (slashes and backslashes alike);
// "file:///home/u/a.jpg" is "/home/u/a.jpg", a drive path stays as written. None when the value
// is not of that form; ignoreCase compares "file:" without regard to letter case.
std::optional<QString> localpicturepath(const QString& src, bool ignoreCase = false);

QString rebaseimgsrcs(const QString& html, const QString& newBase, bool allPictures);
// Copies the picture files that the img tags name (local paths, or paths relative to the
// document's folder) into the target folder under their file names; only picture files (.jpg
// .jpeg .png .gif .bmp .webp), never a relative path that leaves the document's folder, never
// over an existing file.
void copylocalimages(const QString& html, const QString& targetFolder, const QString& documentPath);
// The local picture files the img tags name that a picture list holding `listed` (one full path
// an entry, like the workbench's " Вставить изображение" list) does not hold yet, letter case
// ignored, each once, in document order: what the list appends.
QStringList listlocalimages(const QString& html, const QStringList& listed);
QString deletemissingimgtags(const QString& html, const QString& documentPath);
QString simplifyimgtags(const QString& html);
QString collapsetagwhitespace(const QString& html);
QString addtagattribute(const QString& html, const QString& name, const QString& attribute);
QString wrapparagraphs(const QString& text);
// Each mapping line is old address, separator, new address; an href equal to an old address
// (letter case counts) gets the new one, the first matching line winning.
QString remaphrefs(const QString& html, const QString& mapping, const QString& separator);
// Inserts the text before or after the n-th tag (from 1, opening and closing alike) of the name.
QString inserttextattag(const QString& html, const QString& name, const QString& text, int n,
                        bool before);

} // namespace hv
