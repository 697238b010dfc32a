/*
 * Stores the window geometry and the last used folders in two binary files of fixed layout.
 * Geometry is a row of little-endian 32-bit numbers; folders are 256-byte records, each a length
 * byte followed by text in code page 1251. Reading accepts short files: what is there is decoded
 * and the rest keeps the defaults. The layout has to stay the same in the encoding and decoding
 * functions, or existing files are misread.
 */
#include "workbench/window_settings.h"

#include "text/core/codec1251.h"
#include "text/files/output_writers.h"

#include <QFile>
#include <QtEndian>

namespace hv::workbench {

namespace {

constexpr int recordsize = 256;
constexpr int folderrecords = 4;

// The order here is the order of the records in the file; changing it would give stored folders to
// the wrong fields.
QString* folderat(WorkbenchFolders& f, int i)
{
    QString* const all[] = {&f.last_folder_newfile, &f.last_folder_openfiles,
                            &f.last_folder_addfiles, &f.last_folder_addimages};
    return all[i];
}

QByteArray shortstring(const QString& text)
{
    QByteArray bytes = encode1251(text);
    // The length has to fit one byte, so 255 is the limit. Text that is longer, or that does not
    // come back unchanged from the code page, is stored as "none" rather than cut or altered.
    if (bytes.size() > recordsize - 1 || decode1251(bytes) != text)
        bytes = QByteArrayLiteral("none");
    // Zero bytes fill the record up to its fixed size: "C:\a" gives the byte 4, four characters
    // and 251 zeros.
    QByteArray record(recordsize, '\0');
    record[0] = char(bytes.size());
    std::copy(bytes.begin(), bytes.end(), record.begin() + 1);
    return record;
}

bool readfile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
    return true;
}

} // namespace

QByteArray encodegeometry(const WindowGeometry& geometry)
{
    QByteArray bytes(geometryrecords * 4, '\0');
    for (int i = 0; i < geometryrecords; ++i)
        qToLittleEndian<qint32>(geometry[i], bytes.data() + i * 4);
    return bytes;
}

QByteArray encodefolders(const WorkbenchFolders& folders)
{
    // folderat hands out pointers that can be written through, so it needs a copy of the const
    // argument.
    WorkbenchFolders f = folders;
    QByteArray bytes;
    for (int i = 0; i < folderrecords; ++i) bytes += shortstring(*folderat(f, i));
    return bytes;
}

int decodegeometry(const QByteArray& bytes, WindowGeometry& geometry)
{
    // Only whole numbers count: 10 bytes hold two, and the last two bytes are ignored. Entries
    // past the returned count are left as they were.
    const int count = std::min<int>(geometryrecords, int(bytes.size() / 4));
    for (int i = 0; i < count; ++i)
        geometry[i] = qFromLittleEndian<qint32>(bytes.constData() + i * 4);
    return count;
}

WorkbenchFolders decodefolders(const QByteArray& bytes)
{
    WorkbenchFolders folders;
    for (int i = 0; i < folderrecords; ++i) {
        const qsizetype at = qsizetype(i) * recordsize;
        if (at >= bytes.size()) break;
        // Read as unsigned, since a length above 127 would come out negative where char is signed.
        const int length = static_cast<unsigned char>(bytes[at]);
        // A record cut off before the end of its text keeps the default.
        if (at + 1 + length > bytes.size()) break;
        *folderat(folders, i) = decode1251(bytes.mid(at + 1, length));
    }
    return folders;
}

WindowSettings readwindowsettings(const QString& programfolder)
{
    WindowSettings settings;
    QByteArray bytes;
    // Without the first file the second is not even tried, and all settings keep their defaults.
    // An empty first file still counts as present, with a geometrycount of 0.
    if (!readfile(programfolder + windowsettingsfile1, bytes)) return settings;
    settings.geometryfile = true;
    settings.geometrycount = decodegeometry(bytes, settings.geometry);
    if (readfile(programfolder + windowsettingsfile2, bytes))
        settings.folders = decodefolders(bytes);
    return settings;
}

bool writewindowsettings(const QString& programfolder, const WindowGeometry& geometry,
                         const WorkbenchFolders& folders)
{
    // The geometry goes first, and if it fails the folders file is left alone. When only the
    // second write fails, the result is false although the new geometry is already stored.
    if (!replacefile(programfolder + windowsettingsfile1, encodegeometry(geometry))) return false;
    return replacefile(programfolder + windowsettingsfile2, encodefolders(folders));
}

} // namespace hv::workbench
