#pragma once
// The workbench window's own settings files in the program folder: "options12_1.ini" with the
// window's geometry (six little-endian 32-bit integers) and "options12_2.ini" with the four
// folders its file dialogs start in (four 256-byte short-string records in Windows-1251).

#include <QByteArray>
#include <QString>

#include <array>

namespace hv::workbench {

// The folders the workbench's dialogs and folder tree start in; "none" before anything is read.
struct WorkbenchFolders {
    QString last_folder_newfile = QStringLiteral("none");
    QString last_folder_openfiles = QStringLiteral("none");
    QString last_folder_addfiles = QStringLiteral("none");
    QString last_folder_addimages = QStringLiteral("none");
    bool operator==(const WorkbenchFolders&) const = default;
};

// The window's geometry in the order of the file: maximized (1 or 0), top, left, width, height,
// tree width.
enum GeometryRecord {
    MaximizedRecord,
    TopRecord,
    LeftRecord,
    WidthRecord,
    HeightRecord,
    TreeRecord
};
constexpr int geometryrecords = 6;
using WindowGeometry = std::array<int, geometryrecords>;

struct WindowSettings {
    // Whether "options12_1.ini" could be opened; the second file is read only when it could.
    bool geometryfile = false;
    // How many geometry records the file held whole; the rest keep the window's own values.
    int geometrycount = 0;
    WindowGeometry geometry{};
    WorkbenchFolders folders;
};

inline const QString windowsettingsfile1 = QStringLiteral("options12_1.ini");
inline const QString windowsettingsfile2 = QStringLiteral("options12_2.ini");

// The two files' bytes. A folder that Windows-1251 cannot hold, or that takes more than 255
// bytes, is written as "none": a cut or mangled path would open its dialog in a folder that does
// not exist.
QByteArray encodegeometry(const WindowGeometry& geometry);
QByteArray encodefolders(const WorkbenchFolders& folders);
// Reading never goes past the end of the bytes: a short file gives only its whole records.
int decodegeometry(const QByteArray& bytes, WindowGeometry& geometry);
WorkbenchFolders decodefolders(const QByteArray& bytes);

// Reads both files from the program folder (with its trailing "/").
WindowSettings readwindowsettings(const QString& programfolder);
// Writes both files, each through a temporary file renamed over it; the second is not written
// when the first could not be. false when either failed.
bool writewindowsettings(const QString& programfolder, const WindowGeometry& geometry,
                         const WorkbenchFolders& folders);

} // namespace hv::workbench
