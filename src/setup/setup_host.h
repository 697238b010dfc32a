#pragma once
// What the parsing-setup windows ask of the main window: its link list's current entry, the
// selection rule after the editor closes, the page sizes, and the windows of other parts of the
// program. The main window implements it; tests use a recording fake.

#include <QString>
#include <QStringList>

namespace hv::setup {

class SetupHost {
public:
    virtual ~SetupHost() = default;

    // The main link list: its entries, the current entry's index (-1 when none) and setting it.
    virtual QStringList linkentries() const = 0;
    virtual int currentlink() const = 0;
    virtual void setcurrentlink(int index) = 0;
    // TForm1.updateselected: the current link becomes the only selected one.
    virtual void updateselected() = 0;
    // TForm1.PageControl1's page, and resizetabs after a page change.
    virtual int mainpage() const = 0;
    virtual void setmainpage(int page) = 0;
    virtual void resizetabs() = 0;
    // The height of the link-generator panel Panel1.
    virtual void setlinkgeneratorheight(int height) = 0;
    // Windows of the function settings: TForm39 (htm to txt), TForm63 (translator), TForm67
    // (keyword filter). Each opens application-modal and returns at once.
    virtual void showhtmtotxtsettings() = 0;
    virtual void showtranslatorsettings() = 0;
    virtual void showkeywordfilter() = 0;
};

} // namespace hv::setup
