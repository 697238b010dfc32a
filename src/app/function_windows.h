#pragma once
// The owner of the main window's function settings windows, link input windows and small
// windows: each is made on first use, with the main window as its owner, and kept for the
// program's life, so that a folder chosen last or a filter typed once is still there next time.
// It also shows the ban notice when the Session raises it.

#include "app/interface_localisation.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace hv::app {

class Session;
class TForm3;
class TForm6;
class TForm10;
class TForm24;
class TForm36;
class TForm61;
class TForm65;
class TForm67;
class TForm71;
class TForm72;
template <typename Form> class PlainSettingsWindow;

class FunctionWindows : public QObject {
    Q_OBJECT
public:
    FunctionWindows(Session& session, QWidget* owner);
    ~FunctionWindows() override;

    // Set by the link-list operations' progress window; they clear it before they start.
    std::atomic_bool progress_stop_flag{false};
    InterfaceLocalisation& localisation() { return localisation_; }

    // The start command of the active tab, which the ban notice calls when its countdown ends.
    void setstartcommand(std::function<void()> start);

    QDialog& tform39(); // htm to txt
    QDialog& tform49(); // article detection
    TForm24& tform24(); // picture download
    QDialog& tform51(); // file names from titles
    QDialog& tform56(); // one-line output
    QDialog& tform63(); // translator
    TForm61& tform61(); // search and replace
    TForm67& tform67(); // keyword filters
    QDialog& tform92(); // word characters of the keyword filters
    TForm10& tform10(); // content folder
    TForm65& tform65(); // progress
    TForm3& tform3();   // links typed in
    TForm71& tform71(); // files from disk
    TForm72& tform72(); // ban notice
    TForm6& tform6();   // synonymizer note
    TForm36& tform36(); // about box

    // Opens a window application-modal, without a nested event loop.
    static void openmodal(QDialog& window);

signals:
    // A window changed the main link list.
    void linklistchanged();

private:
    void showbannotice();

    Session& session_;
    QWidget* owner_;
    InterfaceLocalisation localisation_;
    std::function<void()> start_;
    // Windows are owned by owner_ (Qt parent); the pointers only find them again.
    QPointer<QDialog> tform39_, tform49_, tform51_, tform56_, tform63_, tform92_;
    QPointer<TForm24> tform24_;
    QPointer<TForm61> tform61_;
    QPointer<TForm67> tform67_;
    QPointer<TForm10> tform10_;
    QPointer<TForm65> tform65_;
    QPointer<TForm3> tform3_;
    QPointer<TForm71> tform71_;
    QPointer<TForm72> tform72_;
    QPointer<TForm6> tform6_;
    QPointer<TForm36> tform36_;
};

} // namespace hv::app
