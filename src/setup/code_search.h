#pragma once
// The boundary editor's code search, without the window: a search that ignores the case of the
// Russian and Latin letters (lowercasetext) in the code text, giving selections in the code view,
// and the reduction of a clicked link or text to what the code holds.
//
// Code text: the page with CR LF line ends, positions from 1. Code view: the text control's
// positions from 0, a line break counted once.

#include <QString>

#include <optional>

namespace hv::setup {

// A selection in the code view.
struct CodeViewSelection {
    int start = 0;
    int length = 0;
    bool operator==(const CodeViewSelection&) const = default;
};

class CodeSearch {
public:
    // The code text to search; kept lower-cased.
    void setcode(const QString& codetext);

    // A change of the search field, and Enter in it: the first place of text in the code. The
    // last hit is forgotten first, also when nothing is found.
    std::optional<CodeViewSelection> searchfromstart(const QString& text);
    // "v" and Ctrl+F: the next place after the last hit; after the last place the first one
    // again. Nothing changes when the text occurs nowhere.
    std::optional<CodeViewSelection> findnext(const QString& text);

    // Whether text occurs in the code, letter case ignored; an empty text never does.
    bool occurs(const QString& text) const;

    // code_search_pos: code text position of the last hit (0: the start); code_search_breaks:
    // the line feeds before it.
    int code_search_pos = 0;
    int code_search_breaks = 0;

private:
    std::optional<CodeViewSelection> walk(const QString& text, int from);

    QString lowercode_;
};

// The click to code: a clicked element's value (its absolute link or its trimmed text) loses
// one trailing "\" or "/", then its leading parts up to each "/" while the rest does not occur
// in the code, so a link the page writes relative is found by its trailing part. `search` says
// whether a text occurs in the code. The value stays as it was when nothing would be left.
QString clickedvalueincode(const QString& value, const CodeSearch& search);

} // namespace hv::setup
