/*
 * Runs the download macro against a loopback HTTP server and compares three things: the text it
 * leaves behind, the files that land in a temporary folder, and the requests the server saw. The
 * fixture puts the save folder inside the temporary directory and the page address on the server,
 * so that relative addresses resolve there too. A test sets its routes, expands a text and then
 * reads the folder back. Where files of an earlier case would change the next result, each case
 * gets a numbered subfolder or the folder is emptied in between. The last two tests reach the
 * macro through the template hooks and try the plain download to a given path.
 */
#include "net/macros/download_file_macro.h"
#include "net/macros/network_macros.h"
#include "network_macro_support.h"
#include "support/fake_disk.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDir>

#include <future>

#include <sys/wait.h>
#include <unistd.h>

using namespace hv;
using hv::test::LoopbackServer;
using hv::test::Route;

namespace {

// Russian for "file download is switched off in preview". The preview test compares whole texts,
// so this has to match the macro's own wording letter for letter.
const QString note = QStringLiteral("(загрузка файлов при предпросмотре отключена)");

QString macro(const QString& address)
{
    return QStringLiteral("<DOWNLOADFILE>") + address + QStringLiteral("</DOWNLOADFILE>");
}

// With an empty disposition the header is left out altogether, so the ending has to come from the
// type or the address.
Route file(const QByteArray& body, const QByteArray& type,
           const QByteArray& disposition = QByteArray())
{
    Route r = Route::text(body, type);
    if (!disposition.isEmpty()) r.headers.append({"Content-Disposition", disposition});
    return r;
}

// Every entry below the folder, hidden ones included, as "sub/name" paths.
QStringList entries(const QString& folder)
{
    QStringList all;
    const QDir dir(folder);
    // Hidden entries count because a download on its way has a name that begins with a dot, such
    // as .download-123-1; without the flag a leftover would go unseen by the exact listings below.
    // The order by name gives those comparisons a fixed sequence.
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = folder + u'/' + name;
        // A folder shows up through its contents alone: an empty one adds nothing, so a "files"
        // folder made for a download that then failed does not count as a leftover.
        if (QFileInfo(path).isDir())
            for (const QString& inner : entries(path)) all.append(name + u'/' + inner);
        else
            all.append(name);
    }
    return all;
}

class DownloadFile : public hv::test::NetworkMacroTest {
protected:
    // The subfolder is joined without a separator, so this relies on the temporary path ending in
    // a slash; the callers' sub ends in one as well, as in "0/".
    DownloadFileOptions options(const QString& sub = QString()) const
    {
        DownloadFileOptions o;
        o.save_folder = dir.path() + sub;
        // Base for relative addresses and also the Referer: "../files/Archive.ZIP" seen from
        // /articles/page.html becomes /files/Archive.ZIP.
        o.page_address = server.url("/articles/page.html");
        return o;
    }
    QString download(const QString& text, const DownloadFileOptions& o)
    {
        return expanddownloadfilemacro(text, o, run(), services);
    }

    hv::test::TempDir dir;
};

} // namespace

TEST_F(DownloadFile, TheExtensionComesFromTheTypeTheServersNameOrTheAddress)
{
    // Long enough to force the cut: the expected ending, dot included, is 100 characters, of which
    // ".evil" takes 5 and leaves 95 of these 300.
    QByteArray longname(300, 'n');
    server.route("/doc", file("%PDF-1.4", "application/pdf"));
    server.route("/pic", file("GIF89a", "image/jpg"));
    // The type application/octet-stream gives no ending, so the server's name supplies it:
    // "report.DOCX" gives DOCX with its case kept, unlike an ending taken from the address.
    server.route("/cd",
                 file("PK", "application/octet-stream", "attachment; filename=\"report.DOCX\""));
    // A name without a dot is used whole as the ending, which gives file.README.
    server.route("/readme",
                 file("read me", "application/octet-stream", "attachment; filename=\"README\""));
    server.route("/hostile", file("x", "application/octet-stream",
                                  "attachment; filename=\"..\\evil/" + longname + "\x01\""));
    // Neither the type nor a name helps here, and .php is not taken over from the address, so the
    // file stays plain "file".
    server.route("/get.php", file("data", "application/octet-stream"));
    server.route("/files/Archive.ZIP", file("PK", "application/octet-stream"));
    server.route("/typed", file("plain", "text/plain; charset=utf-8"));
    struct Case {
        QString address;
        QString name;
        QByteArray body;
    } cases[] = {
        {server.url("/doc"), "file.pdf", "%PDF-1.4"},
        {server.url("/pic"), "file.jpg", "GIF89a"},
        {server.url("/cd"), "file.DOCX", "PK"},
        {server.url("/readme"), "file.README", "read me"},
        // The server's name can neither leave the folder nor make the name overlong.
        {server.url("/hostile"), "file.evil" + QString(95, u'n'), "x"},
        {server.url("/get.php?id=5"), "file", "data"},
        // Relative to the page, the extension lower-cased.
        {"../files/Archive.ZIP", "file.zip", "PK"},
        // The type's parameters do not count.
        {server.url("/typed"), "file.txt", "plain"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Separate folders, 0/ to 7/, let the listing below demand exactly one file, with no
        // remainder of the download beside it.
        const QString sub = QString::number(i++) + u'/';
        EXPECT_EQ(download(macro(c.address), options(sub)), QStringLiteral("files/") + c.name)
            << c.address.toStdString();
        EXPECT_EQ(dir.read(sub + QStringLiteral("files/") + c.name), c.body)
            << c.address.toStdString();
        EXPECT_EQ(entries(dir.path() + sub), QStringList{QStringLiteral("files/") + c.name});
    }
    const auto got = server.requests();
    // The index holds because every case makes one request: the relative address is the seventh
    // case and so stands at position 6.
    EXPECT_EQ(got[6].target, QByteArray("/files/Archive.ZIP"));
    EXPECT_EQ(got[6].header("Referer"), server.url("/articles/page.html").toUtf8());
}

TEST_F(DownloadFile, TheAddressIsFetchedWithItsEscapesAsWritten)
{
    // Each file lies at the address as the page writes it; where the address with its escapes
    // decoded leads somewhere else, another file lies there.
    const struct {
        QString written;
        QByteArray target; // the request's target
        // A fetch of the wrong address would succeed as well, with the body "%PDF wrong", so the
        // mistake shows in the comparison and not as a missing file. For the last case this is the
        // address escaped twice, where "%D0" has become "%25D0".
        QByteArray other;  // empty: none
    } cases[] = {
        // "Отчет.pdf" in UTF-8 escapes, and as a Windows-1251 site writes it.
        {QStringLiteral("/f/%D0%9E%D1%82%D1%87%D0%B5%D1%82.pdf"),
         "/f/%D0%9E%D1%82%D1%87%D0%B5%D1%82.pdf",
         {}},
        {QStringLiteral("/f/%CE%F2%F7%E5%F2.pdf"), "/f/%CE%F2%F7%E5%F2.pdf", {}},
        // Escaped "/", "#" and "%" belong to the name.
        {QStringLiteral("/f/a%2Fb.pdf"), "/f/a%2Fb.pdf", "/f/a/b.pdf"},
        {QStringLiteral("/f/c%23d.pdf"), "/f/c%23d.pdf", "/f/c"},
        {QStringLiteral("/f/100%25.pdf"), "/f/100%25.pdf", "/f/100%.pdf"},
        // A query value that holds an escaped "&".
        {QStringLiteral("/f/get?name=a%26b"), "/f/get?name=a%26b", {}},
        // Letters and blanks written as such are escaped once, on the way.
        {QStringLiteral("/f/Смета 2.pdf"), "/f/%D0%A1%D0%BC%D0%B5%D1%82%D0%B0%202.pdf",
         "/f/%25D0%25A1%25D0%25BC%25D0%25B5%25D1%2582%25D0%25B0%25202.pdf"},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QByteArray right = "%PDF right " + QByteArray::number(i);
        // Routes go by the path without its query, so "/f/get?name=a%26b" is registered as
        // "/f/get". The request's target is still compared whole further down.
        server.route(
            c.target.left(c.target.indexOf('?') < 0 ? c.target.size() : c.target.indexOf('?')),
            file(right, "application/pdf"));
        if (!c.other.isEmpty()) server.route(c.other, file("%PDF wrong", "application/pdf"));
        const QString sub = QString::number(i++) + u'/';
        EXPECT_EQ(download(macro(server.url(c.written)), options(sub)),
                  QStringLiteral("files/file.pdf"))
            << c.written.toStdString();
        EXPECT_EQ(dir.read(sub + QStringLiteral("files/file.pdf")), right)
            << c.written.toStdString();
        EXPECT_EQ(server.lastrequest().target, c.target) << c.written.toStdString();
    }
}

TEST_F(DownloadFile, NamesAreNumberedAndEveryOccurrenceOfTheAddressGetsThePath)
{
    server.route("/a.pdf", file("A", "application/pdf"));
    server.route("/b.pdf", file("B", "application/pdf"));
    const QString a = server.url("/a.pdf");
    const QString b = server.url("/b.pdf");
    // The address of the first file also stands in a plain href outside the macro; that place has
    // to receive the saved path too.
    const QString text =
        QStringLiteral("<a href=\"") + a + QStringLiteral("\">A</a> ") + macro(a) + u' ' + macro(b);
    EXPECT_EQ(download(text, options()),
              QStringLiteral("<a href=\"files/file.pdf\">A</a> files/file.pdf files/file_2.pdf"));
    // The next document starts counting again: the gap is filled first.
    EXPECT_EQ(download(macro(b) + u' ' + macro(a), options()),
              QStringLiteral("files/file_1.pdf files/file_3.pdf"));
    // How the second call numbers: file.pdf is taken, so B goes to file_1; file_2 is taken since
    // the first call, so A goes on to file_3. A is fetched and saved again although the first call
    // already had it, since nothing is remembered from one call to the next.
    EXPECT_EQ(dir.read(QStringLiteral("files/file_2.pdf")), QByteArray("B"));
    EXPECT_EQ(dir.read(QStringLiteral("files/file_1.pdf")), QByteArray("B"));
    EXPECT_EQ(dir.read(QStringLiteral("files/file_3.pdf")), QByteArray("A"));
    // Other users must be able to read the finished file, which would fail if it kept the
    // owner-only mode that temporary files commonly have.
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("files/file_3.pdf"))).permissions() &
                QFile::ReadOther);

    DownloadFileOptions o = options(QStringLiteral("m/"));
    // The prefix changes the reference alone: the text says /media/file.pdf while the file still
    // lies in m/files/.
    o.path_prefix = QStringLiteral("/media/");
    EXPECT_EQ(download(macro(a), o), QStringLiteral("/media/file.pdf"));
    EXPECT_TRUE(dir.exists(QStringLiteral("m/files/file.pdf")));
}

TEST_F(DownloadFile, ThePrefixCanNameFoldersThatStayInsideTheSaveFolder)
{
    server.route("/a.pdf", file("A", "application/pdf"));
    RunOptions settings;
    // The slash in this setting is dropped, so "fi/les" works as "files". Subfolders can come from
    // the template's name only.
    settings.opt_files_folder = QStringLiteral("fi/les");
    struct Case {
        // The escapes double twice over: the second case holds four real backslashes, and the
        // whole run turns into one slash. Steps up such as "..\..\" are dropped, after which the
        // name falls back into the default folder.
        QString filename; // from the template; empty: the settings' prefix
        // When set, it wins over the type's pdf, and "{ext}" loses its meaning and stays in the
        // name as plain text. When empty, "{ext}" parts the name from its ending.
        QString extension;
        QString reference;
    } cases[] = {
        {QString(), QString(), "files/file.pdf"},
        {QStringLiteral("a\\\\\\\\b"), QString(), "a/b.pdf"},
        {QStringLiteral("docs/pdf/книга{ext}djvu"), QString(), "docs/pdf/книга.djvu"},
        {QStringLiteral("name{ext}djvu"), QStringLiteral("bin"), "files/name{ext}djvu.bin"},
        {QStringLiteral("..\\..\\up"), QString(), "files/up.pdf"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The settings object is shared by the rounds, so this is assigned even when empty;
        // otherwise "bin" of the fourth case would carry over into the fifth.
        settings.opt_files_extension = c.extension;
        const QString sub = QString::number(i++) + u'/';
        const DownloadFileOptions o =
            downloadfileoptions(settings, dir.path() + sub, c.filename, server.url("/p.html"));
        EXPECT_EQ(download(macro(server.url("/a.pdf")), o), c.reference)
            << c.filename.toStdString();
        // No path prefix is set here, so the reference is also the path below the save folder and
        // one string serves both checks.
        EXPECT_EQ(entries(dir.path() + sub), QStringList{c.reference}) << c.filename.toStdString();
    }
}

TEST_F(DownloadFile, APreviewWithoutDownloadsChoosesTheNameAndFetchesNothing)
{
    DownloadFileOptions o = options();
    o.preview = true;
    const QString a = server.url("/report.PDF");
    // No answer exists to take a type from, so the ending comes from the address, lower-cased. The
    // second use holds nothing but blanks and line breaks and gives the note without a name.
    EXPECT_EQ(download(macro(a) + u'|' + macro(QStringLiteral(" \r\n")), o),
              QStringLiteral("files/file.pdf") + note + u'|' + note);
    EXPECT_TRUE(server.requests().isEmpty());
    // A folder that was never made lists as empty too, so this holds whether or not the macro
    // created it.
    EXPECT_TRUE(entries(dir.path() + QStringLiteral("files")).isEmpty());

    o.download_in_preview = true;
    server.route("/report.PDF", file("R", "application/pdf"));
    EXPECT_EQ(download(macro(a), o), QStringLiteral("files/file.pdf"));
    EXPECT_EQ(dir.read(QStringLiteral("files/file.pdf")), QByteArray("R"));
}

TEST_F(DownloadFile, OneFilePerDocumentFetchesOnlyTheFirst)
{
    server.route("/a", file("A", "image/png"));
    server.route("/b", file("B", "image/png"));
    DownloadFileOptions o = options();
    // The second address and its repetition both take over the path of the first file, without a
    // request and without a number in the name.
    o.one_file_per_document = true;
    o.post = true;
    EXPECT_EQ(download(macro(server.url("/a")) + u' ' + macro(server.url("/b")) + u' ' +
                           macro(server.url("/b")),
                       o),
              QStringLiteral("files/file.png files/file.png files/file.png"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.lastrequest().method, QByteArray("POST"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("files/file.png")});
}

TEST_F(DownloadFile, AFailedDownloadLeavesNoFileAndAnEmptyReference)
{
    const QString dead = deadaddress(QStringLiteral("/x.pdf"));
    Route error = file("<html>error page</html>", "application/pdf");
    // The body is not empty and its type would give a name, so the status alone has to stop it
    // from being saved.
    error.status = 500;
    server.route("/error.pdf", error);
    // An answer without a body counts as a failure, just like an error status.
    server.route("/empty.pdf", file("", "application/pdf"));
    Route dropped = file(QByteArray(4096, 'x'), "application/pdf");
    dropped.drop = true;
    server.route("/dropped.pdf", dropped);
    const QString addresses[] = {server.url("/missing.pdf"), server.url("/error.pdf"),
                                 server.url("/empty.pdf"), server.url("/dropped.pdf"), dead};
    for (const QString& a : addresses) {
        // The address of the file that did not come is told to the caller.
        DownloadFileOutcome outcome;
        // The address stands in the href as well, and a failure empties that place along with the
        // macro itself.
        EXPECT_EQ(expanddownloadfilemacro(QStringLiteral("<a href=\"") + a + QStringLiteral("\">") +
                                              macro(a) + QStringLiteral("</a>"),
                                          options(), run(), services, &outcome),
                  QStringLiteral("<a href=\"\"></a>"))
            << a.toStdString();
        EXPECT_EQ(outcome.missing, QStringList{a});
        EXPECT_TRUE(outcome.saved.isEmpty());
        EXPECT_FALSE(outcome.stopped);
        EXPECT_TRUE(entries(dir.path()).isEmpty()) << a.toStdString();
    }
    // A file that comes is not missing; a relative one is told by its whole address.
    server.route("/a.pdf", file("A", "application/pdf"));
    DownloadFileOutcome outcome;
    // The failed second use turns into nothing, hence the blank at the end of the expected text.
    // Its address is resolved against /articles/page.html before it is reported.
    EXPECT_EQ(expanddownloadfilemacro(macro(QStringLiteral("/a.pdf")) + u' ' +
                                          macro(QStringLiteral("gone.pdf")),
                                      options(), run(), services, &outcome),
              QStringLiteral("files/file.pdf "));
    EXPECT_EQ(outcome.missing, QStringList{server.url("/articles/gone.pdf")});
    EXPECT_EQ(outcome.saved, QStringList{dir.file(QStringLiteral("files/file.pdf"))});
}

// A stop that comes while a file is on its way cuts it short: the caller learns that the
// document is not whole and which files were saved before, nothing of the file cut short is
// left, and the uses after it are not fetched.
TEST_F(DownloadFile, AStopDuringADownloadIsToldWithTheFilesSavedBefore)
{
    RunContext& r = run();
    server.route("/a.pdf", file("A", "application/pdf"));
    // The answer never ends; the stop comes while the client waits for it.
    Route stopping = file(QByteArray(4096, 'b'), "application/pdf");
    stopping.headonly = true;
    stopping.dripafter = 100;
    // Set from the server while it handles the second request, the flag falls between the files
    // for certain: a.pdf is already saved and c.pdf not yet begun.
    stopping.before = [&r] { r.run_stop_flag = true; };
    server.route("/b.pdf", stopping);
    server.route("/c.pdf", file("C", "application/pdf"));
    const QString text = macro(server.url("/a.pdf")) + u' ' + macro(server.url("/b.pdf")) + u' ' +
                         macro(server.url("/c.pdf"));
    DownloadFileOutcome outcome;
    expanddownloadfilemacro(text, options(), r, services, &outcome);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.saved, QStringList{dir.file(QStringLiteral("files/file.pdf"))});
    // A file cut short by the stop is not listed as missing; that list is for downloads that
    // failed by themselves.
    EXPECT_TRUE(outcome.missing.isEmpty());
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("files/file.pdf")});
    QStringList asked;
    for (const auto& request : server.settledrequests())
        asked << QString::fromLatin1(request.target);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")}));
}

// On a FAT disk (no file modes, hard links or unnamed files) the files are saved and numbered as
// anywhere; a file already there stays as it was.
TEST_F(DownloadFile, FilesAreSavedOnADiskWithoutModesOrLinks)
{
    server.route("/a.pdf", file("A", "application/pdf"));
    server.route("/b.pdf", file("B", "application/pdf"));
    // The plain name is occupied from the start, so the two downloads have to move on to file_1
    // and file_2.
    dir.write(QStringLiteral("files/file.pdf"), "earlier");
    hv::test::FakeDisk fat(dir.path(), hv::test::fatdisk());
    DownloadFileOutcome outcome;
    EXPECT_EQ(
        expanddownloadfilemacro(macro(server.url("/a.pdf")) + u' ' + macro(server.url("/b.pdf")),
                                options(), run(), services, &outcome),
        QStringLiteral("files/file_1.pdf files/file_2.pdf"));
    EXPECT_TRUE(outcome.missing.isEmpty());
    EXPECT_EQ(outcome.saved, (QStringList{dir.file(QStringLiteral("files/file_1.pdf")),
                                          dir.file(QStringLiteral("files/file_2.pdf"))}));
    EXPECT_EQ(dir.read(QStringLiteral("files/file.pdf")), QByteArray("earlier"));
    EXPECT_EQ(dir.read(QStringLiteral("files/file_1.pdf")), QByteArray("A"));
    EXPECT_EQ(dir.read(QStringLiteral("files/file_2.pdf")), QByteArray("B"));
    EXPECT_EQ(entries(dir.path()),
              (QStringList{QStringLiteral("files/file.pdf"), QStringLiteral("files/file_1.pdf"),
                           QStringLiteral("files/file_2.pdf")}));
}

// A download a killed process left on its way is removed by the run's first download into that
// folder; one of a living process and any other name stay.
TEST_F(DownloadFile, ADownloadAKilledProcessLeftGoesWithTheNextRunThere)
{
    server.route("/a.pdf", file("A", "application/pdf"));
    // A child that ends at once supplies a process id that was real and now belongs to no process.
    // The waitpid is needed for that: until it is collected, an ended child still holds its id and
    // would look alive.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Leaves without the exit handlers and buffered output inherited from the test program, which
    // would otherwise run a second time.
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // The process id inside the name is what tells a leftover from a download still going on; the
    // two names differ in nothing else.
    const QString killed = QStringLiteral("files/.download-%1-1").arg(child);
    const QString living = QStringLiteral("files/.download-%1-1").arg(::getpid());
    dir.write(killed, "half");
    dir.write(living, "on its way");
    // Begins like a download on its way but carries no process id, so the clean-up has to leave it
    // alone.
    dir.write(QStringLiteral("files/.download-notes"), "other");
    EXPECT_EQ(download(macro(server.url("/a.pdf")), options()), QStringLiteral("files/file.pdf"));
    EXPECT_EQ(entries(dir.path()), (QStringList{living, QStringLiteral("files/.download-notes"),
                                                QStringLiteral("files/file.pdf")}));
}

// After each use the scan goes on one position further than where the use began: a use
// that gave nothing passes over the character after it, so a use right behind it stays.
TEST_F(DownloadFile, TheScanGoesOnOnePositionFurtherAlsoAfterAFailedUse)
{
    server.route("/a.pdf", file("A", "application/pdf"));
    const QString failed = macro(server.url("/missing.pdf"));
    const QString good = macro(server.url("/a.pdf"));
    // In the first case the failed use vanishes and the good one moves up to position 0; the scan
    // goes on at 1, behind its "<", and no longer sees a start tag. In the second the blank is
    // what gets passed over. In the third the scan goes on inside the inserted path and still
    // reaches the failed use.
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {failed + good, good},
        {failed + u' ' + good, QStringLiteral(" files/file.pdf")},
        {good + failed, QStringLiteral("files/file.pdf")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(download(c.text, options()), c.expected) << c.text.toStdString();
        // Without emptying the folder the third case would find file.pdf of the second and get
        // file_1.pdf.
        for (const QString& name : entries(dir.path())) QFile::remove(dir.file(name));
    }
}

TEST_F(DownloadFile, TheFileGetsItsNameOnlyUnderTheRunLock)
{
    server.route("/a.pdf", file("A", "application/pdf"));
    RunContext& r = run();
    std::unique_lock<std::mutex> lock(r.thread_lock);
    // The async policy matters: a deferred call would not start before get(), and the wait for its
    // request below would run out.
    auto worker = std::async(std::launch::async, [&] {
        return expanddownloadfilemacro(macro(server.url("/a.pdf")), options(), r, services);
    });
    // The download itself does not wait for the lock.
    ASSERT_TRUE(hv::test::waituntil([&] { return !server.requests().isEmpty(); }));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(dir.exists(QStringLiteral("files/file.pdf")));
    // Has to come before get(): the worker needs this lock to name its file, so waiting for it
    // with the lock held would never end.
    lock.unlock();
    EXPECT_EQ(worker.get(), QStringLiteral("files/file.pdf"));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("files/file.pdf")});
}

TEST_F(DownloadFile, TheTemplateStageTakesTheRunsFileSettings)
{
    server.route("/a", file("A", "application/zip"));
    RunOptions o;
    o.opt_files_folder = QStringLiteral("архив");
    o.opt_files_prefix = QStringLiteral("doc");
    RunContext& r = runwith(o);
    TemplateHooks hooks;
    NetworkMacroSetup setup;
    // The empty second member leaves the naming to the run's settings: folder архив and prefix
    // doc, with zip added from the answer's type.
    setup.download_target = [&](const TemplateDocument&) {
        return DownloadFileTarget{dir.path() + QStringLiteral("out"), QString()};
    };
    // The hooks have to be filled before the expansion below, which gets to the macro through
    // them.
    installnetworkmacros(hooks, r, services, setup);
    TemplateDocument doc;
    doc.text = macro(QStringLiteral("/a"));
    doc.page_url = server.url("/page");
    TemplateExpansion(r, hooks).expand(doc);
    EXPECT_EQ(doc.text, QStringLiteral("архив/doc.zip"));
    EXPECT_EQ(dir.read(QStringLiteral("out/архив/doc.zip")), QByteArray("A"));
}

TEST_F(DownloadFile, DownloadUrlToFileReplacesTheFileOnlyWhenTheDownloadSucceeds)
{
    server.route("/p.png", file("PNG", "image/png"));
    // An empty file already holds the name, so a successful download has to replace it and not
    // merely create it.
    const QString path = dir.write(QStringLiteral("pics/image_1.png"), QByteArray());
    EXPECT_TRUE(downloadurltofile(server.url("/p.png"), path));
    EXPECT_EQ(dir.read(QStringLiteral("pics/image_1.png")), QByteArray("PNG"));

    const QString reserved = dir.write(QStringLiteral("pics/image_2.png"), QByteArray());
    EXPECT_FALSE(downloadurltofile(server.url("/missing.png"), reserved));
    // After the failure the reserved file is still there and still empty, and no temporary file
    // lies beside the two.
    EXPECT_EQ(entries(dir.path() + QStringLiteral("pics")),
              (QStringList{QStringLiteral("image_1.png"), QStringLiteral("image_2.png")}));
    EXPECT_TRUE(dir.read(QStringLiteral("pics/image_2.png")).isEmpty());
}
