#include "text/tools/list_search.h"

#include "platform/messages.h"
#include "text/core/text_core.h"

namespace hv {

int list_search_position = 0;

namespace {

bool askfromstart(platform::Messages& messages)
{
    return messages.askyesno(QStringLiteral(
        "Повторный поиск не дал результата, хотите повторить поиск от начала документа?"));
}

} // namespace

ListSearchResult findnextlistitem(const QString& text, const QStringList& listitems, bool partial,
                                  int start, platform::Messages& messages)
{
    // The platform's full case mapping, not the program's Russian and Latin table: a search
    // box should fold every letter the user may type.
    QStringList items = listitems;
    for (QString& item : items) item = item.toLower();
    const QString wanted = text.toLower();

    if (start >= items.size()) {
        // The caller shows no "not found" after a No here.
        if (!askfromstart(messages)) return {-1, true};
        start = 0;
    }
    const bool askagain = start > 0;
    for (;;) {
        for (int i = std::max(start, 0); i < items.size(); ++i) {
            const bool hit = partial ? pos1(wanted, items[i]) > 0 : items[i] == wanted;
            if (!hit) continue;
            list_search_position = i + 1;
            return {i, true};
        }
        if (!askagain || !askfromstart(messages)) {
            list_search_position = 0;
            return {-1, false};
        }
        start = 0;
    }
}

QString getlanguagecode()
{
    return QStringLiteral("RU");
}

} // namespace hv
