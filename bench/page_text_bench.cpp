// A page's bytes into the text the engine works on (decoded, made inert, its lines joined with
// CR LF): a 100 KB news page in UTF-8 and in Windows-1251, with LF line ends as most servers
// send them. Bytes per second of the page.

#include "engine/page_decoding.h"
#include "text/core/codec1251.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

namespace {

QString newspage()
{
    QString page =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
                       "<title>Новости</title></head>\n<body>\n");
    for (int n = 0; page.size() < 60 * 1024; ++n)
        page += QStringLiteral("<p class=\"text\">Администрация города сообщила, что работы по "
                               "проекту %1 будут завершены к концу года.</p>\n")
                    .arg(n);
    return page + QStringLiteral("</body></html>\n");
}

void BM_PageText(benchmark::State& state, bool utf8)
{
    const QString text = newspage();
    const QByteArray bytes = utf8 ? text.toUtf8() : hv::encode1251(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(hv::engine::pagetext(bytes, hv::engine::InputEncoding::Auto));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK_CAPTURE(BM_PageText, utf8, true);
BENCHMARK_CAPTURE(BM_PageText, windows1251, false);

} // namespace
