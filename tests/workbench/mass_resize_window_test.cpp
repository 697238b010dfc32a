// The mass resize window opened from the project picture window offscreen: a run off the GUI
// thread with its changed entries, the stop, a close during a run, the field rules.

#include "support/test_support.h"
#include "support/wait_until.h"
#include "test_picture.h"
#include "ui_mass_resize_window.h"
#include "widgets/thumbnail_list.h"
#include "workbench/mass_resize_window.h"
#include "workbench/picture_window.h"
#include "workbench_fixture.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

using namespace hv;
using hv::test::waituntil;
using hv::test::WorkbenchFixture;

using hv::test::u;

class MassResizeWindow : public WorkbenchFixture {
protected:
    workbench::TForm25& form() { return window->picturewindow().massresizewindow(); }
    Ui::TForm25& mui() { return *form().ui; }
    void open()
    {
        window->picturewindow().Button1Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }
    QString picture(const QString& name, int w, int h, const char* format = nullptr)
    {
        QImage image(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
        const QString path = docs.file(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
};

TEST_F(MassResizeWindow, ARunRewritesThePicturesAndCloseBringsTheNamesBack)
{
    const QString wide = picture(QStringLiteral("wide.jpg"), 1000, 500);
    const QString gif = docs.file(QStringLiteral("anim.gif"));
    ASSERT_TRUE(QFile::copy(picture(QStringLiteral("g.png"), 200, 100), gif));
    const QString bmp = picture(QStringLiteral("b.bmp"), 800, 100, "BMP");
    project.setpicturelist({wide, gif, bmp});
    window->picturewindow().openwindow();
    widgets::ThumbnailList& list = window->picturewindow().list();
    ASSERT_TRUE(waituntil([&] { return list.store().record(0).width == 1000; }));
    open();
    EXPECT_EQ(form().windowTitle(), u(u" Массовый ресайз изображений"));
    EXPECT_EQ(form().entries(), project.picturelist());
    QTest::mouseClick(mui().RadioButton1, Qt::LeftButton);
    QTest::mouseClick(mui().CheckBox1, Qt::LeftButton);
    QSignalSpy ended(&form(), &workbench::TForm25::runended);
    QTest::mouseClick(mui().Button1, Qt::LeftButton);
    EXPECT_FALSE(mui().Button1->isEnabled());
    EXPECT_TRUE(mui().Button3->isEnabled());
    ASSERT_TRUE(waituntil([&] { return !form().running(); }));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_FALSE(ended[0][0].toBool());
    EXPECT_EQ(QImageReader(wide).size(), QSize(350, 175));
    const QString png = docs.file(QStringLiteral("anim.png"));
    EXPECT_EQ(form().entries(), QStringList({wide, png, bmp}));
    EXPECT_FALSE(QFile::exists(gif));
    EXPECT_EQ(QImageReader(bmp).size(), QSize(800, 100));
    EXPECT_EQ(mui().ProgressBar1->value(), 0);
    EXPECT_TRUE(mui().Button1->isEnabled());
    EXPECT_FALSE(mui().Button3->isEnabled());
    // A run that ended by itself drops the project list's records, which are read again from
    // the new file; the names wait for the close.
    EXPECT_TRUE(waituntil([&] { return list.store().record(0).width == 350; }));
    EXPECT_EQ(project.picturelist(), QStringList({wide, gif, bmp}));
    QTest::mouseClick(mui().Button2, Qt::LeftButton);
    EXPECT_FALSE(form().isVisible());
    EXPECT_EQ(project.picturelist(), QStringList({wide, png, bmp}));
    window->picturewindow().close();
}

// A picture converted to the name another picture has (a.png to a.jpg beside a.jpg) is left as
// it is: the other picture is not written over, and both entries keep their files.
TEST_F(MassResizeWindow, AConversionNeverWritesOverAnotherPicture)
{
    const QString jpg = docs.file(QStringLiteral("a.jpg"));
    const QString png = docs.file(QStringLiteral("a.png"));
    const QString other = docs.file(QStringLiteral("b.png"));
    ASSERT_TRUE(hv::test::saveplainpicture(jpg, {30, 20}, Qt::red));
    ASSERT_TRUE(hv::test::saveplainpicture(png, {20, 30}, Qt::green));
    ASSERT_TRUE(hv::test::saveplainpicture(other, {20, 30}, Qt::green));
    project.setpicturelist({jpg, png, other});
    open();
    QTest::mouseClick(mui().CheckBox2, Qt::LeftButton);
    mui().ComboBox1->setCurrentText(QStringLiteral("jpg"));
    QTest::mouseClick(mui().Button1, Qt::LeftButton);
    ASSERT_TRUE(waituntil([&] { return !form().running(); }));
    EXPECT_EQ(QImage(jpg).size(), QSize(30, 20));
    EXPECT_GT(QImage(jpg).pixelColor(15, 10).red(), 200);
    EXPECT_EQ(QImage(png).size(), QSize(20, 30));
    const QString converted = docs.file(QStringLiteral("b.jpg"));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(form().entries(), QStringList({jpg, png, converted}));
    form().close();
}

// The run is held at the fourth picture, a pipe that gives nothing until the test closes it:
// the stop comes while three pictures are done and the fourth is being read, however fast the
// run is. The pipe then ends empty, a picture that cannot be read, which the run leaves as it
// is; the pictures after it are never touched. Closing the window (Esc, the title bar) stops the
// run as "остановить" does; a close asked for during the run takes effect when it ends, and the
// entries go back to the project then.
TEST_F(MassResizeWindow, AStopLeavesTheRestUntouchedAndCloseStillWritesBack)
{
    enum class Way { stopbutton, escape, titlebar };
    for (const Way way : {Way::stopbutton, Way::escape, Way::titlebar}) {
        SCOPED_TRACE(int(way));
        QStringList files;
        for (int i = 0; i < 12; ++i)
            files << picture(QStringLiteral("w%1_p%2.png").arg(int(way)).arg(i), 1200, 900);
        QList<QByteArray> before;
        for (const QString& f : files) {
            QFile file(f);
            file.open(QIODevice::ReadOnly);
            before << file.readAll();
        }
        const int held = 3;
        const QByteArray pipe = QFile::encodeName(files[held]);
        ASSERT_TRUE(QFile::remove(files[held]));
        ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
        int fd = -1;
        // However the test ends, no read of the pipe is left waiting (the window's end waits for
        // the run): one that has it open gets its end, a later one finds no file.
        const auto release = qScopeGuard([&] {
            const int any = ::open(pipe.constData(), O_RDWR | O_NONBLOCK);
            ::unlink(pipe.constData());
            if (any >= 0) ::close(any);
            if (fd >= 0) ::close(fd);
        });
        project.setpicturelist(files);
        open();
        mui().CheckBox2->setChecked(true); // everything to jpg
        int done = 0;
        const auto c = QObject::connect(form().ui->ProgressBar1, &QProgressBar::valueChanged,
                                        &form(), [&](int v) {
                                            if (v > 0) done = v;
                                        });
        QSignalSpy ended(&form(), &workbench::TForm25::runended);
        QTest::mouseClick(mui().Button1, Qt::LeftButton);
        // The writing end opens once the run has opened the pipe to read it, the pictures
        // before it written; the read ends when it closes.
        ASSERT_TRUE(waituntil(
            [&] {
                if (fd < 0) fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
                return fd >= 0;
            },
            60000))
            << "the run never opened the pipe";
        EXPECT_TRUE(form().running());
        if (way == Way::stopbutton) QTest::mouseClick(mui().Button3, Qt::LeftButton);
        if (way == Way::escape)
            QTest::keyClick(&form(), Qt::Key_Escape);
        else
            form().close();
        EXPECT_TRUE(form().isVisible()) << "the window waits for the run";
        ::close(std::exchange(fd, -1));
        ASSERT_TRUE(waituntil([&] { return !form().running(); }));
        QObject::disconnect(c);
        ASSERT_EQ(ended.size(), 1);
        EXPECT_TRUE(ended[0][0].toBool());
        EXPECT_FALSE(form().isVisible());
        EXPECT_EQ(done, held + 1);
        const QStringList entries = project.picturelist();
        ASSERT_EQ(entries.size(), 12);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            if (i < held) {
                EXPECT_TRUE(entries[i].endsWith(QStringLiteral(".jpg")));
                EXPECT_FALSE(QFile::exists(files[i]));
            } else if (i == held) {
                EXPECT_EQ(entries[i], files[i]);
            } else {
                EXPECT_EQ(entries[i], files[i]);
                QFile file(files[i]);
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                EXPECT_EQ(file.readAll(), before[i]);
            }
        }
    }
}

TEST_F(MassResizeWindow, FieldsAndMenu)
{
    project.setpicturelist({QStringLiteral("/p/a.jpg")});
    open();
    for (const auto& [typed, kept] : {std::pair{QStringLiteral("abc"), QStringLiteral("1")},
                                      std::pair{QStringLiteral("0"), QStringLiteral("1")},
                                      std::pair{QStringLiteral("-5"), QStringLiteral("1")},
                                      std::pair{QStringLiteral("640"), QStringLiteral("640")}}) {
        mui().Edit1->setFocus();
        mui().Edit1->setText(typed);
        mui().Edit2->setFocus();
        EXPECT_EQ(mui().Edit1->text(), kept);
    }
    mui().ComboBox1->setFocus();
    mui().ComboBox1->setCurrentText(QStringLiteral("bmp"));
    mui().Edit1->setFocus();
    EXPECT_EQ(mui().ComboBox1->currentText(), QStringLiteral("jpg"));
    mui().TrackBar1->setValue(30);
    EXPECT_EQ(mui().TrackBar1->toolTip(), u(u"качество jpeg: 30%"));
    EXPECT_EQ(form().options().quality, 30);
    // The shell commands without and with a focused entry.
    mui().ListBox1->setCurrentIndex(QModelIndex());
    mui().N2->trigger();
    mui().ListBox1->setCurrentIndex(mui().ListBox1->model()->index(0, 0));
    mui().N1->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Не удалось открыть изображение!")});
    EXPECT_EQ(messages.texts(QStringLiteral("showinfolder")),
              QStringList{QStringLiteral("/p/a.jpg")});
    form().close();
}

TEST_F(MassResizeWindow, ScreenshotWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    project.setpicturelist({picture(QStringLiteral("фото.jpg"), 300, 200),
                            picture(QStringLiteral("b.png"), 200, 100)});
    open();
    form().resize(560, 620);
    mui().RadioButton1->setChecked(true);
    mui().ListBox1->setCurrentIndex(mui().ListBox1->model()->index(1, 0));
    QTest::qWait(300);
    EXPECT_TRUE(form().grab().save(dir + QStringLiteral("/tform25.png")));
    form().close();
}

} // namespace
