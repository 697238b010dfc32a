/*
 * Turns selections in a page into start and end markers, and finds those markers again from their
 * texts and occurrence numbers. setcode builds two parallel texts, one searched with CR LF breaks
 * and one shown with single LF breaks, plus the break tables that convert positions between them.
 * setstart and setend go from a selection to the fields, drawafterskip goes from the fields back
 * to positions, so both directions must count occurrences alike. Successful changes end in draw,
 * which rebuilds the colours from the gran_ positions and lengths. The page comes first, since
 * selections in it are clamped to the view's length.
 */
#include "setup/marker_model.h"

#include "text/core/text_core.h"
#include "text/rules/wildcard_markers.h"

#include <algorithm>

namespace hv::setup {

namespace {

const QString skipword = QStringLiteral("{skip}");
// Divides the concrete start from the concrete end in the result of resolveskipmarkers.
const QString sepword = QStringLiteral("{SEP}");
const QString brword = QStringLiteral("{br}");

bool isinteger(const QString& text)
{
    // toInt clears ok for empty text, for text that is no number and for values outside int;
    // drawafterskip then puts the field back to 0.
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// Every line break as CR LF: lone CR and lone LF included.
QString crlftext(const QString& page)
{
    QString out;
    out.reserve(page.size() + page.size() / 16);
    for (qsizetype i = 0; i < page.size(); ++i) {
        const QChar c = page[i];
        if (c == CR) {
            out += CRLF;
            // Steps over the LF of a complete pair, which would otherwise count as a second break.
            if (i + 1 < page.size() && page[i + 1] == LF) ++i;
        } else if (c == LF) {
            out += CRLF;
        } else {
            out += c;
        }
    }
    return out;
}

QString skipmessage(MarkerSide side)
{
    return side == MarkerSide::start
               ? QStringLiteral("Макрос {skip} может применяться только \"внутри\" начала "
                                "парсинга! Выделите нужную часть и попытайтесь снова.")
               : QStringLiteral("Макрос {skip} может применяться только \"внутри\" конца "
                                "парсинга! Выделите нужную часть и попытайтесь снова.");
}

} // namespace

QString markerofselection(const QString& selected)
{
    // Only CR LF pairs are replaced, so the text has to come from the code text, not from the
    // view.
    return replaceall(selected, CRLF, brword);
}

QString markertext(const QString& marker)
{
    return replaceall(marker, brword, CRLF);
}

QString nameprompt(const QString& name)
{
    // The trailing space belongs to the prefix: without it the name is not a default one and is
    // returned unchanged.
    const QString defaultname = QStringLiteral("границы парсинга ");
    if (!name.startsWith(defaultname)) return name;
    return QStringLiteral("(") + name.mid(defaultname.size()) + QStringLiteral(") ");
}

MarkerModel::MarkerModel(const QString& page)
{
    setcode(page);
}

// Nothing is located or drawn again here: positions, lengths and colours describe the former page
// until the next command or drawafterskip.
void MarkerModel::setcode(const QString& page)
{
    code_ = crlftext(page);
    view_.clear();
    view_.reserve(code_.size());
    crs_.clear();
    viewbreaks_.clear();
    for (qsizetype i = 0; i < code_.size(); ++i) {
        // After crlftext an LF follows each CR, so the CR alone identifies a break. For "a", CR,
        // LF, "b" both tables get the index 1 and the view has three characters.
        if (code_[i] == CR) {
            crs_.push_back(int(i));
            viewbreaks_.push_back(int(view_.size()));
            view_ += LF;
            ++i; // its LF
        } else {
            view_ += code_[i];
        }
    }
}

// --- coordinates

int MarkerModel::crsbefore1(int p) const
{
    // CR characters at positions 1 .. p - 1.
    return int(std::lower_bound(crs_.begin(), crs_.end(), p - 1) - crs_.begin());
}

int MarkerModel::viewbreaksbefore(int v) const
{
    // A break at `v` itself is not counted. The binary search relies on setcode filling the table
    // in ascending order.
    return int(std::lower_bound(viewbreaks_.begin(), viewbreaks_.end(), v) - viewbreaks_.begin());
}

int MarkerModel::codetoview(int p) const
{
    // Position 0, the searches' "not found", becomes 0 like the first character. In "a", CR, LF,
    // "b" the "b" at 4 gives 3 - 1 = 2, while CR and LF both give 1.
    if (p < 1) return 0;
    return (p - 1) - crsbefore1(p);
}

int MarkerModel::viewtocode(int v) const
{
    // The view's length is a valid position and gives codelength() + 1, so the end of a selection
    // converts too. In "a", break, "b" position 2 gives 2 + 1 + 1 = 4, and the break at 1 gives
    // its CR at 2.
    v = std::clamp(v, 0, viewlength());
    return v + viewbreaksbefore(v) + 1;
}

QString MarkerModel::codeofselection(int selstart, int sellength) const
{
    selstart = std::clamp(selstart, 0, viewlength());
    sellength = std::clamp(sellength, 0, viewlength() - selstart);
    // Both ends are converted, because the view length leaves out the CR characters: selecting "a"
    // and its break, length 2, runs from 1 to 4 and yields three characters.
    const int from = viewtocode(selstart);
    const int to = viewtocode(selstart + sellength);
    return copy1(code_, from, to - from);
}

int MarkerModel::viewlengthof(const QString& text) const
{
    return int(text.size() - text.count(CRLF));
}

// The position of the occurrence of `what` that has `number` occurrences before it, scanning
// from `from`; overlapping occurrences count, as in the cutter. 0 when there is none.
int MarkerModel::occurrence1(const QString& what, int from, int number) const
{
    int p = pos1(what, code_, std::max(from, 1));
    // Moving on by one character finds overlapping occurrences: "aa" in "aaaa" with number 2 is at
    // position 3. Number 0 keeps the first hit.
    for (int k = 0; p > 0 && k < number; ++k) p = pos1(what, code_, p + 1);
    return p;
}

// The number of positions from `from` up to before `upto` at which `what` begins.
int MarkerModel::countbetween1(const QString& what, int from, int upto) const
{
    int count = 0;
    // The counterpart of occurrence1: for the "aa" at position 3 of "aaaa" it counts those at 1
    // and 2, and that 2 leads occurrence1 back to 3.
    for (int p = pos1(what, code_, std::max(from, 1)); p > 0 && p < upto;
         p = pos1(what, code_, p + 1))
        ++count;
    return count;
}

// The start text that a start marker with "{skip}" stands for at its occurrence; the start
// text itself without one.
QString MarkerModel::concretestart(const QString& start) const
{
    if (!start.contains(skipword)) return start;
    const QString concrete =
        resolveskipmarkers(start, QString(), code_, startnumber.toInt(), endnumber.toInt());
    const qsizetype sep = concrete.indexOf(sepword);
    return sep < 0 ? concrete : concrete.left(sep);
}

QString MarkerModel::concreteend(const QString& start, const QString& end) const
{
    // An end without "{skip}" is used as it is. If the resolved text has no separator the end is
    // empty, and setstart then stores the number 0.
    if (!end.contains(skipword)) return end;
    const QString concrete =
        resolveskipmarkers(start, end, code_, startnumber.toInt(), endnumber.toInt());
    const qsizetype sep = concrete.indexOf(sepword);
    return sep < 0 ? QString() : concrete.mid(sep + sepword.size());
}

// --- commands

void MarkerModel::dropend()
{
    // Lies behind any view position, as the code is never shorter than the view. draw clamps it,
    // so the content is black down to the page's end.
    gran_end_pos = codelength() + 7;
    gran_end_len = 0;
    endnumber = QStringLiteral("0");
    endmarker.clear();
    endfound_ = false;
}

QString MarkerModel::setstart(int selstart, int sellength)
{
    selstart = std::clamp(selstart, 0, viewlength());
    sellength = std::clamp(sellength, 0, viewlength() - selstart);
    // 1.
    if (sellength == 0) return noselectionmessage;
    // 2.
    gran_start_pos = selstart;
    gran_start_len = sellength;
    // 3. A start behind the end drops the end.
    if (gran_end_pos < gran_start_pos + gran_start_len) dropend();
    // 4. Every occurrence of the selected text that begins before it.
    const int from = viewtocode(selstart);
    const int after = viewtocode(selstart + sellength);
    const QString selected = copy1(code_, from, after - from);
    startnumber = QString::number(countbetween1(selected, 1, from));
    startposition = QString::number(selstart);
    // 5.
    startmarker = markerofselection(selected);
    // 6.
    draw();
    setend_enabled = true;
    // 7. The end's number counted again from behind the new start.
    if (!endmarker.isEmpty()) {
        // startnumber already holds the new value here, so a "{skip}" in the end is resolved
        // against the new start.
        const QString end = concreteend(selected, markertext(endmarker));
        const int endat = viewtocode(std::min(gran_end_pos, viewlength()));
        endnumber = QString::number(end.isEmpty() ? 0 : countbetween1(end, after, endat));
    }
    return {};
}

QString MarkerModel::setend(int selstart, int sellength)
{
    selstart = std::clamp(selstart, 0, viewlength());
    sellength = std::clamp(sellength, 0, viewlength() - selstart);
    // 1.
    if (sellength == 0) return noselectionmessage;
    // 2.
    int startview = startposition.toInt();
    gran_end_pos = selstart;
    // 3. An end before the start drops the start.
    if (selstart < gran_start_pos + gran_start_len) {
        // An end that merely overlaps the start drops it too: a start at 5 of length 3 goes for a
        // selection at 7 but stays for one at 8. With everything at 0 the end is counted from the
        // first character.
        gran_start_pos = 0;
        gran_start_len = 0;
        startmarker.clear();
        startnumber = QStringLiteral("0");
        startposition = QStringLiteral("0");
        startview = 0;
    }
    // 4.
    gran_end_len = sellength;
    // 5.
    const QString starttext = concretestart(markertext(startmarker));
    // 6. Every occurrence of the selected text that begins between the content and it.
    const int contentstart = viewtocode(startview) + int(starttext.size());
    const int from = viewtocode(selstart);
    const int after = viewtocode(selstart + sellength);
    const QString selected = copy1(code_, from, after - from);
    // The content begins behind the concrete start text, measured in code characters: a "{br}"
    // takes four in the field but two here.
    endnumber = QString::number(countbetween1(selected, contentstart, from));
    // 7.
    endmarker = markerofselection(selected);
    gran_end_breaks = crsbefore1(from);
    endfound_ = true;
    draw();
    return {};
}

QList<int> MarkerModel::drawafterskip(LocateFrom trigger)
{
    // 1.
    if (!isinteger(startnumber)) startnumber = QStringLiteral("0");
    if (!isinteger(endnumber)) endnumber = QStringLiteral("0");
    const int startno = startnumber.toInt();
    const int endno = endnumber.toInt();
    // 2. Markers with "{skip}" are sought through their concrete texts.
    QString start = markertext(startmarker);
    QString end = markertext(endmarker);
    const bool startskip = start.contains(skipword);
    const bool endskip = end.contains(skipword);
    if (startskip || endskip) {
        const QString concrete = resolveskipmarkers(start, end, code_, startno, endno);
        const qsizetype sep = concrete.indexOf(sepword);
        // Only a side that contains "{skip}" takes its resolved part; the other keeps its own
        // text.
        if (startskip) start = sep < 0 ? concrete : concrete.left(sep);
        if (endskip) end = sep < 0 ? QString() : concrete.mid(sep + sepword.size());
    }
    // 3.
    gran_end_pos = viewlength();
    gran_end_len = 0;
    gran_start_pos = 0;
    gran_start_len = 0;
    startposition.clear();
    endfound_ = false;
    // 4. An empty start counts as found before the first character.
    int startat = 0;
    int startlength = 0;
    if (!start.isEmpty()) {
        // A start that is not found leaves position and length at 0, so the end is then searched
        // from the first character, as with an empty start.
        startat = occurrence1(start, 1, startno);
        if (startat > 0) startlength = int(start.size());
    }
    // 5. A missing or empty end lies behind the last character.
    int endat = codelength() + 1;
    bool endfound = false;
    if (!end.isEmpty()) {
        const int at = occurrence1(end, startat + startlength, endno);
        if (at > 0) {
            endat = at;
            endfound = true;
        }
    }
    // 6.
    QList<int> caret;
    if (endat >= startat + startlength) {
        gran_start_pos = codetoview(startat);
        gran_end_pos = codetoview(endat);
        gran_end_breaks = crsbefore1(endat);
        // An end that was not found gets length 0, so nothing is painted fuchsia.
        gran_end_len = endfound ? viewlengthof(end) : 0;
        endfound_ = endfound;
        startposition = QString::number(gran_start_pos);
        if (startat > 0) gran_start_len = viewlengthof(start);
        if (gran_start_pos != 0 && trigger != LocateFrom::endfield)
            caret = {viewlength(), gran_start_pos};
        draw();
        setend_enabled = true;
    }
    // 7.
    if (trigger == LocateFrom::endfield) caret = {gran_end_pos};
    return caret;
}

SkipInsertion MarkerModel::insertskip(MarkerSide side, int selstart, int sellength)
{
    // A reference, so the replacement below changes the model's field itself. The selection counts
    // characters of this field, not view positions.
    QString& field = side == MarkerSide::start ? startmarker : endmarker;
    SkipInsertion result;
    // 1.
    if (field.isEmpty()) {
        result.message = side == MarkerSide::start
                             ? QStringLiteral("Сначала задайте начало парсинга!")
                             : QStringLiteral("Сначала задайте конец парсинга!");
        return result;
    }
    // 2. One "{skip}" per marker: point at the one there is.
    if (const qsizetype at = field.indexOf(skipword); at >= 0) {
        result.action = SkipInsertion::Action::selectexisting;
        result.selstart = int(at);
        result.sellength = int(skipword.size());
        return result;
    }
    // 3. Only inside the marker.
    selstart = std::clamp(selstart, 0, int(field.size()));
    sellength = std::clamp(sellength, 0, int(field.size()) - selstart);
    // Text must remain on both sides: in a field of six characters a selection at 2 of length 2 is
    // accepted, one of length 4 reaches the end and is refused. Length 0 inside the field just
    // inserts.
    if (selstart == 0 || selstart + sellength >= field.size()) {
        result.message = skipmessage(side);
        return result;
    }
    // 4.
    field.replace(selstart, sellength, skipword);
    // Locates with the changed field and the present numbers; the caret moves it returns are not
    // used.
    drawafterskip();
    result.action = SkipInsertion::Action::inserted;
    return result;
}

QList<int> MarkerModel::showstart() const
{
    // Position 0 also stands for "no start", so a start at the very beginning gives no moves
    // either.
    if (gran_start_pos == 0) return {};
    return {viewlength(), gran_start_pos};
}

QList<int> MarkerModel::showend() const
{
    // The position alone does not tell whether there is an end: after reset it lies behind the
    // page, and after a failed search at the view's end.
    if (!endfound_ || gran_end_pos == 0) return {};
    return {0, gran_end_pos};
}

void MarkerModel::reset()
{
    gran_end_pos = codelength() + 7;
    gran_end_len = 0;
    gran_start_pos = 0;
    gran_start_len = 0;
    endfound_ = false;
    // draw reads only the positions and lengths, so these must be cleared before it; the fields
    // may follow.
    draw();
    startmarker.clear();
    endmarker.clear();
    startnumber = QStringLiteral("0");
    startposition = QStringLiteral("0");
    endnumber = QStringLiteral("0");
}

// `TForm5.draw`: gray, the start red, the end fuchsia and the content between them black; all
// black without markers.
void MarkerModel::draw()
{
    const int length = viewlength();
    // Clamping cuts ranges to the view and discards empty or negative ones, such as the content
    // when the end lies before it.
    auto range = [&](int from, int count, MarkerColour colour) {
        from = std::clamp(from, 0, length);
        count = std::clamp(count, 0, length - from);
        if (count > 0) colours_.append({from, count, colour});
    };
    colours_.clear();
    ++drawings_;
    if (gran_start_len == 0 && gran_end_len == 0) {
        range(0, length, MarkerColour::black);
        return;
    }
    // The order matters, as later ranges cover earlier ones. With length 20, start 2 of length 3
    // and end 10 of length 4: gray 0 to 20, black 5 to 10, red 2 to 5, fuchsia 10 to 14.
    range(0, length, MarkerColour::gray);
    const int contentstart = gran_start_pos + gran_start_len;
    range(contentstart, gran_end_pos - contentstart, MarkerColour::black);
    range(gran_start_pos, gran_start_len, MarkerColour::red);
    range(gran_end_pos, gran_end_len, MarkerColour::fuchsia);
}

} // namespace hv::setup
