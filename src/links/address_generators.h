#pragma once
// The address generators of the generator panel: a template whose "{num}" takes the numbers of
// a range (with "{key}" taking the keywords of the keyword window in turn) or the letters of
// an alphabet.

#include <QString>
#include <QStringList>

namespace hv::links {

struct RangeGeneratorInput {
    QString templ;      // TForm1.Edit1
    QString from;       // TForm1.Edit2
    QString to;         // TForm1.Edit3
    QString step;       // TForm1.Edit4
    bool zeros = false; // "добавлять нули": numbers as wide as "to"
    QString keywords;   // TForm64.RichEdit1, one a line
    // Either box of the keyword window: "[PARAM]:" and the keyword after each keyword's lines.
    bool addparam = false;
    // The scanner queue's variant: "Ё" and "ё" as "Е" and "е" in the template and keywords.
    bool plaine = false;
};

// The lines of a command, or why it made none.
struct GeneratorResult {
    QStringList lines;
    // Shown as an error box: a number field that is not a whole number.
    QString error;
    // Shown as a message: a refused step.
    QString message;
};

// "используя диапазон" and its scanner-queue twin.
GeneratorResult generaterange(const RangeGeneratorInput& input);

enum class Alphabet { LatinCapitals, RussianCapitals, LatinSmall, RussianSmall };
// The letters in their order ("Ё" after "Е", "ё" after "е").
QStringList alphabetletters(Alphabet alphabet);
// "с использованием прописных/строчных букв": one line per letter.
QStringList generateletters(const QString& templ, Alphabet alphabet);

} // namespace hv::links
