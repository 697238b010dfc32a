// The picture editor opened from the project picture window offscreen: typing a size with the
// proportions kept, resizing from the source, cropping, saving under the right name, and the
// names going back to the project; every move of its list loading that row's picture, and a save
// writing the picture on view to its own file alone.

#include "support/test_support.h"
#include "support/wait_until.h"
#include "test_picture.h"
#include "ui_picture_editor_window.h"
#include "widgets/thumbnail_list.h"
#include "workbench/picture_edit.h"
#include "workbench/picture_editor_window.h"
#include "workbench/picture_window.h"
#include "workbench_fixture.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace hv;
using hv::test::WorkbenchFixture;

using hv::test::u;

class PictureEditor : public WorkbenchFixture {
protected:
    workbench::TForm28& form() { return window->picturewindow().editorwindow(); }
    Ui::TForm28& eui() { return *form().ui; }
    QString picture(const QString& name, int w, int h, bool transparenttop = false)
    {
        const QImage image = hv::test::halvespicture(w, h, transparenttop);
        const QString path = docs.file(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    void open(const QStringList& pictures)
    {
        project.setpicturelist(pictures);
        window->picturewindow().Button2Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form()));
    }
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    QString status() { return eui().StatusBar1->currentMessage(); }
};

TEST_F(PictureEditor, ProportionsResizeAndCrop)
{
    open({picture(QStringLiteral("a.png"), 1000, 500)});
    EXPECT_EQ(form().windowTitle(), u(u" Изменение размеров изображений"));
    EXPECT_TRUE(form().isMaximized());
    EXPECT_EQ(form().minimumSize(), QSize(662, 363));
    EXPECT_EQ(status(), u(u" текущие размеры изображения: 1000x500 px"));
    // Typing with the proportions kept.
    type(eui().Edit1, QStringLiteral("400"));
    EXPECT_EQ(eui().Edit2->text(), QStringLiteral("200"));
    type(eui().Edit2, QStringLiteral("150"));
    EXPECT_EQ(eui().Edit1->text(), QStringLiteral("300"));
    EXPECT_EQ(form().editor_target_width, 300);
    EXPECT_EQ(form().editor_target_height, 150);
    // Resizing starts from the source each time; Enter in a size field resizes.
    type(eui().Edit1, QStringLiteral("500"));
    QTest::keyClick(eui().Edit1, Qt::Key_Return);
    EXPECT_EQ(form().editor_current_picture().size(), QSize(500, 250));
    EXPECT_EQ(eui().Edit1->text(), QStringLiteral("500"));
    type(eui().Edit1, QStringLiteral("1000"));
    eui().resize->trigger();
    EXPECT_EQ(form().editor_current_picture().size(), QSize(1000, 500));
    EXPECT_EQ(form().editor_current_picture().pixelColor(250, 250), QColor(Qt::red));
    EXPECT_EQ(form().editor_current_picture().pixelColor(750, 250), QColor(Qt::blue));
    EXPECT_EQ(status(), u(u" текущие размеры изображения: 1000x500 px"));
    EXPECT_TRUE(form().Panel5->isVisible());
    // Sizes that cannot be made change nothing.
    for (const char* size : {"abc", "0", "100000"}) {
        messages.clear();
        eui().Edit1->setText(QString::fromUtf8(size));
        eui().Edit2->setText(QString::fromUtf8(size));
        eui().resize->trigger();
        EXPECT_EQ(messages.texts(QStringLiteral("message")),
                  QStringList{u(u"Не удалось получить новые размеры изображения!\n\rПроверьте "
                                u"корректность введенных данных.")});
        EXPECT_EQ(form().editor_current_picture().size(), QSize(1000, 500));
    }
    form().close();
}

TEST_F(PictureEditor, CropByMargins)
{
    open({picture(QStringLiteral("c.png"), 300, 200)});
    eui().Edit3->setText(QStringLiteral("10"));
    eui().Edit4->setText(QStringLiteral("20"));
    eui().Edit5->setText(QStringLiteral("30"));
    eui().Edit6->setText(QStringLiteral("40"));
    eui().Edit3->setFocus();
    EXPECT_TRUE(form().editor_crop_mode);
    EXPECT_TRUE(form().cutleft->isVisible());
    EXPECT_FALSE(form().Panel5->isVisible());
    EXPECT_EQ(form().cutright->x(), 280);
    QTest::keyClick(eui().Edit3, Qt::Key_Return);
    EXPECT_EQ(form().editor_current_picture().size(), QSize(270, 130));
    EXPECT_EQ(eui().Edit3->text(), QStringLiteral("10"));
    // Margins that take the whole width.
    eui().Edit3->setText(QStringLiteral("135"));
    eui().Edit4->setText(QStringLiteral("135"));
    eui().cut->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Не удалось обрезать изображение!\n\rПроверьте, правильно ли вы "
                            u"задали границы обрезки.")});
    EXPECT_EQ(form().editor_current_picture().size(), QSize(270, 130));
    // Back to the file.
    eui().renew->trigger();
    EXPECT_EQ(form().editor_current_picture().size(), QSize(300, 200));
    form().close();
}

TEST_F(PictureEditor, SavingAndTheNamesGoingBack)
{
    const QString png = picture(QStringLiteral("a.png"), 40, 40, true);
    const QString jpeg = docs.file(QStringLiteral("photo.jpeg"));
    ASSERT_TRUE(QImage(png).save(jpeg, "JPG"));
    open({png, jpeg});
    // The transparent PNG as jpg: a.jpg on white, a.png gone, the entry changed.
    EXPECT_EQ(eui().ComboBox1->currentText(), QStringLiteral("png"));
    EXPECT_FALSE(eui().TrackBar1->isEnabled());
    eui().ComboBox1->setCurrentText(QStringLiteral("jpg"));
    eui().apply->trigger();
    const QString jpg = docs.file(QStringLiteral("a.jpg"));
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_GT(QImage(jpg).pixelColor(20, 5).lightness(), 240);
    EXPECT_EQ(form().entries()[0], jpg);
    EXPECT_EQ(form().list().store().record(0).width, 40);
    // photo.jpeg saved as jpg becomes photo.jpg.
    form().list().setCurrentIndex(form().list().model()->index(1, 0));
    form().loadimages();
    EXPECT_EQ(eui().ComboBox1->currentText(), QStringLiteral("jpg"));
    eui().apply->trigger();
    EXPECT_EQ(form().entries()[1], docs.file(QStringLiteral("photo.jpg")));
    EXPECT_FALSE(QFile::exists(jpeg));
    // A format text other than the two saves nothing.
    eui().ComboBox1->setCurrentText(QStringLiteral("bmp"));
    eui().apply->trigger();
    EXPECT_TRUE(QFile::exists(docs.file(QStringLiteral("photo.jpg"))));
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_EQ(project.picturelist(), QStringList({png, jpeg}));
    QTest::keyClick(&form(), Qt::Key_Escape);
    EXPECT_EQ(project.picturelist(), QStringList({jpg, docs.file(QStringLiteral("photo.jpg"))}));
}

TEST_F(PictureEditor, AFileThatCannotBeWrittenAsksForAnotherName)
{
    const QString a = picture(QStringLiteral("a.png"), 30, 20);
    open({a});
    EXPECT_EQ(form().editor_current_picture().size(), QSize(30, 20));
    // The picture's path can no longer be written, whatever the rights: a folder stands there.
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QDir().mkpath(a));
    const QString other = docs.file(QStringLiteral("b.png"));
    messages.answeryes();
    messages.answerfile(other);
    eui().apply->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              QStringList{u(u"Не удалось записать файл, доступ к файлу заблокирован!\n\rВыбрать "
                            u"другой файл?")});
    // The dialog offers files of the format, named in Russian.
    QStringList filters;
    for (const auto& call : messages.calls())
        if (call.kind == u"save") filters << call.filter;
    EXPECT_EQ(filters, QStringList{u(u"png файлы (*.png)")});
    EXPECT_EQ(form().entries(), QStringList{other});
    EXPECT_EQ(QImageReader(other).size(), QSize(30, 20));
    // Saved as jpg the name differs from the file's: no question about the lock, only the
    // failure, and the picture keeps its file.
    messages.clear();
    const QString c = picture(QStringLiteral("c.png"), 30, 20);
    form().setentries({c}, 0);
    EXPECT_EQ(form().editor_current_picture().size(), QSize(30, 20));
    eui().ComboBox1->setCurrentText(QStringLiteral("jpg"));
    ASSERT_TRUE(QDir().mkpath(docs.file(QStringLiteral("c.jpg"))));
    messages.answeryes();
    eui().apply->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              QStringList{u(u"Файл c.jpg уже существует.\n\rЗаменить его?")});
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Не удалось сохранить изображение!")});
    EXPECT_EQ(form().entries(), QStringList{c});
    EXPECT_EQ(QImageReader(c).size(), QSize(30, 20));
    form().close();
}

TEST_F(PictureEditor, AnEmptyListHasNothingToEdit)
{
    window->picturewindow().Button2Click();
    EXPECT_EQ(messages.texts(QStringLiteral("message")),
              QStringList{u(u"Нет ни одного изображения для изменения размеров!\n\rДобавьте "
                            u"изображения в проект.")});
}

// The three pictures of the list: a.jpg red 300 x 200, b.jpg blue 200 x 300, c.png green
// 100 x 100.
struct ListPicture {
    const char* name;
    char colour;
    QSize size;
};
const ListPicture kListPictures[] = {
    {"a.jpg", 'r', {300, 200}}, {"b.jpg", 'b', {200, 300}}, {"c.png", 'g', {100, 100}}};

// The plain colour of a picture as its centre shows it ('r', 'g', 'b'), '-' for none, '?' for
// a mixed one.
char colourof(const QImage& image)
{
    if (image.isNull()) return '-';
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return 'r';
    if (c.green() > 200 && c.red() < 60 && c.blue() < 60) return 'g';
    if (c.blue() > 200 && c.red() < 60 && c.green() < 60) return 'b';
    return '?';
}

QString otherformat(const QString& path)
{
    return path.endsWith(QStringLiteral(".png")) ? QStringLiteral("jpg") : QStringLiteral("png");
}

// Every way the list's current row moves, from one row to another, and every kind of save that
// may follow: the picture on view is always the current row's, and a save writes it to that
// row's file alone. A change not saved before the move is dropped, as a click drops it.
TEST_F(PictureEditor, EveryMoveOfTheListLoadsItsRowAndASaveWritesThatRowAlone)
{
    using Move = std::function<void(widgets::ThumbnailList&)>;
    const auto key = [](Qt::Key k) -> Move {
        return [k](widgets::ThumbnailList& l) { QTest::keyClick(&l, k); };
    };
    const auto clickrow = [](widgets::ThumbnailList& l, int row) {
        const QRect r = l.visualRect(l.model()->index(row, 0));
        QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, r.center());
    };
    struct MoveCase {
        const char* name;
        int from, to;
        Move move;
    };
    const MoveCase moves[] = {
        {"Down", 0, 1, key(Qt::Key_Down)},
        {"Up", 1, 0, key(Qt::Key_Up)},
        {"End", 0, 2, key(Qt::Key_End)},
        {"Home", 1, 0, key(Qt::Key_Home)},
        {"Page Down", 0, 2, key(Qt::Key_PageDown)},
        {"Page Up", 2, 0, key(Qt::Key_PageUp)},
        {"the letter b", 0, 1, [](widgets::ThumbnailList& l) { QTest::keyClick(&l, 'b'); }},
        {"a click", 0, 2, [&](widgets::ThumbnailList& l) { clickrow(l, 2); }},
        {"a click on the row on view", 0, 0, [&](widgets::ThumbnailList& l) { clickrow(l, 0); }},
        {"a command", 1, 2,
         [](widgets::ThumbnailList& l) { l.setCurrentIndex(l.model()->index(2, 0)); }},
    };
    enum Save { asis, resized, cropped, converted };
    const char* savenames[] = {"save unchanged", "save after a resize", "save after a crop",
                               "save as the other format"};

    int n = 0;
    for (const MoveCase& m : moves) {
        for (const Save save : {asis, resized, cropped, converted}) {
            const std::string label = std::string(m.name) + " x " + savenames[save];
            SCOPED_TRACE(label);
            messages.clear();
            const QString folder = docs.path() + QString::number(++n) + u'/';
            ASSERT_TRUE(QDir().mkpath(folder));
            QStringList paths;
            for (const ListPicture& p : kListPictures) {
                paths << folder + QString::fromLatin1(p.name);
                ASSERT_TRUE(hv::test::saveplainpicture(paths.last(), p.size,
                                                       p.colour == 'r'   ? Qt::red
                                                       : p.colour == 'g' ? Qt::green
                                                                         : Qt::blue));
            }
            if (n == 1)
                open(paths);
            else
                form().setentries(paths, 0);
            widgets::ThumbnailList& list = form().list();
            list.setFocus();
            // The user clicks the first row, changes it and leaves it without saving.
            clickrow(list, m.from);
            eui().Edit1->setText(QStringLiteral("37"));
            eui().Edit2->setText(QStringLiteral("23"));
            eui().resize->trigger();
            ASSERT_EQ(form().editor_current_picture().size(), QSize(37, 23));
            std::vector<QByteArray> before;
            for (const QString& path : paths) before.push_back(hv::test::readfile(path));

            m.move(list);
            const ListPicture& shown = kListPictures[m.to];
            EXPECT_EQ(list.currentIndex().row(), m.to);
            EXPECT_EQ(colourof(form().editor_current_picture()), shown.colour);
            EXPECT_EQ(form().editor_current_picture().size(), shown.size);
            EXPECT_EQ(status(), QStringLiteral(" текущие размеры изображения: %1x%2 px")
                                    .arg(shown.size.width())
                                    .arg(shown.size.height()));
            EXPECT_EQ(eui().ComboBox1->currentText(), paths[m.to].right(3));

            QSize saved = shown.size;
            QString target = paths[m.to];
            if (save == resized) {
                saved = shown.size / 2;
                eui().Edit1->setText(QString::number(saved.width()));
                eui().Edit2->setText(QString::number(saved.height()));
                eui().resize->trigger();
            } else if (save == cropped) {
                saved = shown.size - QSize(20, 20);
                for (QLineEdit* e : {eui().Edit3, eui().Edit4, eui().Edit5, eui().Edit6})
                    e->setText(QStringLiteral("10"));
                eui().cut->trigger();
            } else if (save == converted) {
                const QString format = otherformat(target);
                eui().ComboBox1->setCurrentText(format);
                target = target.left(target.size() - 3) + format;
            }
            eui().apply->trigger();

            for (int row = 0; row < 3; ++row) {
                if (row == m.to) continue;
                EXPECT_EQ(hv::test::readfile(paths[row]), before[size_t(row)])
                    << kListPictures[row].name << " was written";
                EXPECT_EQ(form().entries().value(row), paths[row]);
            }
            EXPECT_EQ(form().entries().value(m.to), target);
            const QImage written(target);
            EXPECT_EQ(colourof(written), shown.colour) << target.toStdString();
            EXPECT_EQ(written.size(), saved);
            if (target != paths[m.to]) {
                EXPECT_FALSE(QFile::exists(paths[m.to]));
            }
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
            // The picture on view came back from the file just written.
            EXPECT_EQ(form().editor_current_picture().size(), saved);
            EXPECT_TRUE(messages.calls().empty());
        }
    }
    form().close();
}

// Another picture under the name a save in the other format takes is replaced only when the
// user says so.
TEST_F(PictureEditor, TheOtherFormatsNameTakenAsksBeforeReplacingThatPicture)
{
    const QString png = docs.file(QStringLiteral("a.png"));
    const QString jpg = docs.file(QStringLiteral("a.jpg"));
    ASSERT_TRUE(hv::test::saveplainpicture(png, {40, 30}, Qt::green));
    ASSERT_TRUE(hv::test::saveplainpicture(jpg, {20, 10}, Qt::red));
    const QByteArray jpgbytes = hv::test::readfile(jpg);
    open({png, jpg});
    eui().ComboBox1->setCurrentText(QStringLiteral("jpg"));
    eui().apply->trigger();
    EXPECT_EQ(messages.texts(QStringLiteral("question")),
              QStringList{u(u"Файл a.jpg уже существует.\n\rЗаменить его?")});
    EXPECT_EQ(hv::test::readfile(jpg), jpgbytes);
    EXPECT_TRUE(QFile::exists(png));
    EXPECT_EQ(form().entries(), QStringList({png, jpg}));
    messages.answeryes();
    eui().apply->trigger();
    EXPECT_FALSE(QFile::exists(png));
    EXPECT_EQ(colourof(QImage(jpg)), 'g');
    EXPECT_EQ(form().entries(), QStringList({jpg, jpg}));
    form().close();
}

// With no picture loaded (a file that is no picture) a save writes nothing.
TEST_F(PictureEditor, NoPictureOnViewNothingToSave)
{
    const QString bad = docs.write(QStringLiteral("d.jpg"), "no picture");
    open({bad});
    EXPECT_TRUE(form().editor_current_picture().isNull());
    eui().apply->trigger();
    EXPECT_EQ(hv::test::readfile(bad), QByteArray("no picture"));
    EXPECT_EQ(QDir(docs.path()).entryList(QDir::Files), QStringList{QStringLiteral("d.jpg")});
    form().close();
}

TEST_F(PictureEditor, RulersBesideTheViewMoveWithThePicture)
{
    open({picture(QStringLiteral("big.png"), 3000, 2000)});
    QWidget* view = eui().Panel3->viewport();
    QWidget* top = eui().Image1;
    QWidget* left = eui().Image2;
    EXPECT_EQ(top->height(), 16);
    EXPECT_EQ(left->width(), 16);
    // The rulers sit against the view's own edges.
    EXPECT_EQ(top->mapTo(&form(), QPoint(0, 16)), view->mapTo(&form(), QPoint(0, 0)));
    EXPECT_EQ(left->mapTo(&form(), QPoint(16, 0)), view->mapTo(&form(), QPoint(0, 0)));
    const auto dark = [](QWidget* ruler, int x, int y) {
        return ruler->grab().toImage().pixelColor(x, y).lightness() < 128;
    };
    // The long mark of 100 px reaches across the ruler; it moves by minus the scroll position,
    // and so do the handles.
    EXPECT_TRUE(dark(top, 100, 1));
    EXPECT_TRUE(dark(left, 1, 100));
    form().movehandles(200, 150);
    eui().Panel3->horizontalScrollBar()->setValue(30);
    eui().Panel3->verticalScrollBar()->setValue(40);
    EXPECT_EQ(eui().Image3->pos(), QPoint(-30, -40));
    EXPECT_TRUE(dark(top, 70, 1));
    EXPECT_FALSE(dark(top, 100, 1));
    EXPECT_TRUE(dark(left, 1, 60));
    EXPECT_FALSE(dark(left, 1, 100));
    EXPECT_EQ(form().Panel5->x(), 170);
    EXPECT_EQ(form().Panel6->y(), 110);
    // The scroll bars reach the far corner of the picture.
    EXPECT_EQ(eui().Panel3->horizontalScrollBar()->maximum(), 3000 - view->width());
    EXPECT_EQ(eui().Panel3->verticalScrollBar()->maximum(), 2000 - view->height());
    form().close();
}

TEST_F(PictureEditor, HandlesFollowTheMouseOverTheWholeViewAndReturn)
{
    open({picture(QStringLiteral("small.png"), 100, 50)});
    QWidget* view = eui().Panel3->viewport();
    ASSERT_GT(view->width(), 360);
    ASSERT_GT(view->height(), 260);
    type(eui().Edit1, QStringLiteral("60"));
    EXPECT_EQ(form().editor_target_height, 30);
    const auto pointat = [&](QPoint at) { QCursor::setPos(view->mapToGlobal(at)); };
    // The offscreen pointer goes to the first window under it: the workbench steps aside.
    window->move(5000, 5000);
    ASSERT_TRUE(hv::test::waituntil([&] { return window->windowHandle()->x() >= 5000; },
                                    hv::test::kExpectMs));
    const auto shows = [&](int w, int h) {
        return eui().Edit1->text() == QString::number(w) &&
               eui().Edit2->text() == QString::number(h) && form().Panel5->x() == w &&
               form().Panel6->y() == h && form().Panel5->isVisible();
    };
    // Beyond the picture's right edge the handles still follow, with or without proportions.
    struct Case {
        bool proportions;
        QPoint at;
        int w, h;
    };
    for (const Case& c : {Case{true, {250, 20}, 250, 125}, Case{false, {300, 200}, 300, 200}}) {
        eui().ToolButton2->setChecked(c.proportions);
        pointat(c.at);
        EXPECT_TRUE(hv::test::waituntil([&] { return shows(c.w, c.h); }, hv::test::kExpectMs))
            << c.at.x() << "," << c.at.y() << ": " << eui().Edit1->text().toStdString() << "x"
            << eui().Edit2->text().toStdString();
        EXPECT_FALSE(eui().Edit1->hasFocus());
    }
    // A click on the right handle, outside the picture, resizes to the box.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(301, 150));
    EXPECT_EQ(form().editor_current_picture().size(), QSize(300, 200));
    EXPECT_EQ(form().editor_target_width, 300);
    EXPECT_EQ(form().editor_target_height, 200);
    // While the mouse stays over the view the handles stay where it put them.
    pointat({350, 250});
    EXPECT_TRUE(hv::test::waituntil([&] { return shows(350, 250); }, hv::test::kExpectMs));
    // Three turns of the timer that returns them while the mouse is away.
    QSignalSpy turns(&form().Timer3, &QTimer::timeout);
    EXPECT_TRUE(hv::test::waituntil([&] { return turns.count() >= 3; }, hv::test::kExpectMs));
    EXPECT_TRUE(shows(350, 250));
    // Away from the view (over the ruler corner) they return to the target size...
    pointat({-5, -5});
    EXPECT_TRUE(hv::test::waituntil([&] { return shows(300, 200); }, hv::test::kExpectMs));
    // ...and with the mouse away they keep returning, however they were moved.
    form().movehandles(400, 20);
    EXPECT_TRUE(hv::test::waituntil([&] { return shows(300, 200); }, hv::test::kExpectMs));
    EXPECT_EQ(form().Timer3.interval(), 100);
    // Back at the target size the timer has nothing left to do: it stops until they move.
    EXPECT_TRUE(hv::test::waituntil([&] { return !form().Timer3.isActive(); }));
    eui().Edit2->setText(QStringLiteral("7"));
    EXPECT_TRUE(hv::test::waituntil([&] { return shows(300, 200); }, hv::test::kExpectMs));
    form().close();
}

// The line of the margin field that has the focus blinks red and white once a second; with the
// focus elsewhere every line is red and the blink stops until a margin field has it again. A
// closed editor keeps no timer going.
TEST_F(PictureEditor, TheFocusedMarginsLineBlinksWhileItHasTheFocus)
{
    open({picture(QStringLiteral("a.png"), 300, 200)});
    for (QLineEdit* e : {eui().Edit3, eui().Edit4, eui().Edit5, eui().Edit6})
        e->setText(QStringLiteral("10"));
    const auto colour = [](QFrame* line) {
        return line->styleSheet().contains(QStringLiteral("#ffffff")) ? u'w' : u'r';
    };
    EXPECT_FALSE(form().Timer2.isActive());
    eui().Edit4->setFocus();
    ASSERT_TRUE(eui().Edit4->hasFocus());
    EXPECT_TRUE(form().editor_crop_mode);
    EXPECT_TRUE(form().Timer2.isActive());
    EXPECT_EQ(form().Timer2.interval(), 1000);
    QSignalSpy ticks(&form().Timer2, &QTimer::timeout);
    QString seen;
    while (ticks.count() < 2 && ticks.wait(hv::test::kExpectMs)) seen += colour(form().cutright);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen.contains(u'w')) << seen.toStdString();
    EXPECT_TRUE(seen.contains(u'r')) << seen.toStdString();
    EXPECT_EQ(colour(form().cutleft), u'r');
    eui().Edit1->setFocus();
    ASSERT_TRUE(hv::test::waituntil([&] { return !form().Timer2.isActive(); }));
    for (QFrame* line : {form().cutleft, form().cutright, form().cuttop, form().cutbottom})
        EXPECT_EQ(colour(line), u'r');
    eui().Edit5->setFocus();
    EXPECT_TRUE(form().Timer2.isActive());
    form().close();
    EXPECT_FALSE(form().Timer2.isActive());
    EXPECT_FALSE(form().Timer3.isActive());
}

TEST_F(PictureEditor, ScreenshotsWhenAsked)
{
    const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "HV_SCREENSHOT_DIR not set";
    open({picture(QStringLiteral("a.png"), 600, 400), picture(QStringLiteral("b.png"), 200, 300)});
    type(eui().Edit1, QStringLiteral("450"));
    eui().Panel3->setFocus();
    QTest::qWait(300);
    EXPECT_TRUE(form().grab().save(dir + QStringLiteral("/tform28.png")));
    eui().Edit3->setText(QStringLiteral("40"));
    eui().Edit4->setText(QStringLiteral("60"));
    eui().Edit5->setText(QStringLiteral("30"));
    eui().Edit6->setText(QStringLiteral("50"));
    eui().Edit4->setFocus();
    QTest::qWait(300);
    EXPECT_TRUE(form().grab().save(dir + QStringLiteral("/tform28_crop.png")));
    form().close();
}

} // namespace
