// The one-file exports of a project whose texts run to megabytes: every file the same bytes as
// the writers gave when each held the whole file in memory before writing it, now that they
// write as they go. The kept form is each file's SHA-256, taken then; a mismatch prints the new
// ones.

#include "export/line_tagged_writers.h"
#include "export/template_export.h"
#include "export/wordpress_writers.h"
#include "export_test_support.h"
#include "support/fake_disk.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <QCryptographicHash>
#include <QDir>

#include <functional>

using namespace hv;
using namespace hv::exporting;
using hv::test::u;

namespace {

// 150 documents of 12 to 36 thousand characters in nested groups: Russian prose with markup,
// category paths, comments and custom fields for the WordPress writer, characters outside the
// basic plane, a "]]>" to split, breaks of every kind.
test::FakeDocuments manymegabytes()
{
    test::FakeDocuments f;
    const int news = f.group(u(u"Новости"));
    const int sub = f.group(u(u"Подраздел"), news);
    const int other = f.group(QStringLiteral("Other"));
    const int groups[] = {news, sub, other};
    for (int d = 0; d < 150; ++d) {
        QString text = u(u"<h2>Заголовок %1</h2>\r\n").arg(d);
        const int words = 1500 + (d * 397) % 3000;
        for (int w = 0; w < words; ++w) {
            text += (w % 23 == 0)   ? QStringLiteral("\n")
                    : (w % 41 == 0) ? QStringLiteral("\r")
                                    : QStringLiteral(" ");
            text += (w + d) % 7 == 0    ? u(u"<b>слово</b>")
                    : (w + d) % 11 == 0 ? u(u"смайлик😀")
                    : (w + d) % 13 == 0 ? QStringLiteral("a]]>b")
                                        : u(u"текст%1").arg(w % 10);
        }
        if (d % 5 == 0) text += u(u"\r\n[CATS]Раздел///Тема %1[/CATS]\r\n").arg(d % 3);
        if (d % 7 == 0) text += QStringLiteral("[COMMENT][NAME]Ivan[/NAME]Fine[/COMMENT]\r\n");
        if (d % 9 == 0) text += QStringLiteral("[POSTMETA]key///value %1[/POSTMETA]\r\n").arg(d);
        documents::DocumentAttributes a;
        if (d % 2) a.title = u(u"Документ %1").arg(d);
        if (d % 3) a.tags = u(u"метка%1, общая").arg(d % 4);
        if (d % 4 == 0) a.description = u(u"Описание %1").arg(d);
        f.document(QStringLiteral("/docs/doc_%1.htm").arg(d), groups[d % 3], text, a);
    }
    return f;
}

QByteArray sha256(const QString& path)
{
    return QCryptographicHash::hash(test::filebytes(path), QCryptographicHash::Sha256).toHex();
}

// Every file of the folder with its hash, by name.
QStringList hashes(const QString& folder)
{
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        out << name + u' ' + QString::fromLatin1(sha256(folder + u'/' + name));
    return out;
}

} // namespace

TEST(LargeExports, OneFileOfManyMegabytesHasTheBytesItHadWhenHeldWhole)
{
    const test::FakeDocuments f = manymegabytes();
    test::TempDir dir;
    const auto folder = [&](const char* name) { return dir.file(QString::fromLatin1(name)); };

    WordPressOptions one;
    one.partkb = 1000000;
    one.output = folder("wxr11") + QStringLiteral("/import.xml");
    ASSERT_FALSE(writewxr11(f.docs, one).failed);
    one.output = folder("wxr10") + QStringLiteral("/import.xml");
    ASSERT_FALSE(writewxr10(f.docs, one).failed);
    // A part of about 2.4 million characters and the final file.
    WordPressOptions parts = one;
    parts.partkb = 4000;
    parts.output = folder("wxr11parts") + QStringLiteral("/import.xml");
    ASSERT_FALSE(writewxr11(f.docs, parts).failed);

    ZebrumOptions zebrum;
    zebrum.output = folder("zebrum") + QStringLiteral("/import.txt");
    ASSERT_FALSE(writezebrumlite(f.docs, zebrum).failed);

    TemplateOptions plain;
    plain.head = QStringLiteral("HEAD <HV_TITLE!>\r\n");
    plain.body = QStringLiteral("<HV_NUMBER!>|<HV_TITLE!>|<HV_CATNAME!>\n<HV_CONTENT!>\r#\r");
    plain.tail = QStringLiteral("TAIL");
    plain.output = folder("templateplain") + QStringLiteral("/import.txt");
    ASSERT_FALSE(writetemplateexport(f.docs, plain).failed);
    TemplateOptions xml = plain;
    xml.head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<items>\r\n");
    xml.body =
        QStringLiteral("<item n=\"<HV_NUMBER!>\"><t><HV_TITLE!></t><c><HV_CONTENT!></c></item>");
    xml.tail = QStringLiteral("</items>\r\n");
    xml.onelinecontent = true;
    xml.output = folder("templatexml") + QStringLiteral("/import.xml");
    ASSERT_FALSE(writetemplateexport(f.docs, xml).failed);

    const struct {
        const char* folder;
        QStringList kept;
    } cases[] = {
        {"wxr11", {"import.xml 1cca1dabfe050a319fadb79e8d4e903780808ba33b3b2ecfdcf109675e4ffa4f"}},
        {"wxr10", {"import.xml 4280be7af3857450169928645463fe37f80eaf20f91b9a45733eb9ce944ce4a4"}},
        {"wxr11parts",
         {"import_part_0.xml 5559a35b0a7d8d34a2eda31e4bf53b1accf86095532ce4506c85c382a9e06158",
          "import_part_1.xml 574a0d03a69d4ee89c5c163efd3f43685a4abf27366e220b7af0a26e16dd7e5f"}},
        {"zebrum", {"import.txt e5c6cf2f6f05f93470da53b39a94a982340cda40cb31b56245d9cac06d44d42d"}},
        {"templateplain",
         {"import.txt 960efd4f4dd50d1d1a25ba7da4b8e752a04914a47263580f4a3573fb37c775d6"}},
        {"templatexml",
         {"import.xml 7e0b5f66d1dba66f0df6538b0496ab2d527553410a451831f127d7ecc7f58349"}},
    };
    for (const auto& c : cases) EXPECT_EQ(hashes(folder(c.folder)), c.kept) << c.folder;

    // A disk without unnamed files (FAT): what waits of the items goes to a hidden file of the
    // program's own, removed from the folder as soon as it is made. The same bytes, and nothing
    // else left beside them.
    ASSERT_TRUE(QDir().mkpath(folder("fat")));
    {
        test::FakeDisk fat(folder("fat"), test::fatdisk());
        one.output = folder("fat") + QStringLiteral("/import.xml");
        ASSERT_FALSE(writewxr11(f.docs, one).failed);
    }
    EXPECT_EQ(hashes(folder("fat")), cases[0].kept);
    EXPECT_EQ(test::filesbelow(folder("fat")), QStringList{QStringLiteral("import.xml")});
}

// A disk that fills while the file is written (a file may grow to 1 MB only, which stops root
// too): each one-file export fails, the file that stood at the path stays as it was, and
// nothing is left beside it.
TEST(LargeExports, ADiskFullPartWayLeavesTheOldFileAndNothingElse)
{
    const test::FakeDocuments f = manymegabytes();
    test::TempDir dir;
    const QString output = dir.write(QStringLiteral("out/import.xml"), "old");
    WordPressOptions wxr;
    wxr.partkb = 1000000;
    wxr.output = output;
    ZebrumOptions zebrum;
    zebrum.output = output;
    TemplateOptions templ;
    templ.body = QStringLiteral("<HV_TITLE!>\r\n<HV_CONTENT!>");
    templ.output = output;
    const struct {
        const char* what;
        std::function<ExportOutcome()> run;
    } exports[] = {
        {"wxr11", [&] { return writewxr11(f.docs, wxr); }},
        {"wxr10", [&] { return writewxr10(f.docs, wxr); }},
        {"zebrum", [&] { return writezebrumlite(f.docs, zebrum); }},
        {"template", [&] { return writetemplateexport(f.docs, templ); }},
    };
    for (const auto& e : exports) {
        ExportOutcome outcome;
        {
            test::FileSizeLimit full(1024 * 1024);
            outcome = e.run();
        }
        EXPECT_TRUE(outcome.failed) << e.what;
        EXPECT_EQ(outcome.writtenfile, QString()) << e.what;
        EXPECT_EQ(test::filebytes(output), QByteArray("old")) << e.what;
        EXPECT_EQ(test::filesbelow(dir.file(QStringLiteral("out"))),
                  QStringList{QStringLiteral("import.xml")})
            << e.what;
    }
}
