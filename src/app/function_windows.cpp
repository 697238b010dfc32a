/*
 * Makes each function window the first time its accessor is called and hands back the same one
 * afterwards. The slots are QPointers, so a window destroyed elsewhere, such as with its Qt
 * parent, reads as null and the next call builds a fresh one. Signals are connected only in the
 * branch that creates a window, which keeps a repeated call from connecting them twice.
 */
#include "app/function_windows.h"

#include "app/folder_windows.h"
#include "app/function_settings_windows.h"
#include "app/link_input_windows.h"
#include "app/session.h"
#include "app/small_windows.h"
#include "widgets/modal_windows.h"

namespace hv::app {

FunctionWindows::FunctionWindows(Session& session, QWidget* owner)
    : QObject(owner), session_(session), owner_(owner)
{
    connect(&session_, &Session::bannotice, this, &FunctionWindows::showbannotice);
}

// The list copies raw pointers before the first delete, so its order matters: tform92_ may have
// become a child of tform67_ and has to come before it, or it would be deleted a second time
// through a stale copy. Slots that are null cost nothing, as deleting null does nothing.
FunctionWindows::~FunctionWindows()
{
    // With an owner the windows go with it; without one (a test) they go with this object.
    for (QObject* w : std::initializer_list<QObject*>{
             tform39_, tform49_, tform51_, tform56_, tform63_, tform92_, tform24_, tform61_,
             tform67_, tform10_, tform65_, tform3_, tform71_, tform72_, tform6_, tform36_})
        delete w;
}

void FunctionWindows::setstartcommand(std::function<void()> start)
{
    // Stored even while no notice exists; tform72() passes it on when it makes one.
    start_ = std::move(start);
    if (tform72_) tform72_->setstartcommand(start_);
}

void FunctionWindows::openmodal(QDialog& window)
{
    widgets::openmodal(window);
}

template <typename Window, typename... Args>
static Window& make(QPointer<Window>& slot, Args&&... args)
{
    // The arguments count only when the slot is empty; later calls ignore them.
    if (!slot) slot = new Window(std::forward<Args>(args)...);
    return *slot;
}

// Window appears in no parameter, so callers have to name it; the slot itself knows only QDialog.
template <typename Window>
static QDialog& makeplain(QPointer<QDialog>& slot, project::SettingsStore& store, QWidget* owner)
{
    if (!slot) slot = new Window(store, owner);
    return *slot;
}

QDialog& FunctionWindows::tform39()
{
    return makeplain<TForm39>(tform39_, session_.store(), owner_);
}

QDialog& FunctionWindows::tform49()
{
    return makeplain<TForm49>(tform49_, session_.store(), owner_);
}

TForm24& FunctionWindows::tform24()
{
    return make(tform24_, session_.store(), localisation_, owner_);
}

QDialog& FunctionWindows::tform51()
{
    return makeplain<TForm51>(tform51_, session_.store(), owner_);
}

QDialog& FunctionWindows::tform56()
{
    return makeplain<TForm56>(tform56_, session_.store(), owner_);
}

QDialog& FunctionWindows::tform63()
{
    return makeplain<TForm63>(tform63_, session_.store(), owner_);
}

TForm61& FunctionWindows::tform61()
{
    return make(tform61_, session_.store(), session_.messages(), owner_);
}

TForm67& FunctionWindows::tform67()
{
    if (!tform67_) {
        make(tform67_, session_.store(), owner_);
        connect(tform67_, &TForm67::wordcharacterswanted, this, [this] {
            // The window is made under owner_, then moved to the filter window. Its flags are
            // passed along because setParent() without them would turn it into an embedded child.
            QDialog& words = tform92();
            // Over the filter window, which is itself modal.
            words.setParent(tform67_, words.windowFlags());
            openmodal(words);
        });
    }
    return *tform67_;
}

QDialog& FunctionWindows::tform92()
{
    return makeplain<TForm92>(tform92_, session_.store(), owner_);
}

TForm10& FunctionWindows::tform10()
{
    return make(tform10_, session_.store(), session_.messages(), session_.programfolder(), owner_);
}

TForm65& FunctionWindows::tform65()
{
    return make(tform65_, progress_stop_flag, owner_);
}

TForm3& FunctionWindows::tform3()
{
    if (!tform3_) {
        make(tform3_, session_.store(), owner_);
        connect(tform3_, &TForm3::linklistchanged, this, &FunctionWindows::linklistchanged);
    }
    return *tform3_;
}

TForm71& FunctionWindows::tform71()
{
    if (!tform71_) {
        make(tform71_, session_.store(), session_.messages(), session_.programfolder(), owner_);
        connect(tform71_, &TForm71::linklistchanged, this, &FunctionWindows::linklistchanged);
    }
    return *tform71_;
}

TForm72& FunctionWindows::tform72()
{
    if (!tform72_) {
        make(tform72_, session_, owner_);
        tform72_->setstartcommand(start_);
    }
    return *tform72_;
}

TForm6& FunctionWindows::tform6()
{
    return make(tform6_, session_.messages(), owner_);
}

TForm36& FunctionWindows::tform36()
{
    return make(tform36_, owner_);
}

void FunctionWindows::showbannotice()
{
    // Makes the notice if needed; one already on screen is left as it is.
    TForm72& notice = tform72();
    // Shown without a nested loop: the run's end, which raised the notice, goes on.
    if (!notice.isVisible()) notice.show();
}

} // namespace hv::app

#include "moc_function_windows.cpp"
