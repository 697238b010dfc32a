#pragma once
// The small program-wide files kept in the program folder beside the auto-project: panel zoom,
// the scanner's exclusion list, the link-filter text, the report options, a copy of the link
// list and the write test. Plain text, one value a line, CR LF after every line.

#include "text/files/text_files.h"

#include <QString>
#include <QStringList>

namespace hv::app {

inline constexpr const char* zoomfile = "zoom.ini";
inline constexpr const char* scannerexclusionsfile = "fllist.hvf";
inline constexpr const char* linkfilterfile = "options3.ini";
inline constexpr const char* programoptionsfile = "programmoptions.ini";
inline constexpr const char* linklistfile = "urllist.hvl";
inline constexpr const char* writetestfile = "testp";
inline constexpr const char* autoprojectfile = "new_options.ini";
inline constexpr const char* previewfolder = "preview_files";

// panel_zoom_percent from the first line; 100 when the file is missing, empty or not an integer.
int readzoom(const QString& path);

// The report window's program-wide options.
struct ReportOptions {
    int maximumlines = 10000;
    bool autoscroll = false;
    bool keepreport = false;
};
// Line 1 the maximum, lines 2 and 3 "1" to check autoscroll and keep-report; any other value
// leaves an option as it was, and the reading ends at the first line that is missing or, for
// the count, not a number.
void readprogramoptions(const QString& path, ReportOptions& options);
bool writeprogramoptions(const QString& path, const ReportOptions& options);

// A program folder without an auto-project has never been closed from (a first start): it gets
// the template files that the template export and the site generator read, each only where
// nothing stands at its name. Later starts leave the folder alone, so a template the user
// removes is reported missing as it always was.
void placefirststartfiles(const QString& programfolder);

// Removes a folder with everything in it, without asking; true when it is gone.
bool deletefolder(const QString& folder);

} // namespace hv::app
