#pragma once
// The synonymizer: replaces words and phrases of up to five words by a synonym from the base
// file "data.txt" (one record a line: key, ",", synonym, further fields unused).
//
// A loaded base is read-only and each call keeps its words to itself, so the workbench and all
// the workers of a run can synonymize at the same time without a lock.

#include <QString>

namespace hv::platform {
class Messages;
}

#include <memory>
#include <vector>

namespace hv {

class SynonymBase {
public:
    // "data.txt" in the program folder.
    static QString defaultpath();

    // Reads the base file; on failure returns false with the reason in *error and keeps what
    // was loaded before.
    bool loadbase(const QString& path, QString* error = nullptr);
    // The same from a text already read.
    void loadtext(const QString& text);

    // Number of records (lines) loaded.
    qsizetype synonym_count() const { return qsizetype(records_.size()); }

    // True when the keys stand in ascending order, as the lookup's binary search needs.
    bool isordered() const;

    // The synonym of a key (the empty text for a record without one); nullptr when the key is
    // not in the base.
    const QString* findsynonym(QStringView key) const;

private:
    struct Record {
        QString key;
        QString synonym;
    };
    std::vector<Record> records_;
};

QString synonymize(const QString& text, const SynonymBase& base);

// Rewrites the base file in key order, in the encoding it was read in (UTF-8 with mark when it
// was Unicode), through a temporary file renamed over it, and says so in a message. False with
// the reason in *error when it cannot be read or written; the file is then unchanged.
bool structure(const QString& path, platform::Messages& messages, QString* error = nullptr);

// The start-up sequence: loads the base file and returns the base (the Session keeps it); an
// unreadable file is reported in the error box and gives an empty base; a base out of order
// asks once whether to restructure it, and on Yes restructures and loads it again. The
// questions and reports go to the caller's messages.
std::shared_ptr<const SynonymBase>
loadsynonymbaseatstart(platform::Messages& messages,
                       const QString& path = SynonymBase::defaultpath());

} // namespace hv
