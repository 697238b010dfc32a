#pragma once
// Filling a user's template with values in one pass.
//
// The writers that fill a template of the user's (the template export, the static site, the
// content run) used to replace one tag after another over the whole text, so a value put in by
// an earlier tag was searched by the later ones: a document that mentions "<HV_TITLE!>" got the
// title written into it. Here the template alone decides which tags are filled and where; what a
// value brings in is copied and never looked at again.

#include <QString>
#include <QStringView>

#include <vector>

namespace hv {

// A template's tags, found in one left-to-right walk. A tag takes part when it stands in the
// template in its own letter case (as the step-by-step fills asked: `text.contains(tag)` before
// a case-insensitive replace); then every occurrence in any letter case is found. The scan reads
// the text it was given, which must outlive it.
class TagScan {
public:
    TagScan(QStringView text, const std::vector<QString>& tags);

    struct Hit {
        qsizetype at = -1;    // where the tag begins; -1 when no tag follows
        qsizetype length = 0; // its length in the text
        int tag = -1;         // its index in the tags given
    };
    // The first tag taking part that begins at or after `from`; the longest where two begin at
    // one place.
    Hit next(qsizetype from) const;

    // The tag at that index stands in the template in its own letter case.
    bool present(int tag) const { return present_[size_t(tag)] != 0; }

private:
    QStringView text_;
    std::vector<char> present_;
    std::vector<std::vector<char16_t>> folded_;
    QString firsts_;
};

struct TagValue {
    QString tag;
    QString value;
};

// The template with each tag taking part replaced by its value, in one pass.
QString filltags(QStringView text, const std::vector<TagValue>& tags);

} // namespace hv
