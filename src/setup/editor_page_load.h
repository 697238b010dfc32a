#pragma once
// Loading the page of the boundary editor: a local file or one GET (with the one retry) made
// like the program's default client, the bytes turned into text by the run's own page-text
// routine and the main-code rules applied, all away from the GUI thread.

#include "engine/run_snapshot.h"
#include "net/request_settings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace hv {
class CookieStore;
}

namespace hv::setup {

struct EditorPageRequest {
    QString address;    // the address to fetch, or the local file's path
    bool local = false; // read the address as a file
    // The first load while the alternative HTTP library is chosen goes through that client.
    bool alternative = false;
    engine::InputEncoding encoding = engine::InputEncoding::Auto;
    QString useragent; // editor_user_agent
    RequestSettingsValues settings;
    CookieStore* cookies = nullptr; // the shared store, used while use_cookie_manager is on
    QString rules;                  // the main-code rules (TForm84.Memo1)
};

struct EditorPage {
    QString text; // CR LF line ends; the failure text when nothing could be loaded
    bool failed = false;
    qsizetype removed = 0; // characters the main-code rules removed (negative: added)
    bool ruled = false;    // the main-code rules ran
};

// The six lines shown when a page cannot be loaded.
QString editorfailuretext();

// The address the editor requests for an entry: "&#039;" and "&#034;" as the characters, and
// for a web address blanks as "%20" and the whole passed through encodeurl.
QString prepareeditoraddress(const QString& entry);

// The URLs of the request and of its retry (empty when there is none) for an address.
struct EditorRequestUrls {
    QString first, retry;
};
EditorRequestUrls editorrequesturls(const QString& address);

// Loads in the calling thread; `stop` aborts a transfer at once.
EditorPage loadeditorpage(const EditorPageRequest& request, const std::atomic<bool>* stop);

// One load at a time on a thread of its own; `loaded` arrives queued in the owner's thread.
// Destroying the loader aborts a load in progress and waits for its thread.
class EditorPageLoader : public QObject {
    Q_OBJECT
public:
    explicit EditorPageLoader(QObject* parent = nullptr);
    ~EditorPageLoader() override;

    // False (and nothing starts) while a load runs.
    bool start(const EditorPageRequest& request);
    bool busy() const { return busy_; }
    void abort();

signals:
    void loaded(const hv::setup::EditorPage& page);

private:
    void join();

    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
    bool busy_ = false;
};

} // namespace hv::setup
