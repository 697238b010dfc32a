#pragma once
// The update centre: the maker's change log and published version, and the download of the
// update package into the program's update folder.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TForm43;
}
namespace hv {
class MainThreadDownloads;
struct HttpResponse;
struct HttpRequest;
} // namespace hv
namespace hv::platform {
class Messages;
}
namespace hv::widgets {
enum class MakerAddress;
}

namespace hv::app {

// The program's own version number, compared with the published one.
inline constexpr int program_version = 27900;

// " Центр обновлений". On Linux an update is the package the maker's package endpoint serves,
// saved under that endpoint's file name in the update folder and never run: the user installs
// it. Every request of the window is https with the server's certificate verified.
class TForm43 : public QDialog {
    Q_OBJECT
public:
    TForm43(MainThreadDownloads& downloads, platform::Messages& messages,
            const QString& programfolder, QWidget* parent = nullptr);
    ~TForm43() override;

    // The authorities the update requests trust, a PEM file; empty (the default): the system's.
    void settrustedcertificates(const QString& pemfile) { trusted_ = pemfile; }

    // The program folder's "harvella/" and its "updates/" below it.
    QString harvellafolder() const;
    QString updatefolder() const;
    // Where the package is saved: the update folder and the package endpoint's file name.
    QString packagefile() const;
    // The version read from the server, 0 until read.
    int publishedversion() const { return publishedversion_; }
    // The change log and version have been read (or failed) since the window was last shown.
    bool updateinfoloaded() const { return infoloaded_; }

    // Showing the window: the change log and the published version are asked for; the window
    // shows them when they come. Closing the window cancels what it asked for.
    void loadupdateinfo();
    void Button1Click(); // "обновить через сайт"
    void Button2Click(); // "открыть папку с обновлениями"
    // "обновить программу": the package is asked for; it is saved when it comes.
    void Button3Click();

    std::unique_ptr<Ui::TForm43> ui;

signals:
    // The user chose to leave the program (after a finished download with CheckBox1 on, or to
    // update through the site).
    void closeprogram();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool makefolders() const;
    HttpRequest updaterequest(widgets::MakerAddress which) const;
    // The published version from its answer; false when it is not there or not a number.
    bool readversion(const HttpResponse& version);
    // The end of the read: the log area, the version label and the update button.
    void showupdateinfo(bool read);
    // The package's answer (or the failed head's): saved, or its error shown.
    void savepackage(const HttpResponse& answer);
    // Closing the window: what it asked for and has not had is cancelled.
    void stopdownloads();

    MainThreadDownloads& downloads_;
    platform::Messages& messages_;
    QString programfolder_;
    QString trusted_;
    int publishedversion_ = 0;
    bool infoloaded_ = false;
    // The downloads under way (0: none): the log or the version; the package's head or body.
    quint64 infofetch_ = 0;
    quint64 packagefetch_ = 0;
};

} // namespace hv::app
