#include "project/reset_defaults.h"

#include "project/project_services.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"

namespace hv::project {

namespace {

// Sets one slot of store to its value in defaults, as a user's edit would.
void copyslot(const SettingsStore& defaults, SettingsStore& store, const QString& key, Kind kind)
{
    switch (kind) {
    case Kind::flag:
        store.setflag(key, defaults.flag(key));
        break;
    case Kind::caption:
        store.setcaption(key, defaults.caption(key));
        break;
    case Kind::text:
    case Kind::lines:
    case Kind::path:
        store.settext(key, defaults.text(key));
        break;
    case Kind::list:
        store.list(key)->setitems(defaults.list(key)->items());
        break;
    case Kind::number:
        store.setnumber(key, defaults.number(key));
        break;
    case Kind::code:
    case Kind::pair:
    case Kind::page:
        store.setchoice(key, defaults.choice(key));
        break;
    }
}

} // namespace

void resetproject(SettingsStore& store, ProjectServices& services)
{
    // A fresh store holds every default, with the default paths mapped as at start.
    const SettingsStore defaults;

    // 1. The HTTP library back to Indy.
    store.checkbutton(keys::indy_http);
    store.setflag(keys::use_clever_http, false);

    // 2. Every stored setting with a default (the link list waits for step 3), then the
    //    controls the file does not store. Where a handler derives a value, the value is set
    //    explicitly as well, so the end state does not depend on which handlers ran.
    for (const CatalogueEntry& e : catalogue()) {
        const QString key = QString::fromLatin1(e.slot);
        if (!e.reset || key == keys::link_list.view()) continue;
        copyslot(defaults, store, key, e.kind);
        if (key == keys::http_timeout.view()) store.setnumber(keys::http_timeout_ms, 30000);
        if (key == keys::user_agents.view()) loaduseragentstring(store);
    }
    for (const char* key : {"TForm40.CheckBox7", "TForm40.Memo1", "TForm1.CheckBox95",
                            "TForm1.CheckBox96", "TForm1.CheckBox97"}) {
        const QString k = QString::fromLatin1(key);
        copyslot(defaults, store, k, store.kind(k));
    }
    if (!store.flag(keys::keep_run_report)) services.clearrunreport();
    services.scrollpreviewtostart();
    services.clearsavedialogname();
    store.setnumber(keys::opened_cycle_window, 1);
    store.settext(keys::cookie_string, QString());
    store.settext(keys::extra_header_string, QString());
    store.settext(keys::current_project_path, QString());
    syncrequestsettings(store);

    // 3. The open project's state. The undo copy goes before the list, so that the reset
    //    itself cannot be undone through the list's undo.
    store.settext(keys::link_list_undo_text, QString());
    services.stopruns();
    store.settext(keys::thread_count, QStringLiteral("10"));
    services.setmaincaption(projectcaption(untitledproject));
    store.list(keys::link_list)->clear();
    services.setstatuspanel0(QStringLiteral(" элементов к обработке 0"));

    // 4.
    services.focuslinklist();
}

} // namespace hv::project
