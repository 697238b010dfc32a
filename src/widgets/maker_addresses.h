#pragma once
// The maker's web addresses: help pages, forum, order, site, error-report and wish pages, the
// update server's endpoints and the download area's user name and password, in one table that
// every window reads. The values come from the build configuration (the HV_ADDRESS_* CMake cache
// variables) and are empty unless set there; a command whose address is empty is hidden.

#include <QString>

class QAction;
class QWidget;

namespace hv::widgets {

enum class MakerAddress {
    Help,                   // the help system (F1, "система помощи")
    HelpVideo,              // "видео мануалы"
    HelpFunctionOrder,      // the order in which functions and macros run during a content run
    HelpMacros,             // "справка по макросам"
    HelpSkipMacro,          // the "{skip}" macro; also the help of the main-code rules
    HelpRegularExpressions, // "справка по регулярным выражениям"
    Forum,                  // "форум программы"
    ForumReadyProjects,     // the forum's ready-made projects
    ForumOrderProject,      // ordering a ready-made project on the forum
    Order,                  // "заказать парсинг сайта"
    Site,                   // "сайт разработчика"
    ErrorReport,            // "сообщить о баге!"
    Wishes,                 // "добавить пожелания"
    SynonymBaseOrder, // "купить коммерческую версию базы синонимов"
    ProxifierDownload,      // the outside proxy tool's download page
    ProxifierDocumentation, // and its documentation
    UpdateChangeLog,        // update server: the change log (plain text)
    UpdateVersion,          // update server: the published version number (plain text)
    UpdatePackage,          // update server: the installer
    UpdateDownloadPage,     // the download area's web page
    DownloadUser,           // the download area's user name
    DownloadPassword,       // the download area's password
};
inline constexpr int kMakerAddressCount = int(MakerAddress::DownloadPassword) + 1;

// The entry's value (empty when not configured).
QString makeraddress(MakerAddress which);
// The entry's configuration name, "HV_ADDRESS_" followed by its upper-case name.
QString makeraddressname(MakerAddress which);

// Sets an entry for this process only (tests, and nothing else needs it).
void setmakeraddress(MakerAddress which, const QString& value);
// Every entry back to the build configuration's value.
void resetmakeraddresses();

// Hides the command when its address is empty, shows it otherwise; returns whether it shows.
bool showwhenaddressset(QAction* action, MakerAddress which);
bool showwhenaddressset(QWidget* widget, MakerAddress which);

} // namespace hv::widgets
