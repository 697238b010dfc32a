// A content run cut short while pictures or files are on their way loses no page: a helper
// program that is the program's Session and main window starts the run of twenty pages with F5
// (or through a scheduler job) on five threads, and while five pages wait for their pictures
// (or "<DOWNLOADFILE>" files) the program is closed through "Файл → выход", or the run is
// stopped with the stop button and the program closed after. Started again, the program's list
// holds every address without a document, in its place, and F5 makes every document once, each
// pointing at its own pictures and files, with nothing else left on disk.

#include "app/main_window.h"
#include "app/session.h"
#include "child_program.h"
#include "cut_short_run_child.h"
#include "project/project_writer.h"
#include "project/settings_list.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace hv;
using hv::test::HeldAnswers;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

constexpr int pages = 20;
constexpr int threads = 5;

enum class Job { close, stop, scheduler };
// What the five pages in flight wait for.
enum class Part { pictures, files };

struct CutCase {
    const char* name;
    Job job;
    Part part;
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

const CutCase cutcases[] = {
    {"ClosedWhilePicturesCome", Job::close, Part::pictures},
    {"StoppedWhilePicturesCome", Job::stop, Part::pictures},
    {"SchedulerJobStoppedWhilePicturesCome", Job::scheduler, Part::pictures},
    {"ClosedWhileFilesCome", Job::close, Part::files},
};

// Each document: its number, a file, the site's logo and the article's own "photo.jpg".
const QString templatetext = QStringLiteral(
    "<p>article [PARAM]</p>\r\n<a href=\"<DOWNLOADFILE>/f[PARAM]/doc.pdf</DOWNLOADFILE>\">pdf</a>"
    "\r\n<img src=\"/logo.png\"><img src=\"/a[PARAM]/photo.jpg\">");

class CutShortRun : public ::testing::TestWithParam<CutCase> {
protected:
    test::TempDir home;
    LoopbackServer server;
    HeldAnswers held;
    QStringList addresses;

    QString savefolder() const
    {
        return home.path() + QLatin1String(test::cutshortrun::savefolder) + u'/';
    }
    // The settings of the run, with the list, saved as a project file.
    void saveproject(const QString& path, const QStringList& list) const
    {
        project::SettingsStore store;
        store.list(u"TForm1.ListBox1")->setitems(list);
        store.settext(u"TForm1.Edit35", QString::number(threads));
        store.settext(u"TForm1.Edit7", savefolder());
        store.setflag(u"TForm1.CheckBox1", true);
        store.setflag(u"TForm24.CheckBox2", true);
        store.setflag(u"TForm1.CheckBox35", true);
        store.settext(u"TForm46.SynEdit1", templatetext);
        store.settext(u"TForm68.Edit3", QStringLiteral(".pdf"));
        platform::FakeMessages messages;
        ASSERT_TRUE(project::saveproj(store, path, messages));
    }
    // The requests the server has had for the paths.
    bool asked(const QStringList& paths) const
    {
        QSet<QString> targets;
        for (const test::ReceivedRequest& r : server.requests())
            targets << QString::fromLatin1(r.target);
        for (const QString& path : paths)
            if (!targets.contains(path)) return false;
        return true;
    }
    // The documents below the save folder by their article number, after checking that each
    // is whole, once, and points at its own photo and file and at the logo; and every file it
    // points at.
    QMap<int, QString> documents(QStringList& pointedat) const
    {
        QMap<int, QString> found;
        static const QRegularExpression number(QStringLiteral("<p>article (\\d+)</p>"));
        static const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
        for (const QString& name : QDir(savefolder()).entryList({QStringLiteral("*.htm")})) {
            const QString text = decode1251(test::readfile(savefolder() + name));
            const QRegularExpressionMatch m = number.match(text);
            EXPECT_TRUE(m.hasMatch()) << text.toStdString();
            const int i = m.captured(1).toInt();
            EXPECT_FALSE(found.contains(i)) << "article " << i << " twice";
            found.insert(i, name);
            QStringList bytes;
            for (const QRegularExpressionMatch& r : reference.globalMatch(text)) {
                pointedat << r.captured(1);
                bytes << QString::fromLatin1(test::readfile(savefolder() + r.captured(1)));
            }
            const QString n = QString::number(i);
            EXPECT_EQ(bytes, (QStringList{QStringLiteral("file ") + n, QStringLiteral("logo"),
                                          QStringLiteral("photo ") + n}))
                << text.toStdString();
        }
        return found;
    }
    // Every file below the save folder is a document or a file a document points at.
    void expectnothingelse(const QMap<int, QString>& docs, QStringList pointedat) const
    {
        for (const QString& name : docs) pointedat << name;
        pointedat.removeDuplicates();
        pointedat.sort();
        EXPECT_EQ(test::filesbelow(savefolder()), pointedat);
    }
};

} // namespace

TEST_P(CutShortRun, EveryAddressWithoutADocumentIsInTheNextStartsList)
{
    const CutCase& c = GetParam();
    // Pages 1 to 5 come whole; from page 6 on, the part waited for holds until the program
    // has gone, so the five workers are all waiting for it when the test acts.
    server.route("/logo.png", Route::text("logo", "image/jpeg"));
    QStringList inflight;
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        server.route("/p" + n + ".html", Route::text("<p>page " + n + "</p>"));
        Route photo = Route::text("photo " + n, "image/jpeg");
        Route file = Route::text("file " + n, "application/pdf");
        Route& slow = c.part == Part::pictures ? photo : file;
        if (i > threads) slow.before = held.hook();
        const QByteArray photopath = "/a" + n + "/photo.jpg", filepath = "/f" + n + "/doc.pdf";
        server.route(photopath, photo);
        server.route(filepath, file);
        if (i > threads && i <= 2 * threads)
            inflight << QString::fromLatin1(c.part == Part::pictures ? photopath : filepath);
        addresses << server.url(QStringLiteral("/p%1.html[PARAM]:%1").arg(i));
    }
    const QString autoproject = home.file(QStringLiteral("new_options.ini"));
    QStringList args{c.job == Job::close ? QStringLiteral("close") : QStringLiteral("stop")};
    if (c.job == Job::scheduler) {
        // The list comes with the job's project; the program starts with an empty one.
        const QString job = home.file(QStringLiteral("job.hvp"));
        ASSERT_NO_FATAL_FAILURE(saveproject(job, addresses));
        ASSERT_NO_FATAL_FAILURE(saveproject(autoproject, {}));
        args = QStringList{QStringLiteral("scheduler"), job};
    } else {
        ASSERT_NO_FATAL_FAILURE(saveproject(autoproject, addresses));
    }

    {
        test::ChildProgram child(QStringLiteral(HV_CUT_SHORT_RUN_CHILD), home.path(), args);
        ASSERT_TRUE(child.waitfor([&] { return asked(inflight); })) << child.told();
        child.act();
        ASSERT_TRUE(child.waitclean() && child.lines().contains("closed")) << child.told();
    }
    held.release();

    // Started again: the pages that were on their way are back in their places.
    auto messages = std::make_shared<platform::FakeMessages>();
    app::Session session(home.path(), messages);
    app::TForm1 form(session);
    form.resize(1200, 900);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    project::SettingsList& list = *session.store().list(u"TForm1.ListBox1");
    EXPECT_EQ(list.items(), addresses.mid(threads));
    QStringList pointedat;
    QMap<int, QString> docs = documents(pointedat);
    EXPECT_EQ(docs.keys(), (QList<int>{1, 2, 3, 4, 5}));
    expectnothingelse(docs, pointedat);

    // F5 makes the other fifteen.
    int ended = 0;
    QObject::connect(&session, &app::Session::runfinished, [&ended] { ++ended; });
    QTest::keyClick(&form, Qt::Key_F5);
    ASSERT_TRUE(test::waituntil([&] { return ended > 0; }, hv::test::kExpectMs));
    EXPECT_EQ(list.count(), 0);
    pointedat.clear();
    docs = documents(pointedat);
    QList<int> all;
    for (int i = 1; i <= pages; ++i) all << i;
    EXPECT_EQ(docs.keys(), all);
    expectnothingelse(docs, pointedat);
    form.close();
}

INSTANTIATE_TEST_SUITE_P(AfterARestart, CutShortRun, ::testing::ValuesIn(cutcases),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });
