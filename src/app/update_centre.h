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
}
namespace hv::platform {
class Messages;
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
    // The change log and version have been asked for since the window was last shown.
    bool updateinfoloaded() const { return infoloaded_; }

    // Showing the window: the change log and the published version.
    void loadupdateinfo();
    void Button1Click(); // "обновить через сайт"
    void Button2Click(); // "открыть папку с обновлениями"
    void Button3Click(); // "обновить программу"

    std::unique_ptr<Ui::TForm43> ui;

signals:
    // The user chose to leave the program (after a finished download with CheckBox1 on, or to
    // update through the site).
    void closeprogram();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool makefolders() const;

    MainThreadDownloads& downloads_;
    platform::Messages& messages_;
    QString programfolder_;
    QString trusted_;
    int publishedversion_ = 0;
    bool infoloaded_ = false;
};

} // namespace hv::app
