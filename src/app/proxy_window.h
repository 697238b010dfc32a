#pragma once
// The proxy list window: the servers content runs and the site scanner send requests through,
// the switches for their use, and the check that keeps only the servers that answer.

#include "net/proxy_checker.h"

#include <QDialog>

#include <memory>

class QAction;
class QLabel;

namespace Ui {
class TForm54;
}

namespace hv::app {

class Session;

// "Список прокси-серверов": the proxy list, bound to the store, with its check. The check runs
// in the Session's checker, so it goes on when the window is closed.
class TForm54 : public QDialog {
    Q_OBJECT
public:
    explicit TForm54(Session& session, QWidget* parent = nullptr);
    ~TForm54() override;

    // "добавить сервера/проверить список": the pasted servers, or the listed ones when nothing
    // is pasted, are checked; the list is rebuilt from those that pass.
    void Button1Click();
    void updatecaption();
    void N1Click(); // the whole list on the clipboard

    // The page each check fetches with its marker word (tests put a loopback page here).
    void setchecktarget(const ProxyCheckTarget& target) { target_ = target; }
    // Status panel 0.
    QString statustext() const;

    std::unique_ptr<Ui::TForm54> ui;
    QAction* N1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeselected();
    void checkprogress(int done, int total);

    Session& session_;
    QLabel* panel0_ = nullptr;
    ProxyCheckTarget target_ = defaultproxychecktarget();
    bool placed_ = false;
};

} // namespace hv::app
