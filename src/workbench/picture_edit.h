#pragma once
// Picture routines of the picture editor and the mass resize: loading, resizing, cropping,
// mirroring and saving pictures, and the names a saved picture gets. Qt Gui pictures, no
// widgets. Every write goes to a temporary file in the target folder that replaces the target
// only once it is complete; an old file is deleted only after that.

#include <QImage>
#include <QString>

#include <optional>

namespace hv::workbench {

// The file as a 32-bit ARGB picture, without automatic rotation; a null picture when the file
// cannot be read as one.
QImage loadpicture(const QString& path);

// resizeproc: the source stretched to w x h with smooth scaling, as a 32-bit ARGB picture (the
// same whatever 32-bit form the source is held in); none when a side is below 1 or the picture
// cannot be made.
std::optional<QImage> resizepicture(const QImage& source, int w, int h,
                                    const QImage& premultiplied = QImage());

// The premultiplied copy of a large picture with transparent pixels that the smooth scaling
// reads it through; made once and passed to each resizepicture of that source, it spares each
// resize making it again. Null when the picture needs none (opaque, small, or not 32-bit ARGB).
QImage premultipliedcopy(const QImage& source);

// cutproc: the picture cut by four margins (a negative margin widens it with a transparent
// band); none when what is left is narrower or lower than 1 pixel.
std::optional<QImage> croppicture(const QImage& picture, int left, int right, int top, int bottom);

// The picture mirrored left to right.
QImage mirrorpicture(const QImage& picture);

// The path a picture saved in `format` ("jpg" or "png") gets: the path itself when the format
// equals its extension in small letters (PHOTO.JPG saved as jpg stays PHOTO.JPG), else the path
// up to its last "." followed by the format (photo.jpeg saved as jpg becomes photo.jpg).
QString savetargetpath(const QString& path, const QString& format);

// Writes the picture as "jpg" (with the quality; `white` puts white under transparent areas) or
// "png" through a temporary file that replaces `target` when complete. False, with the target
// as it was, when anything fails or the format is neither.
bool writepicture(const QImage& picture, const QString& target, const QString& format, int quality,
                  bool white);

// The editor's save of a picture that was loaded from `path`: to savetargetpath (white under
// transparent areas when saved as jpg from a file that is not a JPEG), the old file deleted
// afterwards when the name changed. The path written, or none (nothing written, nothing
// deleted).
std::optional<QString> savepicture(const QImage& picture, const QString& path,
                                   const QString& format, int quality);

// The settings of a mass resize run.
struct MassResizeOptions {
    enum Mode { shrink, all, keep };
    Mode mode = keep;
    int boxwidth = 350;
    int boxheight = 300;
    bool gifstopng = false; // "изменять размеры gif (с конвертацией в png)"
    bool convert = false; // "конвертировать все изображения в следующий формат:"
    QString format = QStringLiteral("jpg");
    bool mirror = false;
    int quality = 87;
};

// The new size of a w x h picture under the options (each side at least 1 pixel).
QSize massresizesize(int w, int h, const MassResizeOptions& o);

// massresizepicture: processes the picture at `path` and gives the path its entry holds
// afterwards (the same path when the file was rewritten in place, left alone or could not be
// written). A run over many pictures passes the same `buffer` each time: a JPEG is decoded into
// it, so pictures of one size do not each take fresh memory.
QString massresizepicture(const QString& path, const MassResizeOptions& o,
                          QImage* buffer = nullptr);

} // namespace hv::workbench
