#pragma once
// The boundary editor's markers without the window: the page's code in its two coordinate
// systems, setting the start and end from a selection, locating the markers again from their
// fields, the "{skip}" insertion, showing the markers and the reset.
//
// Code text: the page with CR LF line ends, positions from 1; markers are searched here.
// Code view: what the text control shows, positions from 0, a line break counted once.
// Occurrence numbers are counted as the run's cutter counts them, so that the run cuts exactly
// the text the user marked.

#include <QList>
#include <QString>

#include <vector>

namespace hv::setup {

enum class MarkerColour : quint8 { gray, red, fuchsia, black };

// A stretch of the code view in one colour; later ranges paint over earlier ones.
struct ColourRange {
    int from = 0;
    int length = 0;
    MarkerColour colour = MarkerColour::black;
    bool operator==(const ColourRange&) const = default;
};

enum class MarkerSide { start, end };

// What the "{skip}" button does with a marker field.
struct SkipInsertion {
    enum class Action { refused, selectexisting, inserted };
    Action action = Action::refused;
    QString message;  // refused: the text to show
    int selstart = 0; // selectexisting: the six characters to select in the field
    int sellength = 0;
};

// Where locating came from: the end field moves the caret to the end marker instead.
enum class LocateFrom { other, endfield };

class MarkerModel {
public:
    MarkerModel() = default;
    explicit MarkerModel(const QString& page);

    // The page's code; every line break becomes CR LF. The markers stay as they are.
    void setcode(const QString& page);
    const QString& codetext() const { return code_; }
    const QString& viewtext() const { return view_; }
    int codelength() const { return int(code_.size()); }
    int viewlength() const { return int(view_.size()); }

    // Code text position (1-based) to code view position (0-based), and back.
    int codetoview(int p) const;
    int viewtocode(int v) const;
    // The code text of a code view selection, line breaks as CR LF.
    QString codeofselection(int selstart, int sellength) const;

    // The editor's fields.
    QString startmarker;                       // `Edit1`
    QString endmarker;                         // `Edit2`
    QString startnumber = QStringLiteral("0"); // `Edit3`
    QString endnumber = QStringLiteral("0");   // `Edit5`
    QString startposition;                     // `Edit4`: the start's code view position

    // The located markers, code view positions and lengths.
    int gran_start_pos = 0;
    int gran_start_len = 0;
    int gran_end_pos = 0;
    int gran_end_len = 0;
    int gran_end_breaks = 0;     // line breaks before the end marker
    bool setend_enabled = false; // "задать конец парсинга"

    // `TForm5.Button1Click` and `TForm5.Button2Click` for a code view selection; the message
    // to show when they refuse, else empty.
    QString setstart(int selstart, int sellength);
    QString setend(int selstart, int sellength);

    // `TForm5.drawafterskip`: locate both markers from the fields and colour them. Returns the
    // caret moves that bring the located marker into view, in order.
    QList<int> drawafterskip(LocateFrom from = LocateFrom::other);

    // The colours of the last drawing, and how many drawings there were: locating leaves the
    // colours as they were when the end lies before the start.
    const QList<ColourRange>& colouring() const { return colours_; }
    int drawings() const { return drawings_; }

    // The "{skip}" button of a marker field, with the field's selection.
    SkipInsertion insertskip(MarkerSide side, int selstart, int sellength);

    // Show start and show end: the caret moves, none when the marker is not there.
    QList<int> showstart() const;
    QList<int> showend() const;

    // "сброс" after the user confirmed.
    void reset();

private:
    // 1-based helpers in the code text.
    int occurrence1(const QString& what, int from, int number) const;
    int countbetween1(const QString& what, int from, int upto) const;
    int crsbefore1(int p) const;
    int viewbreaksbefore(int v) const;
    int viewlengthof(const QString& text) const;
    QString concretestart(const QString& start) const;
    QString concreteend(const QString& start, const QString& end) const;
    void dropend();
    void draw();

    QString code_;
    QString view_;
    std::vector<int> crs_;        // 0-based code indexes of CR characters
    std::vector<int> viewbreaks_; // 0-based view indexes of line breaks
    bool endfound_ = false;
    QList<ColourRange> colours_;
    int drawings_ = 0;
};

// A marker from selected code text: line breaks become "{br}".
QString markerofselection(const QString& selected);
// The text a marker stands for: "{br}" becomes CR LF.
QString markertext(const QString& marker);

// The name prompt after an end is set: a default name "границы парсинга 3" becomes "(3) ";
// another name stays as it is.
QString nameprompt(const QString& name);

// Messages of the marking commands.
inline const QString noselectionmessage = QStringLiteral("сначала выделите нужный кусок кода");

} // namespace hv::setup
