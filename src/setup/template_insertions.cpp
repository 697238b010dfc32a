/*
 * Turns box entries, caret positions and boundary numbers into plain strings and offsets, without
 * touching an editor or menu. A colour or size choice passes through htmlcolour or fontsize into a
 * TagWrap, whose caret offset counts back from the end of the inserted text. wordatcaret finds the
 * range such a tag can wrap when nothing is selected. The additional macros are one constant table
 * handed out by extramacros; nothing else is shared, so the functions can be called in any order.
 */
#include "setup/template_insertions.h"

namespace hv::setup {

// The last four names are matched letter for letter in htmlcolour; respelling one only here would
// send it into the tag unconverted.
QStringList colourboxnames()
{
    return {QStringLiteral("Black"), QStringLiteral("Maroon"),      QStringLiteral("Green"),
            QStringLiteral("Olive"), QStringLiteral("Navy"),        QStringLiteral("Purple"),
            QStringLiteral("Teal"),  QStringLiteral("Gray"),        QStringLiteral("Silver"),
            QStringLiteral("Red"),   QStringLiteral("Lime"),        QStringLiteral("Yellow"),
            QStringLiteral("Blue"),  QStringLiteral("Fuchsia"),     QStringLiteral("Aqua"),
            QStringLiteral("White"), QStringLiteral("Money Green"), QStringLiteral("Sky Blue"),
            QStringLiteral("Cream"), QStringLiteral("Medium Gray")};
}

QString htmlcolour(const QString& boxname)
{
    // The toolkit's extended colours have no HTML names ("Sky Blue" would even hold a blank).
    if (boxname == u"Money Green") return QStringLiteral("#C0DCC0");
    if (boxname == u"Sky Blue") return QStringLiteral("#A6CAF0");
    if (boxname == u"Cream") return QStringLiteral("#fffbf0");
    if (boxname == u"Medium Gray") return QStringLiteral("#a0a0a4");
    // Everything else passes through unchanged, an unknown or empty name included; nothing is
    // validated here.
    return boxname;
}

// Each item must start with the bare size and a space, because fontsize cuts there; the points in
// brackets are for the reader only.
QStringList sizeboxitems()
{
    return {QStringLiteral("1 (8 пт)"),  QStringLiteral("2 (10 пт)"), QStringLiteral("3 (12 пт)"),
            QStringLiteral("4 (14 пт)"), QStringLiteral("5 (18 пт)"), QStringLiteral("6 (24 пт)"),
            QStringLiteral("7 (36 пт)")};
}

// "3 (12 пт)" has its first space at index 1 and gives "3". Text without a space gives an empty
// string, so pass the whole item.
QString fontsize(const QString& boxtext)
{
    const qsizetype space = boxtext.indexOf(u' ');
    return space < 0 ? QString() : boxtext.left(space);
}

// "Sky Blue" gives color="#A6CAF0", "Red" gives color="Red". The zero leaves the caret behind the
// closing tag.
TagWrap colourtag(const QString& boxname)
{
    return {QStringLiteral("<font color=\"") + htmlcolour(boxname) + QStringLiteral("\">"),
            QStringLiteral("</font>"), 0};
}

TagWrap sizetag(const QString& boxtext)
{
    return {QStringLiteral("<font size=\"") + fontsize(boxtext) + QStringLiteral("\">"),
            QStringLiteral("</font>"), 0};
}

// The offset counts from the end, so it must step over the closing text and the selection before
// reaching the opening. For "[REPLACE(|)]" with back 3, four selected characters and the ten of
// "[/REPLACE]", it is 10 + 4 + 3 = 17: the caret lands between "(" and "|". A wrong `selected`
// shifts it by the difference.
TagWrap caretinopening(const QString& opening, const QString& closing, int selected, int back)
{
    return {opening, closing, int(closing.size()) + selected + back};
}

bool iswordcharacter(QChar c)
{
    const char16_t u = c.unicode();
    // One unbroken range from "A" to "я", so it also takes in the square brackets and the
    // underscore between the Latin cases. A blank, "<", ">" and "/" lie below it and end a word.
    return (u >= 0x41 && u <= 0x44F) || (u >= u'0' && u <= u'9') || u == u'-';
}

std::optional<WordRange> wordatcaret(const QString& text, int caret)
{
    // Both neighbours of the caret are read next, so it must stand strictly inside the text; this
    // also turns away empty text.
    if (caret <= 0 || caret >= text.size()) return std::nullopt;
    // A caret at a word's edge selects nothing: in "ab cd", caret 2 has "b" before it but a blank
    // after it.
    if (!iswordcharacter(text[caret - 1]) || !iswordcharacter(text[caret])) return std::nullopt;
    // Both ends start at the caret and grow outwards, `end` being exclusive. In "ab cd", caret 4
    // gives start 3 and end 5, so the range is {3, 2}.
    int start = caret - 1;
    while (start > 0 && iswordcharacter(text[start - 1])) --start;
    int end = caret;
    while (end < text.size() && iswordcharacter(text[end])) ++end;
    return WordRange{start, end - start};
}

QString boundarymenucaption(int n, const QString& name)
{
    // The ampersand marks the key Qt underlines: boundary 3 answers to "3". The number is put into
    // the suffix alone, so a "%1" inside the name stays as it is.
    if (n <= 9) return name + QStringLiteral(" (&%1)").arg(n);
    // A mnemonic is a single character, so ten takes the still free "0"; later numbers are shown
    // without a key.
    if (n == 10) return name + QStringLiteral(" (1&0)");
    return name + QStringLiteral(" (%1)").arg(n);
}

namespace {

using A = ExtraAction;
// clang-format off
const ExtraMacro extras[] = {
    {u"<GETMORECONTENT>", u"вставить макрос", A::builderpanel, u"", u"", 0},
    {u"<GETMORECONTENT>", u"настроить макрос", A::settingswindow, u"TForm69", u"", 0},
    {u"", u"[GETMORECYCLECONTENT]", A::wrapatend, u"[GETMORECYCLECONTENT][URL]",
     u"[/URL][START][/START][END][/END][TOSTART][/TOSTART][TOEND][/TOEND][PARAMS][/PARAMS][SEP]{br}[/SEP][/GETMORECYCLECONTENT]", 0},
    {u"", u"", A::separator, u"", u"", 0},
    {u"", u"<HV_HEADER!>", A::headermacro, u"", u"", 0},
    {u"", u"<HV_AUTO_HEADER!>", A::insert, u"<HV_AUTO_HEADER!>", u"", 0},
    {u"", u"<HV_DOCPATH!> (ссылка на загружаемый документ)", A::insert, u"<HV_DOCPATH!>", u"", 0},
    {u"[INT_ID]", u"вставить макрос [INT_ID] (номер товара, ID)", A::insert, u"[INT_ID]", u"", 0},
    {u"[INT_ID]", u"настроить макрос", A::settingswindow, u"TForm76", u"", 0},
    {u"[COUNT]", u"вставить макрос [COUNT] (увеличивающееся число, сбрасывается с каждым следующим документом)", A::insert, u"[COUNT]", u"", 0},
    {u"[COUNT]", u"настроить макрос", A::settingswindow, u"TForm87", u"", 0},
    {u"", u"[PARAM] (берется из ссылок после текста [PARAM]:)", A::insert, u"[PARAM]", u"", 0},
    {u"", u"", A::separator, u"", u"", 0},
    {u"", u"DOCSNAMES_имя (задание имен файлов сохраняемых документов)", A::insert, u"DOCSNAMES_", u"", 0},
    {u"", u"DOWNLOADFILENAMES_ (задание имен файлов загружаемых макросом <DOWNLOADFILE>)", A::insert, u"DOWNLOADFILENAMES_", u"", 0},
    {u"", u"IMAGESPATH_имя папки или путь (задание папки для картинок)", A::insert, u"IMAGESPATH_", u"", 0},
    {u"", u"IMAGESNAMES_имя (задание имен файлов картинок)", A::insert, u"IMAGESNAMES_", u"", 0},
    {u"", u"", A::separator, u"", u"", 0},
    {u"", u"[DIGIFILTER]...[/DIGIFILTER] (фильтрация документов по условию (чило больше/меньше/равно))", A::wrap, u"[DIGIFILTER]", u"[/DIGIFILTER]", 0},
    {u"", u"<PHP_SCRIPT_3>", A::wrapatend, u"<PHP_SCRIPT_3=http://>data=", u"</PHP_SCRIPT_3>", 0},
    {u"", u"<PHP_SCRIPT_4>", A::wrapatend, u"<PHP_SCRIPT_4=http://>data=", u"</PHP_SCRIPT_4>", 0},
    {u"", u"<STRTOINTID>...</STRTOINTID> (преобразовать текст в числовой ID)", A::wrap, u"<STRTOINTID>", u"</STRTOINTID>", 0},
    {u"", u"[FIRST_REPLACE(что заменить|на что заменить)]...[/FIRST_REPLACE]", A::wrap, u"[FIRST_REPLACE(|)]", u"[/FIRST_REPLACE]", 3},
    {u"", u"[BEFORE_IMG_REPLACE(что заменить|на что заменить)]...[/BEFORE_IMG_REPLACE]", A::wrap, u"[BEFORE_IMG_REPLACE(|)]", u"[/BEFORE_IMG_REPLACE]", 3},
    {u"", u"[REPLACE(что заменить|на что заменить)]...[/REPLACE]", A::wrap, u"[REPLACE(|)]", u"[/REPLACE]", 3},
    {u"", u"[DELTAGS:]...[/DELTAGS]", A::wrap, u"[DELTAGS:]", u"[/DELTAGS]", 1},
    {u"", u"[HTMTOTXT:]...[/HTMTOTXT]", A::wrap, u"[HTMTOTXT:]", u"[/HTMTOTXT]", 1},
    {u"", u"[ONELINE:на что заменить переносы]...[/ONELINE] (преобразовать в одну строку)", A::wrap, u"[ONELINE:]", u"[/ONELINE]", 0},
    {u"", u"[SYN]...[/SYN] (синонимизация)", A::wrapatend, u"[SYN]", u"[/SYN]", 0},
    {u"", u"<IMORE>...</IMORE> (вставка тега <!--more-->)", A::wrapatend, u"<IMORE len=\"250\" //>", u"</IMORE>", 0},
    {u"", u"[WEBASYSTIMG(разделитель)]image.jpg[/WEBASYSTIMG] (image.jpg,image_thm.jpg,image_enl.jpg)", A::wrapatend, u"[WEBASYSTIMG(,)]", u"[/WEBASYSTIMG]", 0},
    {u"Макросы для WP", u"[CATS]рубрика///подрубрика///подподрубрика...[/CATS]", A::wrapatend, u"[CATS]", u"[/CATS]", 0},
    {u"Макросы для WP", u"[COMMENT][NAME]Имя[/NAME][EMAIL]e-mail[/EMAIL]текст комментария[/COMMENT]", A::wrapatend, u"[COMMENT]", u"[/COMMENT]", 0},
    {u"Макросы для WP", u"[POSTMETA]имя произвольного поля///значение произвольного поля[/POSTMETA]", A::wrapatend, u"[POSTMETA]", u"///[/POSTMETA]", 0},
    {u"", u"", A::separator, u"", u"", 0},
    {u"", u"справка по макросам", A::help, u"", u"", 0},
};
// clang-format on

} // namespace

// The view covers a static array, so it stays valid for the whole run, and its length follows the
// table when rows are added. Row order is menu order.
std::span<const ExtraMacro> extramacros()
{
    return extras;
}

} // namespace hv::setup
