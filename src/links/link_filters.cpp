/*
 * Takes links out of a page, makes them absolute and puts them through the user's filters.
 * readlinkfilters copies the store's slots into a plain settings struct, and the other filter
 * functions work from that copy. performfilters judges a single link and answers with an empty
 * string when it is dropped; filterrunlinks applies the same tests to a list, then removes
 * duplicates, adds schemes and runs the rewriting rules. In both, the order of steps matters,
 * because later tests see the link as earlier steps have changed it. gethrefsfromtext chains
 * collecting, resolving and a check against the page's host.
 */
#include "links/link_filters.h"

#include "project/settings_keys.h"
#include "project/settings_store.h"
#include "project/store_listeners.h"
#include "text/core/letter_case.h"
#include "text/core/text_core.h"
#include "text/rules/regex_dialect.h"
#include "text/rules/rule_engine.h"
#include "text/url/url_links.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace hv::links {

namespace {

// The filter window's slots.
constexpr char16_t onlythissitekey[] = u"TForm9.CheckBox2";
constexpr char16_t masktemplatekey[] = u"TForm9.CheckBox8";
constexpr char16_t maskskey[] = u"TForm9.RichEdit1";
constexpr char16_t matchallmaskskey[] = u"TForm9.CheckBox1";
constexpr char16_t removewwwkey[] = u"TForm9.CheckBox9";
constexpr char16_t removeparamskey[] = u"TForm9.CheckBox10";
constexpr char16_t paramnameskey[] = u"TForm9.Memo1";
constexpr char16_t cuttrailingslashkey[] = u"TForm9.CheckBox11";
constexpr char16_t droptrailingslashkey[] = u"TForm9.CheckBox3";
constexpr char16_t excludekey[] = u"TForm9.CheckBox4";
constexpr char16_t exclusionskey[] = u"TForm9.RichEdit2";
constexpr char16_t onlytrailingslashkey[] = u"TForm9.CheckBox5";
constexpr char16_t lengthkey[] = u"TForm9.CheckBox7";
constexpr char16_t lengthfromkey[] = u"TForm9.Edit2";
constexpr char16_t lengthtokey[] = u"TForm9.Edit3";
constexpr char16_t depthkey[] = u"TForm9.CheckBox6";
// Edit13 is the lower bound and Edit1 the upper, the same pairing the filter window couples.
constexpr char16_t depthfromkey[] = u"TForm9.Edit13";
constexpr char16_t depthtokey[] = u"TForm9.Edit1";
constexpr char16_t ruleskey[] = u"TForm9.Memo2";
constexpr char16_t automaticprefixkey[] = u"TForm9.RadioButton3";
constexpr char16_t prefixkey[] = u"TForm9.Edit18";

// Both bounds of a from-to pair, with the fallback when either is not a whole number; the
// upper bound is never below the lower.
struct Bounds {
    int from;
    int to;
};
Bounds readbounds(const QString& fromtext, const QString& totext, int fallback)
{
    const std::optional<int> from = project::readint32(fromtext);
    const std::optional<int> to = project::readint32(totext);
    // One unreadable bound discards the other as well: "4" and "" with fallback 3 give 3 to 3.
    if (!from || !to) return {fallback, fallback};
    // "5" and "3" give 5 to 5, so the range is never empty.
    return {*from, std::max(*from, *to)};
}

bool matchesmasks(const QString& link, const QString& masks, bool all)
{
    // Should there be no lines, "all" is true and "any" is false.
    const QStringList lines = splitlines(masks);
    if (all)
        return std::all_of(lines.begin(), lines.end(),
                           [&](const QString& mask) { return matchmask(link, mask); });
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& mask) { return matchmask(link, mask); });
}

void removeduplicates(QStringList& links)
{
    // The set has no order of its own, so the list keeps it: the first of equal links stays in its
    // place. The comparison is by exact case.
    QSet<QString> seen;
    QStringList kept;
    kept.reserve(links.size());
    for (const QString& link : std::as_const(links))
        if (!seen.contains(link)) {
            seen.insert(link);
            kept.append(link);
        }
    links = kept;
}

// Text before the last "/", or nothing when there is none.
QString beforelastslash(const QString& text)
{
    const qsizetype at = text.lastIndexOf(u'/');
    return at < 0 ? QString() : text.left(at);
}

bool containsanyzone(const QString& link, const QStringList& zones)
{
    // pos1 counts from 1 and gives 0 for no match. The zone may stand anywhere in the link, not
    // just at the end of the host.
    return std::any_of(zones.begin(), zones.end(),
                       [&](const QString& zone) { return pos1(zone, link) > 0; });
}

// Mail and script links lead nowhere a link tool can go, however their scheme is written.
bool isnotapage(const QString& link)
{
    // Ten characters are the length of "javascript", the longer of the two, so no more of the link
    // needs lowering.
    const QString head = lowercasetext(link.left(10));
    return head.startsWith(u"mailto:") || head.startsWith(u"javascript");
}

} // namespace

LinkFilterSettings readlinkfilters(const project::SettingsStore& store)
{
    LinkFilterSettings s;
    s.onlythissite = store.flag(onlythissitekey);
    s.masktemplate = store.flag(masktemplatekey);
    s.masks = store.text(maskskey);
    s.matchallmasks = store.flag(matchallmaskskey);
    s.removewww = store.flag(removewwwkey);
    s.removeparams = store.flag(removeparamskey);
    s.paramnames = store.text(paramnameskey);
    s.cuttrailingslash = store.flag(cuttrailingslashkey);
    s.droptrailingslash = store.flag(droptrailingslashkey);
    s.exclude = store.flag(excludekey);
    s.exclusions = store.text(exclusionskey);
    s.onlytrailingslash = store.flag(onlytrailingslashkey);
    s.length = store.flag(lengthkey);
    // The bounds stay text in the settings; readbounds turns them into numbers at use, where the
    // fallback is known.
    s.lengthfrom = store.text(lengthfromkey);
    s.lengthto = store.text(lengthtokey);
    s.depth = store.flag(depthkey);
    s.depthfrom = store.text(depthfromkey);
    s.depthto = store.text(depthtokey);
    s.rules = store.text(ruleskey);
    s.automaticprefix = store.buttonchecked(automaticprefixkey);
    s.prefix = store.text(prefixkey);
    return s;
}

void resetlinkfilters(project::SettingsStore& store)
{
    // Only the switches are cleared. Masks, exclusions, bounds, parameter names, the prefix and
    // the rules keep their texts, so a filter switched on again finds them.
    for (const char16_t* key :
         {masktemplatekey, matchallmaskskey, excludekey, droptrailingslashkey, onlytrailingslashkey,
          depthkey, lengthkey, onlythissitekey, removewwwkey, removeparamskey, cuttrailingslashkey})
        store.setflag(QStringView(key), false);
    store.checkbutton(automaticprefixkey);
}

PageReferences pagereferences(const QString& pageaddress)
{
    const QString entry = getentryurl(pageaddress);
    PageReferences page;
    page.folder = beforelastslash(entry);
    page.parent = beforelastslash(page.folder);

    QString rest = entry;
    QString scheme;
    for (const QString& s : {QStringLiteral("http://"), QStringLiteral("https://")})
        if (rest.startsWith(s)) {
            scheme = s;
            rest = rest.mid(s.size());
            break;
        }
    QString www;
    if (rest.startsWith(u"www.")) {
        www = QStringLiteral("www.");
        rest = rest.mid(4);
    }
    const qsizetype slash = rest.indexOf(u'/');
    page.host = slash < 0 ? rest : rest.left(slash);
    page.base = scheme + www + page.host;
    return page;
}

QStringList linkrunzones()
{
    // The order counts: browserzones takes the first seven, up to ".org", so a zone inserted
    // before that point changes its list too.
    return {QStringLiteral(".ru"),   QStringLiteral(".com"), QStringLiteral(".de"),
            QStringLiteral(".info"), QStringLiteral(".su"),  QStringLiteral(".au"),
            QStringLiteral(".org"),  QStringLiteral(".net"), QStringLiteral(".biz"),
            QStringLiteral(".ws")};
}

QStringList browserzones()
{
    return linkrunzones().mid(0, 7);
}

QStringList collectanchorlinks(const QString& html, AnchorOptions options)
{
    // The tags are found in a lower-cased copy; values come from the page as written. The
    // program's letter case maps one character to one, so positions agree.
    const QString lower = lowercasetext(html);
    const qsizetype size = html.size();
    QStringList links;
    qsizetype from = 0;
    for (;;) {
        // The space belongs to the search text, which keeps tags such as "<abbr" out.
        const qsizetype anchor = lower.indexOf(u"<a ", from);
        if (anchor < 0) break;
        const qsizetype href = lower.indexOf(u"href=", anchor);
        if (href < 0) break;
        const qsizetype opening = href + 5;
        if (opening >= size) break;
        const QChar open = html.at(opening);
        const bool doublequoted = open == u'"';
        const bool quoted = doublequoted || open == u'\'';
        const qsizetype start = quoted ? opening + 1 : opening;

        // The last character of the page is never looked at: a value still open there is
        // not taken, and nothing further can be.
        qsizetype end = -1;
        for (qsizetype i = start; i < size - 1; ++i) {
            const QChar c = html.at(i);
            // A ">" or a double quote ends any value, an apostrophe ends all but double-quoted
            // ones, and a space only unquoted ones. So "a'b" in double quotes is kept whole, while
            // an unquoted a b gives "a".
            if (c == u'"' || c == u'>' || (c == u'\'' && !doublequoted) || (c == u' ' && !quoted)) {
                end = i;
                break;
            }
        }
        if (end < 0) break;
        // An empty attribute gives an empty string, which is listed too; gethrefsfromtext removes
        // such entries.
        QString value = html.mid(start, end - start);
        if (options.removelinebreaks) value.remove(CRLF);
        links.append(value);
        // The end lies beyond the anchor just found, so every round moves forward and the loop
        // comes to an end.
        from = end;
    }
    removeduplicates(links);
    return links;
}

void resolvepagelinks(QStringList& links, const QString& pageaddress, const QStringList& zones,
                      const LinkFilterSettings& settings)
{
    const PageReferences page = pagereferences(pageaddress);
    QStringList resolved;
    resolved.reserve(links.size());
    for (QString link : std::as_const(links)) {
        if (link.startsWith(u"..")) link = page.parent + link.mid(2); // one level only
        if (link.startsWith(u'.')) link = link.mid(1);
        // This must come before the prefixing below, which would hide the scheme at the head of
        // the link.
        if (isnotapage(link)) continue;
        // A link starting with "www" counts as absolute and passes without a scheme;
        // gethrefsfromtext and filterrunlinks add one later.
        const bool relative = !link.startsWith(u"http://") && !link.startsWith(u"https://") &&
                              !link.startsWith(u"www");
        if (relative) {
            if (link.startsWith(u'/'))
                link = (settings.automaticprefix ? page.base : settings.prefix) + link;
            else if (!containsanyzone(link, zones))
                link = (settings.automaticprefix ? page.folder : settings.prefix) + u'/' + link;
        }
        resolved.append(link);
    }
    links = resolved;
}

int linkdepthcount(const QString& link)
{
    QString s = link;
    // The scheme goes first, so that its two slashes are not counted as levels.
    if (s.startsWith(u"http://")) s = s.mid(7);
    if (s.startsWith(u"https://")) s = s.mid(8);
    if (s.startsWith(u"www.")) s = s.mid(4);
    // A "/" among the last two characters closes the address and does not open a level; one
    // at the very beginning counts twice.
    int count = 0;
    for (qsizetype i = 0; i + 2 < s.size(); ++i)
        if (s.at(i) == u'/') count += i == 0 ? 2 : 1;
    return count;
}

QString performfilters(const QString& link, const LinkFilterSettings& settings)
{
    QString s = link;
    if (s.size() < 3) return {};
    if (settings.masktemplate && !matchesmasks(s, settings.masks, settings.matchallmasks))
        return {};
    if (settings.removewww) s = replaceallci(s, QStringLiteral("www."), QString());
    if (settings.removeparams) s = deleteurlparams(s, settings.paramnames);
    // Cutting comes before the two slash tests, so "a.ru/b/" passes the next one as "a.ru/b". Only
    // one slash is cut: "a.ru/b//" still ends in one and is dropped there.
    if (settings.cuttrailingslash && s.endsWith(u'/')) s.chop(1);
    if (settings.droptrailingslash && s.endsWith(u'/')) return {};
    if (settings.exclude)
        for (const QString& mask : splitlines(settings.exclusions))
            if (matchmask(s, mask)) return {};
    if (settings.onlytrailingslash && !s.endsWith(u'/')) return {};
    if (settings.depth) {
        const Bounds depth = readbounds(settings.depthfrom, settings.depthto, 3);
        const int count = linkdepthcount(s);
        // Depth in the settings starts at 1 for a link without counted slashes: bounds 1 to 2 keep
        // counts 0 and 1, and the fallback of 3 keeps only count 2.
        if (count < depth.from - 1 || count > depth.to - 1) return {};
    }
    if (settings.length) {
        const Bounds length = readbounds(settings.lengthfrom, settings.lengthto, 12);
        // Both ends are included, and the length is that of the rewritten link. With unreadable
        // bounds only links of exactly 12 characters remain.
        if (s.size() < length.from || s.size() > length.to) return {};
    }
    return s;
}

QString cutlinkboundary(const QString& page, const QString& startmarker, const QString& endmarker,
                        int n1, int n2)
{
    if (startmarker.isEmpty() && endmarker.isEmpty()) return {};
    // An empty end marker is found where its search begins, which always lies before the cut's
    // beginning: nothing is cut.
    if (endmarker.isEmpty()) return {};
    qsizetype start = 0;
    if (!startmarker.isEmpty()) {
        // Every position is examined in turn, so occurrences may overlap.
        start = -1;
        // n1 is how many matches to pass over, so 0 takes the first; a negative number acts as 0.
        // In "[a][b]" with the markers "[" and "]", n1 = 1 and n2 = 0 find the start at 3 and the
        // end at 5, which cuts "b".
        for (int seen = 0; seen <= std::max(n1, 0); ++seen) {
            start = page.indexOf(startmarker, start + 1);
            if (start < 0) return {};
        }
    }
    // Without a start marker both terms are 0 and the cut begins with the page.
    const qsizetype begin = start + startmarker.size();
    // The end marker is looked for from the character after the start marker's first one
    // (after the first character of the page when there is no start marker).
    qsizetype end = start;
    for (int seen = 0; seen <= std::max(n2, 0); ++seen) {
        end = page.indexOf(endmarker, end + 1);
        if (end < 0) return {};
    }
    // The end marker may be met inside the start marker: with "<b>" and ">" the first match lies
    // at 2, before the beginning at 3, and nothing is cut. n2 = 1 would go on to the next ">".
    return end > begin ? page.mid(begin, end - begin) : QString();
}

QString linkruletext(const LinkFilterSettings& settings)
{
    // Text without a "|" counts as no rules, and the empty result makes filterrunlinks skip the
    // rewriting.
    return settings.rules.contains(u'|') ? settings.rules : QString();
}

void filterrunlinks(QStringList& links, const QString& pagehost, bool webpage,
                    const QString& ruletext, const LinkFilterSettings& s)
{
    // Bounds and exclusions are worked out once, ahead of the loop. An empty optional or an empty
    // list means that the filter is off.
    const std::optional<Bounds> length =
        s.length ? std::optional(readbounds(s.lengthfrom, s.lengthto, 12)) : std::nullopt;
    const std::optional<Bounds> depth =
        s.depth ? std::optional(readbounds(s.depthfrom, s.depthto, 3)) : std::nullopt;
    const QStringList exclusions = s.exclude ? splitlines(s.exclusions) : QStringList();
    QStringList kept;
    kept.reserve(links.size());
    for (QString link : std::as_const(links)) {
        // The host test applies only when the links come from a web page, and sees the link before
        // any rewriting.
        if (s.onlythissite && webpage && pos1(pagehost, link) == 0) continue;
        if (link.size() < 3) continue;
        if (s.masktemplate && !matchesmasks(link, s.masks, s.matchallmasks)) continue;
        if (s.removewww) link = replaceallci(link, QStringLiteral("www."), QString());
        if (s.removeparams) link = deleteurlparams(link, s.paramnames);
        if (s.cuttrailingslash && link.endsWith(u'/')) link.chop(1);
        if (s.droptrailingslash && link.endsWith(u'/')) continue;
        if (std::any_of(exclusions.begin(), exclusions.end(),
                        [&](const QString& mask) { return matchmask(link, mask); }))
            continue;
        if (s.onlytrailingslash && !link.endsWith(u'/')) continue;
        if (length && (link.size() < length->from || link.size() > length->to)) continue;
        if (depth) {
            const int count = linkdepthcount(link);
            if (count < depth->from - 1 || count > depth->to - 1) continue;
        }
        kept.append(link);
    }
    // Done after the loop because its rewriting can make links equal: with slash cutting on,
    // "a.ru/b/" and "a.ru/b" become one.
    removeduplicates(kept);
    // The scheme is added after the length test, so its seven characters do not count there, and
    // before the rules, which thus see it.
    for (QString& link : kept)
        if (pos1(QStringLiteral("http"), link) == 0) link.prepend(u"http://");
    if (!ruletext.isEmpty()) {
        QStringList rewritten;
        rewritten.reserve(kept.size());
        for (const QString& link : std::as_const(kept)) {
            QString replaced;
            try {
                replaced = searchreplace(link, ruletext, true);
            } catch (const RegexError&) {
                // A rule that does not compile changes no link, rather than losing them all.
                replaced = link;
            }
            // A rule can remove a link by leaving nothing of it. The rewritten links are not
            // filtered or checked for duplicates again.
            if (!replaced.isEmpty()) rewritten.append(replaced);
        }
        kept = rewritten;
    }
    links = kept;
}

void validate_parsing_links(project::SettingsStore& store)
{
    using namespace project::keys;
    // The two occurrence numbers are reset together: if either is unreadable, a valid one is set
    // to 0 as well.
    if (!project::readint32(store.text(link_boundary_start_occurrence)) ||
        !project::readint32(store.text(link_boundary_end_occurrence))) {
        store.settext(link_boundary_start_occurrence, QStringLiteral("0"));
        store.settext(link_boundary_end_occurrence, QStringLiteral("0"));
    }
    if (!project::readint32(store.text(link_filter_depth_from)))
        store.settext(link_filter_depth_from, QStringLiteral("0"));
}

QString gethrefsfromtext(const QString& html, const QString& pageaddress,
                         const LinkFilterSettings& settings)
{
    QStringList links = collectanchorlinks(html, {.removelinebreaks = false});
    // Removed before resolving, since an empty link counts as relative and would come out as the
    // page's folder address.
    links.removeIf([](const QString& link) { return link.isEmpty() || link == u"http://"; });
    resolvepagelinks(links, pageaddress, browserzones(), settings);
    // Needed a second time: "x.html" and its full address differ on the page but are equal once
    // resolved.
    removeduplicates(links);
    for (QString& link : links)
        if (pos1(QStringLiteral("http"), link) == 0) link.prepend(u"http://");
    const QString host = pagereferences(pageaddress).host;
    // Only links containing the page's host remain, so this must follow the resolving that gives
    // relative links their host.
    links.removeIf([&](const QString& link) { return pos1(host, link) == 0; });
    return joinlines(links);
}

} // namespace hv::links
