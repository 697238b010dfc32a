#pragma once
// The main window's link-list tools: the list commands of its two menus and keys, the
// link-list editor and search, the generator panel with its sitemap loader and address
// generators.

#include "links/address_generators.h"
#include "links/link_list_tools.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QThread;
class QTimer;

namespace Ui {
class LinkGeneratorPanel;
}
namespace hv::links {
class TForm7;
class TForm64;
class TForm86;
} // namespace hv::links

namespace hv::app {

class TForm1;
class TForm65;

class LinkListCommands : public QObject {
    Q_OBJECT
public:
    // Puts its items on the main window's menus and its controls into the generator panel.
    explicit LinkListCommands(TForm1& form);
    ~LinkListCommands() override;

    // Input menu (PopupMenu1).
    void N5Click(); // "по шаблону или карте сайта": the panel shown or hidden
    void N7Click(); // "загрузить из файла"
    void N10Click(); // "очистить поле"
    // List menu (PopupMenu2).
    void N22Click(); // "удалить дубли"
    void N96Click(); // "удалить пробелы в начале и в конце каждой ссылки"
    void N84Click(); // "отсортировать по алфавиту"
    void N21Click(); // "редактировать список"
    void N48Click(); // "применить фильтры к списку ссылок"
    void N23Click(); // "сохранить в файл"
    void N26Click(); // "просмотреть страничку в интернете"
    void N50Click(); // "добавить ссылки через браузер"
    void N86Click(); // "поиск по списку ссылок (Ctrl+F)"
    // Generator panel.
    void Button24Click();                        // "загрузить карту сайта"
    void Button1Click();                         // "добавить ссылки": PopupMenu3
    void Button55Click();                        // TForm64
    void N27Click();                             // range into the main list
    void N77Click();                             // range into the scanner's queue
    void lettersClick(links::Alphabet alphabet); // N28, N29, N32, N33

    // The windows, each made on first use.
    links::TForm7& tform7();
    links::TForm64& tform64();
    links::TForm86& tform86();
    QMenu& popupmenu3() { return *popupmenu3_; }

    // A long pass or the sitemap loader is under way.
    bool busy() const { return busy_; }
    // Watches each step of a long pass or of the sitemap's search in its worker (tests hold
    // the worker there).
    void setpassobserver(std::function<void(qint64)> observer) { observer_ = std::move(observer); }

    // link_file_folder: the folder of the last file loaded, with its trailing "/".
    QString link_file_folder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupmenus();
    void setuppanel();
    void showcount();
    void takeundocopy();
    // Puts a finished whole-list pass into the list, with the undo copy and the message.
    void takepass(const links::ListPassResult& r);
    QStringList selectedentries() const;
    // Runs a pass on a copy of the list in a worker with the progress window showing; `done`
    // gets its result in this thread.
    void
    runpass(std::function<links::ListPassResult(const QStringList&, links::ListPassProgress&)> pass,
            std::function<void(const links::ListPassResult&)> done);
    void generate(const links::GeneratorResult& result, bool toscannerqueue);
    // The progress window of the long passes and the sitemap loader.
    TForm65& progresswindow();
    // `show` puts a worker's progress on the window at every tick of the progress timer until
    // endprogress, which the worker's end calls before anything else: from then on no tick,
    // not even one already due, changes the window.
    void followprogress(std::function<void()> show);
    void endprogress();
    // The sitemap loader's last steps: the found addresses added to the main list from `from`
    // on, and the loader's end.
    void addsitemaplinks(const std::shared_ptr<QStringList>& found, qsizetype from);
    void endsitemap();

    TForm1& form_;
    std::unique_ptr<Ui::LinkGeneratorPanel> panel_;
    QMenu* popupmenu3_ = nullptr;
    QPointer<links::TForm7> tform7_;
    QPointer<links::TForm64> tform64_;
    QPointer<links::TForm86> tform86_;
    // The progress window whose closing stops what it follows.
    QPointer<TForm65> watchedprogress_;
    QThread* worker_ = nullptr;
    // One for the one worker that may run; named "LinkListProgressTimer".
    QTimer* progresstimer_ = nullptr;
    std::function<void()> showprogress_;
    bool busy_ = false;
    std::function<void(qint64)> observer_;
};

} // namespace hv::app
