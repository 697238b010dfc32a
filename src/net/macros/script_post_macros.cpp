#include "net/macros/script_post_macros.h"

#include "net/http_client.h"
#include "text/core/line_routines.h"
#include "text/core/text_core.h"
#include "text/files/text_files.h"
#include "text/macros/macro_scanner.h"
#include "text/macros/macro_text_blocks.h"
#include "text/rules/rule_engine.h"

#include <vector>

namespace hv {

namespace {

struct ScriptForm {
    MacroForm macro;
    // Only the first form turns "{linebreak}" into a line break.
    bool linebreakmarker;
};

ScriptForm scriptform(const char* number, bool linebreakmarker)
{
    const QString n = QString::fromLatin1(number);
    MacroForm form;
    form.open = QStringLiteral("<PHP_SCRIPT") + n + u'=';
    form.close = QStringLiteral("</PHP_SCRIPT") + n + u'>';
    form.argument = MacroArgument::before;
    form.argumentend = QStringLiteral(">");
    return ScriptForm{form, linebreakmarker};
}

// The text of a use as the script receives it, one form line per line.
QStringList formlines(QString body, const ScriptForm& form, const QString& linebreak, bool oneline,
                      const RunOptions& opt)
{
    if (oneline) body = replaceall(body, CRLF, linebreak);
    // The client keeps "%" escapes as they are, so the script reads "&" and not a field end.
    body = replaceall(body, QStringLiteral("&"), QStringLiteral("%26"));
    if (form.linebreakmarker) body = replaceallci(body, QStringLiteral("{linebreak}"), CRLF);
    if (opt.opt_use_template && body.contains(QStringLiteral("[IFNIL]")))
        body = expandifnilmacro(body);
    return splitlines(body);
}

QString postscript(const QString& address, const QStringList& lines, RunContext& run,
                   const RequestServices& services)
{
    HttpRequest request = services.newrequest(address, &run.run_stop_flag);
    request.method = HttpRequest::Method::FormPost;
    request.formlines = lines;
    const HttpResponse response = httprequest(request);
    // An error page or a cut-off answer is no answer of the script.
    if (!response.ok) return QString();

    const RunOptions& opt = *run.opt;
    QString answer = joinlines(splitlines(decodebybom(response.body)));
    if (opt.opt_replace_enabled && opt.opt_replace_everywhere)
        answer = searchreplace(answer, opt.opt_replace_rules, opt.opt_replace_ignore_case);
    return trimtext(answer);
}

QString expandscriptposts(const QString& text, const ScriptForm& form, const QString& linebreak,
                          bool oneline, RunContext& run, const RequestServices& services)
{
    // Answers still to be scanned, innermost last: where each ends and how many answers deep
    // its uses stand. Each lies inside the ones before it.
    struct Answer {
        qsizetype end;
        int depth;
    };
    std::vector<Answer> answers;
    QString doc = text;
    qsizetype from = 0;
    for (;;) {
        const MacroMatch m = findmacrouse(doc, form.macro, from);
        if (!m.found()) break;
        while (!answers.empty() && answers.back().end <= m.start) answers.pop_back();
        const int depth = answers.empty() ? 0 : answers.back().depth;

        const QString answer = postscript(
            m.use.argument.toString(),
            formlines(m.use.text.toString(), form, linebreak, oneline, *run.opt), run, services);
        const qsizetype answerend = m.start + answer.size();
        const qsizetype growth = answer.size() - (m.end - m.start);
        // A use that began inside an answer may end beyond it: that answer now ends with this one.
        for (Answer& a : answers) a.end = a.end >= m.end ? a.end + growth : answerend;
        doc.replace(m.start, m.end - m.start, answer);

        if (depth < max_script_answer_depth) {
            answers.push_back({answerend, depth + 1});
            from = m.start;
        } else {
            from = answerend;
        }
    }
    return doc;
}

// The four forms, in their order.
const ScriptForm& form(int number)
{
    static const ScriptForm forms[] = {scriptform("", true), scriptform("_2", false),
                                       scriptform("_3", false), scriptform("_4", false)};
    return forms[number - 1];
}

} // namespace

QString expandphpscriptmacro(const QString& text, const QString& linebreak, bool oneline,
                             RunContext& run, const RequestServices& services)
{
    return expandscriptposts(text, form(1), linebreak, oneline, run, services);
}

QString expandphpscript2macro(const QString& text, const QString& linebreak, bool oneline,
                              RunContext& run, const RequestServices& services)
{
    return expandscriptposts(text, form(2), linebreak, oneline, run, services);
}

QString expandphpscript3macro(const QString& text, const QString& linebreak, bool oneline,
                              RunContext& run, const RequestServices& services)
{
    return expandscriptposts(text, form(3), linebreak, oneline, run, services);
}

QString expandphpscript4macro(const QString& text, const QString& linebreak, bool oneline,
                              RunContext& run, const RequestServices& services)
{
    return expandscriptposts(text, form(4), linebreak, oneline, run, services);
}

} // namespace hv
