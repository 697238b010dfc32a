#pragma once
// Taking links out of a page and cleaning them with the link filters the user sets in the
// filter window. Headless: the filters come as a value read from the settings store at the
// moment of use, so a change in the window takes effect on the next link.

#include <QString>
#include <QStringList>

namespace hv::project {
class SettingsStore;
}

namespace hv::links {

// The filter window's settings, in the order of the filter chain. Number fields stay texts:
// each filter decides what an unreadable number means.
struct LinkFilterSettings {
    bool onlythissite = false;      // CheckBox2: keep links that contain the page host
    bool masktemplate = false;      // CheckBox8: keep links that match the masks
    QString masks;                  // RichEdit1: "*" masks, one a line
    bool matchallmasks = false;     // CheckBox1: every mask must match (else at least one)
    bool removewww = false;         // CheckBox9: every "www.", any letter case
    bool removeparams = false;      // CheckBox10: drop the named query parameters
    QString paramnames;             // Memo1: parameter names, one a line
    bool cuttrailingslash = false;  // CheckBox11: one trailing "/" removed
    bool droptrailingslash = false; // CheckBox3: links ending in "/" dropped
    bool exclude = false;           // CheckBox4: links that match an exclusion mask dropped
    QString exclusions;             // RichEdit2: "*" masks, one a line
    bool onlytrailingslash = false; // CheckBox5: only links ending in "/" kept
    bool length = false;            // CheckBox7: link length between two bounds
    QString lengthfrom;             // Edit2
    QString lengthto;               // Edit3
    bool depth = false;             // CheckBox6: link depth between two bounds
    QString depthfrom;              // Edit13
    QString depthto;                // Edit1
    QString rules;                  // Memo2: search-replace rules "what|with", applied by callers
    bool automaticprefix = true;    // RadioButton3 (else RadioButton4): how relative links resolve
    QString prefix;                 // Edit18: the beginning given to relative links otherwise
};

// The filter window's slots as they stand now.
LinkFilterSettings readlinkfilters(const project::SettingsStore& store);

// TForm9.Button2Click ("сброс фильтров"): every filter switched off and relative links resolved
// automatically; masks, texts, numbers, rules and the prefix stay.
void resetlinkfilters(project::SettingsStore& store);

// What a page address says about the links on it.
struct PageReferences {
    QString folder; // the address up to its last "/" ("http://a.test/d" of "http://a.test/d/p")
    QString parent; // the folder up to its last "/"
    QString host;   // without scheme and leading "www.", up to the first "/"
    QString base;   // scheme, "www." when there was one, and host
};
// From a link-list entry (its "[PARAM]:" part is left out).
PageReferences pagereferences(const QString& pageaddress);

// The zone texts that mark a reference such as "news.ru.html" as a site rather than a file.
QStringList linkrunzones(); // for the link run and its preview
QStringList browserzones(); // the first seven, for gethrefsfromtext

// The href values of the anchors of a page, without duplicates, first kept. With
// `removelinebreaks` CR LF pairs inside a value are taken out.
struct AnchorOptions {
    bool removelinebreaks = true;
};
QStringList collectanchorlinks(const QString& html, AnchorOptions options = {});

// The links made absolute against the page, in place; mail and script links are dropped.
void resolvepagelinks(QStringList& links, const QString& pageaddress, const QStringList& zones,
                      const LinkFilterSettings& settings);

// The depth of a link: 1 for a site root, 2 for a page in it, 3 in a subfolder, ...
// Expressed as the count of "/" that the depth filter compares (depth less one).
int linkdepthcount(const QString& link);

// The part of a page between the (n1+1)-th start marker and the (n2+1)-th end marker after it,
// both compared as written; markers may overlap. Empty when either is not found so often, when
// both markers are empty, or when the end marker is empty. An empty start marker stands at the
// beginning. Negative occurrence numbers count as 0.
QString cutlinkboundary(const QString& page, const QString& startmarker, const QString& endmarker,
                        int n1, int n2);

// The rules of the filter window's search-replace memo as the link run takes them: only a text
// holding "|" is a rule text.
QString linkruletext(const LinkFilterSettings& settings);

// The filter chain of one page of the link run and its preview, in place: the page host test
// (web pages only), links under 3 characters, the filters of performfilters, duplicates,
// "http://" before links without "http", and the rules last (a link they empty is dropped).
void filterrunlinks(QStringList& links, const QString& pagehost, bool webpage,
                    const QString& ruletext, const LinkFilterSettings& settings);

// TForm1.validate_parsing_links: occurrence numbers of the links tab that are not whole
// numbers both become "0", and so does a lower depth bound of the filter window that is not.
void validate_parsing_links(project::SettingsStore& store);

// TForm1.performfilters: one link corrected by the filters, or "" when a filter rejects it.
// The page host, duplicates and the rules are left to the caller.
QString performfilters(const QString& link, const LinkFilterSettings& settings);

// The links of a piece of HTML that the browser took from a page, one a line with CR LF,
// resolved against the page and kept only when they stay on its site.
QString gethrefsfromtext(const QString& html, const QString& pageaddress,
                         const LinkFilterSettings& settings);

} // namespace hv::links
