#pragma once
// Shared by the reset and reader tests: a recording stand-in for the windows the reset and the
// readers reach, a store filled with arbitrary values, and project files built from entries.

#include "net/request_settings.h"
#include "net/rotation.h"
#include "project/project_services.h"
#include "project/project_writer.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"

#include <QFile>
#include <QRandomGenerator>

#include <memory>

namespace hv::test {

// The default save folders are mapped into the program folder, so the golden file needs a
// fixed one; it holds for every test of the executable (the writer and auto-project tests too).
inline const bool fixedhome = [] {
    qputenv("HARVELLA_HOME", "/tmp/harvella-project-tests");
    return true;
}();

inline QByteArray readbytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QByteArray goldenproject()
{
    return readbytes(QStringLiteral(HV_TESTS_DIR "/data/project_defaults.hvp"));
}

// Records what the reset and the readers do outside the store. The scanner's clear-queue
// button empties the stored queue, as the scanner window's does.
class FakeServices : public project::ProjectServices,
                     public project::MainWindowServices,
                     public project::ReportServices,
                     public project::PreviewServices,
                     public project::ScannerServices {
public:
    explicit FakeServices(project::SettingsStore& store) : store_(store)
    {
        mainwindow = this;
        report = this;
        preview = this;
        scanner = this;
        runstop = [this] { ++stops; };
    }
    void setmaincaption(const QString& c) override
    {
        caption = c;
        log << QStringLiteral("caption");
    }
    void setstatuspanel0(const QString& t) override { panel0 = t; }
    void focuslinklist() override { log << QStringLiteral("focus"); }
    void setlinklistenabled(bool on) override
    {
        log << (on ? QStringLiteral("enable") : QStringLiteral("disable"));
        if (!on) interim = store_.list(u"TForm1.ListBox1")->items();
    }
    void processevents() override { log << QStringLiteral("events"); }
    void resizetabs() override
    {
        log << QStringLiteral("resize");
        pageatresize = store_.choice(u"TForm1.PageControl1");
    }
    void clearsavedialogname() override { log << QStringLiteral("savename"); }
    void clearrunreport() override { log << QStringLiteral("report"); }
    void scrollpreviewtostart() override { log << QStringLiteral("preview"); }
    void pressscannerpause() override { log << QStringLiteral("pause"); }
    void pressscannerclearqueue() override
    {
        log << QStringLiteral("clearqueue");
        store_.list(u"TForm48.ListBox2")->clear();
        seen.clear();
    }
    void pressscannerclearfound() override { log << QStringLiteral("clearfound"); }
    void setscannerseenlinks(const QStringList& links) override { seen = links; }
    void setscannerstatus(int panel, const QString& text) override { scannerstatus[panel] = text; }

    QStringList log;
    QString caption;
    QString panel0;
    QStringList interim;
    QStringList seen;
    QString scannerstatus[5];
    int stops = 0;
    int pageatresize = -1;
    // Where the store's handlers put the request values.
    RequestSettings* requests = nullptr;
    UserAgentRotation* agents = nullptr;

private:
    project::SettingsStore& store_;
};

// A store with its handlers over request settings of its own, the fake windows and scripted
// messages.
struct ProjectBench {
    ProjectBench()
    {
        services.usermessages = messages.get();
        services.requests = &requests;
        services.agents = &agents;
        project::installstorelisteners(store, project::RequestTargets{&requests, &agents});
    }
    RequestSettings requests;
    UserAgentRotation agents;
    project::SettingsStore store;
    FakeServices services{store};
    std::shared_ptr<platform::FakeMessages> messages = std::make_shared<platform::FakeMessages>();
    TempDir dir;
};

// A project file of the given entries behind the usual header, as UTF-8 with its mark.
inline QString projectfile(const TempDir& dir, const QString& entries,
                           const QString& name = QStringLiteral("p.hvp"))
{
    return dir.write(name,
                     QByteArray("\xEF\xBB\xBF") +
                         (project::projectheader + QStringLiteral("\r\n") + entries).toUtf8());
}

// Gives every stored setting an arbitrary value other than its default, within what its
// control can hold: Cyrillic, "<", lone LF line breaks, long texts. skipkept leaves the eight
// settings that the reset keeps alone.
void scramble(project::SettingsStore& store, quint32 seed, bool skipkept = false);

} // namespace hv::test
