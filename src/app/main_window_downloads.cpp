// The main window's download tools: the mass file downloader and the image-search parser,
// opened from the toolbar. Their downloads belong to the Session, which ends them when the
// program closes: closing the downloader's window leaves its downloads going, closing the
// image-search parser's pauses them.

#include "app/main_window.h"
#include "app/session.h"
#include "links/file_downloader_window.h"
#include "links/image_search_window.h"
#include "ui_main_window.h"

#include <QAction>

namespace hv::app {

namespace {

void showtool(QDialog& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

void TForm1::setupdownloadtools()
{
    ui->ToolButton14->setEnabled(true);
    ui->ToolButton22->setEnabled(true);
    connect(ui->ToolButton14, &QAction::triggered, this, [this] { showtool(filedownloader()); });
    connect(ui->ToolButton22, &QAction::triggered, this, [this] { showtool(imagesearchparser()); });
}

links::LinkToolsContext TForm1::downloadtoolscontext()
{
    return links::LinkToolsContext{
        store(),
        session_.messages(),
        {&session_.requestsettings(), &session_.useragents(), &session_.proxies()},
        session_.programfolder(),
        *this};
}

links::TForm47& TForm1::filedownloader()
{
    if (!form47_) {
        form47_ = new links::TForm47(downloadtoolscontext(), session_.massdownloads(), this);
        form47_->setObjectName(QStringLiteral("TForm47"));
    }
    return *form47_;
}

links::TForm58& TForm1::imagesearchparser()
{
    if (!form58_) {
        form58_ = new links::TForm58(downloadtoolscontext(), session_.imagedownloads(),
                                     session_.workbenchproject(), this);
        form58_->setObjectName(QStringLiteral("TForm58"));
    }
    return *form58_;
}

} // namespace hv::app
