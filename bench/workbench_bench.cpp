// The content workbench on generated projects of 1,000 and 10,000 HTML documents (about 20 KB
// of Windows-1251 Russian text each, with headings and pictures) in 100 groups on two levels,
// each with its ".ccp" file. The fixture is written once per run into a temporary folder
// (HV_WORKBENCH_BENCH_DIR keeps it in a folder of your choice). Every row prints its measured
// time; the targets are in the README.

#include "busy_meter.h"
#include "documents/document_session.h"
#include "documents/project_file.h"
#include "documents/workbench_project.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "text/core/codec1251.h"
#include "text/files/text_files.h"
#include "ui_add_files_window.h"
#include "ui_bulk_window.h"
#include "ui_project_tags_window.h"
#include "ui_workbench_window.h"
#include "widgets/code_edit.h"
#include "widgets/code_edit_adapter.h"
#include "workbench/add_files_window.h"
#include "workbench/bulk_window.h"
#include "workbench/document_tree_model.h"
#include "workbench/highlight_pass.h"
#include "workbench/project_tags_window.h"
#include "workbench/workbench_host.h"
#include "workbench/workbench_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

using namespace hv::documents;

// Times the workbench's models and windows, mostly on a project that fixture writes once for each
// size and that the rows then load from its ".ccp" file. Each row does its setup, runs its own
// QElapsedTimer over the measured part and passes the span to SetIterationTime, so every
// registration needs UseManualTime. Where the work goes on after the call returns, the row pumps
// the event loop until the end is reported, with a BusyMeter alive over the same span. Host stands
// in for the surroundings of the main workbench window and does nothing that would wait for a
// user.
class Host : public hv::workbench::WorkbenchHost {
public:
    void showhtmtotxtsettings() override {}
    void showlinkfilters() override {}
    std::shared_ptr<const hv::SynonymBase> synonyms() const override { return nullptr; }
    void showimagesearch() override {}
    void askfoldername(std::function<void(bool, const QString&)> done) override
    {
        // The callback runs before askfoldername returns, with false and an empty name, so no
        // question is left open during a run.
        done(false, QString());
    }
};

// About 20 KB of Russian news text with two headings and three pictures.
QByteArray documentbytes(int n, int size = 20000)
{
    static const QStringList words = {
        QStringLiteral("новости"),       QStringLiteral("город"),         QStringLiteral("сегодня"),
        QStringLiteral("сообщил"),       QStringLiteral("правительство"), QStringLiteral("года"),
        QStringLiteral("жители"),        QStringLiteral("области"),       QStringLiteral("проект"),
        QStringLiteral("строительство"), QStringLiteral("школа"),         QStringLiteral("дорога")};
    // Seeding with the document number makes the text repeatable: the same n and size give the
    // same bytes in every run, so timings are compared on equal input.
    std::mt19937 random{unsigned(n)};
    QString text = QStringLiteral("<h1>Заголовок статьи %1</h1>\r\n").arg(n);
    int paragraph = 0;
    // Counts characters, which equals bytes here because Windows-1251 stores each character in
    // one. The last paragraph is finished even when it passes the size, so a document is slightly
    // larger than asked.
    while (text.size() < size) {
        text += QStringLiteral("<p>");
        for (int w = 0; w < 60; ++w) text += words[int(random() % words.size())] + QLatin1Char(' ');
        text += QStringLiteral("</p>\r\n");
        // The counter is raised before the test, so a picture and a heading follow paragraphs 6,
        // 12, 18 and so on.
        if (++paragraph % 6 == 0)
            text += QStringLiteral("<img src=\"images/pic%1_%2.jpg\">\r\n<h2>Раздел %2</h2>\r\n")
                        .arg(n)
                        .arg(paragraph);
    }
    return hv::encode1251(text);
}

struct Fixture {
    QString folder;
    QString ccp;
    int documents = 0;
};

QString basefolder()
{
    // Static, so every row shares one folder and it is removed only when the process ends. Both
    // results below end in a slash because callers append names directly.
    static QTemporaryDir temp;
    const QString kept = qEnvironmentVariable("HV_WORKBENCH_BENCH_DIR");
    return kept.isEmpty() ? temp.path() + QLatin1Char('/') : kept + QLatin1Char('/');
}

// 100 groups on two levels (10 with 10 subgroups each), the documents spread over the
// subgroups; written once.
const Fixture& fixture(int documents)
{
    // Filled on the first request for a size. References into a std::map stay valid when other
    // sizes are added later, so a row may hold on to the one returned.
    static std::map<int, Fixture> made;
    auto it = made.find(documents);
    if (it != made.end()) return it->second;
    Fixture f;
    f.folder = basefolder() + QStringLiteral("p%1/").arg(documents);
    f.ccp = f.folder + QStringLiteral("project.ccp");
    f.documents = documents;
    QDir().mkpath(f.folder + QStringLiteral("docs"));
    WorkbenchProject project(f.folder);
    project.settext(project.nodeat(0), QStringLiteral("Рубрика 0"));
    std::vector<int> subgroups;
    for (int g = 0; g < 10; ++g) {
        // Group 0 reuses the node the new project already has at position 0, which was renamed
        // above; only the other nine are added.
        const int top =
            g == 0 ? project.nodeat(0) : project.addgroup(QStringLiteral("Рубрика %1").arg(g));
        for (int s = 0; s < 10; ++s)
            subgroups.push_back(
                project.insertsubgroup(top, QStringLiteral("Подрубрика %1").arg(s)));
    }
    for (int d = 0; d < documents; ++d) {
        const QString path = f.folder + QStringLiteral("docs/doc%1.htm").arg(d);
        // In a kept folder the documents of an earlier run are reused, while the project file is
        // written again. After a change to documentbytes such a folder has to be emptied, or the
        // old texts stay in use.
        if (!QFile::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(documentbytes(d));
        }
        // Documents are dealt out in turn: document 257 goes to subgroup 57, which is the eighth
        // subgroup of group 5. With 1,000 documents each subgroup gets 10, with 10,000 it gets
        // 100.
        const int id = project.adddocument(subgroups[size_t(d) % subgroups.size()], path);
        // Attributes are addressed by slot, not by node id, so the id has to be translated first.
        project.setattribute(project.slot(id), TitleField, QStringLiteral("Заголовок %1").arg(d));
        project.setattribute(project.slot(id), TagsField, QStringLiteral("новости,город"));
    }
    // The project built here is dropped on return; what the rows work on is what they load back
    // from this file.
    SaveElevateProj(project, f.ccp);
    return made.emplace(documents, f).first->second;
}

// Summed over the iterations and reported as their mean.
void perdocument(benchmark::State& state, double seconds, int documents)
{
    // The counter is created as zero on first use and then added to, and kAvgIterations divides
    // the sum by the iteration count at the end. Three iterations of 0.5 s over 1,000 documents
    // add 500 each, and 1,500 / 3 reports 500 µs per document.
    benchmark::Counter& c = state.counters["us_per_doc"];
    c.flags = benchmark::Counter::kAvgIterations;
    c.value += seconds * 1e6 / documents;
}

void BM_WorkbenchOpenModel(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        // A new project for each iteration, made before the clock starts, so every load goes into
        // an empty model and neither construction nor destruction is timed.
        WorkbenchProject project(f.folder);
        QElapsedTimer t;
        t.start();
        const ProjectLoad result = LoadElevateProj(project, f.ccp);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        perdocument(state, s, f.documents);
        if (result != ProjectLoad::Loaded) state.SkipWithError("not loaded");
    }
}

void BM_WorkbenchOpenWindow(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        // The window is declared last because it is given references to all of these; destruction
        // in reverse order then takes it down first.
        hv::platform::FakeMessages messages;
        hv::project::SettingsStore store;
        Host host;
        WorkbenchProject project(f.folder);
        hv::workbench::TForm12 window(project, store, messages, f.folder, host);
        window.resize(1200, 800);
        window.show();
        // Lets the empty window finish showing, so its first layout and paint are not charged to
        // the load.
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        // The fake dialogs get the file name before the click, so that the load has its answer
        // ready.
        messages.answerfile(f.ccp);
        window.loadprojectclick();
        // repaint() draws at once instead of queueing a paint, so the time includes drawing the
        // filled tree. The processEvents call after it adds the work the load left in the event
        // queue.
        window.ui->tw1->viewport()->repaint();
        QApplication::processEvents();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        state.counters["nodes"] = project.nodecount();
    }
}

// A changed 200 KB document written back and another loaded, in the shown window.
void BM_WorkbenchSwitch(benchmark::State& state)
{
    const int documents = int(state.range(0));
    // No fixture is made below 1,000 documents: a request for 100 takes the 1,000 fixture and
    // deletes 900 of its documents from the loaded model, leaving the files on disk alone.
    const Fixture& f = fixture(std::max(documents, 1000));
    hv::platform::FakeMessages messages;
    hv::project::SettingsStore store;
    Host host;
    WorkbenchProject project(f.folder);
    LoadElevateProj(project, f.ccp);
    if (documents < f.documents) {
        std::vector<int> extra;
        // The ids are collected first and deleted in one call afterwards, because positions passed
        // to nodeat would shift if nodes went away during the walk.
        for (int i = 0; i < project.nodecount(); ++i) {
            const int id = project.nodeat(i);
            if (!project.isgroup(id) && int(extra.size()) < f.documents - documents)
                extra.push_back(id);
        }
        project.deletenodes(extra);
    }
    const QString big1 = f.folder + QStringLiteral("big1.htm");
    const QString big2 = f.folder + QStringLiteral("big2.htm");
    for (const QString& p : {big1, big2}) {
        QFile file(p);
        // Both files get the same text, since the seed is the same, so a switch in either
        // direction handles equal content. They are rewritten each time the row is set up.
        if (file.open(QIODevice::WriteOnly)) file.write(documentbytes(7, 200000));
    }
    const int group = project.nodeat(0);
    const int a = project.adddocument(group, big1);
    const int b = project.adddocument(group, big2);
    hv::workbench::TForm12 window(project, store, messages, f.folder, host);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    // Document a is opened before the loop, so the first measured switch already has an open
    // document to leave.
    window.selectnode(a);
    window.switchtoselected();
    int target = b;
    for (auto _ : state) {
        // The edit comes before the clock starts: it makes the open document a changed one, so
        // that the switch has something to write back, but typing it is not part of the time.
        window.ui->SynEdit1->setcaret(0);
        window.ui->SynEdit1->replaceselection(QStringLiteral("x"));
        QElapsedTimer t;
        t.start();
        window.selectnode(target);
        window.switchtoselected();
        window.ui->SynEdit1->viewport()->repaint();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Alternates between the two documents, so each iteration leaves the one just edited and
        // the next target is never the one already open.
        target = target == a ? b : a;
    }
    state.counters["nodes"] = project.nodecount();
}

void BM_WorkbenchSaveProject(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    WorkbenchProject project(f.folder);
    LoadElevateProj(project, f.ccp);
    // Saved under another name so that project.ccp, which the other rows load, stays as the
    // fixture wrote it.
    const QString out = f.folder + QStringLiteral("saved.ccp");
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        SaveElevateProj(project, out);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// Every document changed (its cache copy written first), then "сохранить все" in the shown
// window while the GUI thread is watched.
void BM_WorkbenchSaveAll(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        hv::platform::FakeMessages messages;
        hv::project::SettingsStore store;
        Host host;
        WorkbenchProject project(f.folder);
        LoadElevateProj(project, f.ccp);
        QDir().mkpath(f.folder + QStringLiteral("cache"));
        for (int i = 0; i < project.nodecount(); ++i) {
            const int id = project.nodeat(i);
            if (project.isgroup(id)) continue;
            // For a document, text(id) is the path of its file. The copy gives the changed state
            // set on the next line a cache file to go with it; QFile::copy does not overwrite a
            // target that already exists.
            QFile::copy(project.text(id), project.cachefilename(id));
            project.setstate(id, ChangedState);
        }
        hv::workbench::TForm12 window(project, store, messages, f.folder, host);
        window.show();
        QApplication::processEvents();
        // The copies just made are on disk before the measured writes start.
        ::sync();
        state.ResumeTiming();
        // Created only after the window is shown and the disk has settled, so stalls of the setup
        // do not count.
        hv::bench::BusyMeter meter;
        QElapsedTimer t;
        t.start();
        window.saveallclick();
        while (window.session().saveallrunning())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // One more round delivers what was still queued when the run reported its end, and keeps
        // that within the measured time.
        QApplication::processEvents();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        perdocument(state, s, f.documents);
        // Counters live through all iterations of a row, so taking the maximum reports the worst
        // stall of any of them rather than that of the last.
        state.counters["gui_busy_max_ms"] =
            std::max(double(state.counters["gui_busy_max_ms"]), meter.longestms());
        if (window.session().hasunsaved()) state.SkipWithError("documents left unsaved");
    }
}

// The bulk pass through the document API: read, prefix every picture source, write to the
// cache, mark changed.
void BM_WorkbenchBulkPass(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    WorkbenchProject project(f.folder);
    LoadElevateProj(project, f.ccp);
    QDir().mkpath(f.folder + QStringLiteral("cache"));
    ::sync();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // Reading goes through the document interface, while the state changes below need the
        // project itself; both names refer to the same object.
        const DocumentSource& api = project;
        // As the bulk frame and "сохранить все" write: one run of replacements.
        hv::ReplacingRun writes;
        for (int i = 0; i < api.nodecount(); ++i) {
            const int id = api.nodeat(i);
            if (api.isgroup(id)) continue;
            QString text = api.documenttext(id);
            // Only the attribute's opening is matched, so src="images/pic7_6.jpg" keeps its path
            // and gains the host in front of it.
            text.replace(QStringLiteral("src=\""), QStringLiteral("src=\"http://example.com/"));
            project.setstate(id, ChangedState);
            hv::writesidefile(api.cachefilename(id), text, &writes);
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        perdocument(state, s, f.documents);
        // Done after the clock is read, so that the next iteration again starts with no document
        // marked changed. Groups have a state of their own and must not be given that of a
        // document.
        for (int i = 0; i < project.nodecount(); ++i)
            project.setstate(project.nodeat(i),
                             project.isgroup(project.nodeat(i)) ? GroupState : UnchangedState);
    }
}

// The bulk window shown over the whole project: its own copy of the tree, expanded, with every
// document selected.
void BM_WorkbenchBulkWindowShow(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    hv::platform::FakeMessages messages;
    hv::project::SettingsStore store;
    WorkbenchProject project(f.folder);
    LoadElevateProj(project, f.ccp);
    for (auto _ : state) {
        // A new window each time, so that openwindow has to build its tree copy again in every
        // iteration; constructing and closing the window are left out of the time.
        hv::workbench::TForm17 window(store, project, messages, f.folder, {});
        window.resize(1000, 680);
        QElapsedTimer t;
        t.start();
        window.openwindow();
        window.ui->tw2->viewport()->repaint();
        QApplication::processEvents();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        // Lets the reader check that the selection covered the project: it should equal the number
        // of documents in the row.
        state.counters["selected"] = double(window.selectedids().size());
        window.close();
    }
}

// A folder of N small document files, listed in the add-files window and added all at once
// (nothing selected), while the GUI thread is watched.
void BM_WorkbenchAddFiles(benchmark::State& state)
{
    const int count = int(state.range(0));
    // Each count has its own folder, because the whole folder is listed and files of a larger row
    // would otherwise be added to a smaller one.
    const QString folder = basefolder() + QStringLiteral("add%1").arg(count);
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QStringLiteral("/f%1.htm").arg(i));
        if (!file.exists() && file.open(QIODevice::WriteOnly)) file.write("<p>x</p>\r\n");
    }
    for (auto _ : state) {
        hv::platform::FakeMessages messages;
        // Starts empty in every iteration, which is what makes the doc_count check at the end
        // valid.
        WorkbenchProject project(basefolder());
        hv::workbench::TForm18 window(project, messages, {});
        window.ui->CheckBox4->setChecked(false);
        window.show();
        QApplication::processEvents();
        hv::bench::BusyMeter meter;
        QElapsedTimer t;
        t.start();
        // Listing goes on after this call returns, so the button is pressed only once listing() is
        // false; pressed earlier, it could work on a partial list. The time covers both phases,
        // listing and adding.
        window.choosefolder(folder);
        while (window.listing()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        window.ui->Button1->click();
        while (window.adding()) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        perdocument(state, s, count);
        state.counters["gui_busy_max_ms"] = meter.longestms();
        if (project.doc_count() != count) state.SkipWithError("not every file added");
    }
}

// "собрать метки" and "проставить метки" over the generated project, in the tags window.
void tagrun(benchmark::State& state, bool collect)
{
    const Fixture& f = fixture(int(state.range(0)));
    hv::platform::FakeMessages messages;
    WorkbenchProject project(f.folder);
    LoadElevateProj(project, f.ccp);
    // A pool of 40 tags, the fixture's words among them.
    project.settagstext(QStringLiteral(
        "новости,город,сегодня,сообщил,правительство,года,жители,области,проект,строительство,"
        "школа,дорога,рубрика,статья,раздел,заголовок,москва,погода,спорт,футбол,хоккей,"
        "экономика,рынок,цены,банк,курс,нефть,газ,выборы,депутаты,закон,суд,полиция,авария,"
        "пожар,врачи,больница,театр,кино,музей"));
    hv::workbench::TForm53 window(project, messages, f.folder, {});
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        hv::bench::BusyMeter meter;
        bool done = false;
        // Connected before the run starts, so that an end reported during the call itself is not
        // missed.
        auto c =
            QObject::connect(&window, &hv::workbench::TForm53::runfinished, [&] { done = true; });
        QElapsedTimer t;
        t.start();
        if (collect)
            window.collect();
        else
            window.assign();
        while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double s = double(t.nsecsElapsed()) / 1e9;
        // The lambda refers to this iteration's done flag while the window lives on, so a
        // connection left in place would write to a variable that no longer exists.
        QObject::disconnect(c);
        state.SetIterationTime(s);
        perdocument(state, s, f.documents);
        state.counters["gui_busy_max_ms"] = meter.longestms();
    }
}

void BM_WorkbenchCollectTags(benchmark::State& state)
{
    tagrun(state, true);
}

void BM_WorkbenchAssignTags(benchmark::State& state)
{
    tagrun(state, false);
}

void BM_WorkbenchStructure(benchmark::State& state)
{
    for (auto _ : state) {
        // The documents added here are bare paths with no files made for them, since only the
        // tree's own operations are timed.
        WorkbenchProject project(QStringLiteral("/tmp/"));
        const int group = project.nodeat(0);
        QElapsedTimer t;
        t.start();
        std::vector<int> ids;
        for (int i = 0; i < 10000; ++i)
            ids.push_back(project.adddocument(group, QStringLiteral("/d/%1.htm").arg(i)));
        const double add = double(t.nsecsElapsed()) / 1e9;
        std::vector<int> half;
        // Takes every other id (positions 0, 2, up to 9998), so the 5,000 deletions are spread
        // over the whole group. The list is built before the restart and is not timed.
        for (size_t i = 0; i < ids.size(); i += 2) half.push_back(ids[i]);
        t.restart();
        project.deletenodes(half);
        const double del = double(t.nsecsElapsed()) / 1e9;
        // The row's time is the sum of both steps; the two counters give them separately, from the
        // last iteration.
        state.SetIterationTime(add + del);
        state.counters["add_10000_ms"] = add * 1e3;
        state.counters["delete_5000_ms"] = del * 1e3;
    }
}

// The tag suggestion list opened in the shown window over an open document, with 2,000 project
// tags and every document carrying 3 to 5 of them.
void BM_WorkbenchSuggestions(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    hv::platform::FakeMessages messages;
    Host host;
    WorkbenchProject project(f.folder);
    LoadElevateProj(project, f.ccp);
    QStringList tags;
    for (int i = 0; i < 2000; ++i) tags << QStringLiteral("метка %1").arg(i);
    tags << QStringLiteral("новости") << QStringLiteral("город");
    project.settagstext(tags.join(QLatin1Char(',')));
    // A fixed seed hands out the same tags in every run.
    std::mt19937 random{7};
    int first = nonode;
    for (int i = 0; i < project.nodecount(); ++i) {
        const int id = project.nodeat(i);
        if (project.isgroup(id)) continue;
        // Remembers the first document in tree order, the one opened in the window before the
        // loop; nonode marks that none has been seen yet.
        if (first == nonode) first = id;
        QStringList own;
        // The remainder is 0, 1 or 2, which gives 3 to 5 draws. They are independent, so the same
        // tag can come up twice in one document.
        const int count = 3 + int(random() % 3);
        for (int t = 0; t < count; ++t) own << tags[int(random() % tags.size())];
        // Replaces the tags the fixture gave the document, in the loaded project only; the ".ccp"
        // file keeps its own.
        project.setattribute(project.slot(id), TagsField, own.join(QLatin1Char(',')));
    }
    hv::project::SettingsStore store;
    hv::workbench::TForm12 window(project, store, messages, f.folder, host);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    window.selectnode(first);
    window.switchtoselected();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The same call opens and hides the list. Without the second call below, every other
        // iteration would time the hiding instead of the opening.
        window.addtags();
        window.suggestionlist().viewport()->repaint();
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        perdocument(state, s, f.documents);
        state.counters["entries"] = window.suggestionlist().count();
        window.addtags(); // hidden again
    }
}

// The long-document highlight over every document, while the GUI thread is watched.
void BM_WorkbenchHighlight(benchmark::State& state)
{
    const Fixture& f = fixture(int(state.range(0)));
    WorkbenchProject project(f.folder);
    LoadElevateProj(project, f.ccp);
    for (auto _ : state) {
        hv::workbench::HighlightRun run(project, 20000);
        bool done = false;
        // Connected before start(), so the flag is set even if the run should end at once.
        QObject::connect(&run, &hv::workbench::HighlightRun::finished, [&done] { done = true; });
        hv::bench::BusyMeter meter;
        QElapsedTimer t;
        t.start();
        run.start();
        while (!done) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        perdocument(state, s, f.documents);
        state.counters["gui_busy_max_ms"] = meter.longestms();
        // The finished signal alone does not show that the highlight took effect, so the project's
        // own flag is checked as well.
        if (!project.highlight_on()) state.SkipWithError("highlight not on");
    }
}

} // namespace

// Where a row has both sizes, comparing their us_per_doc shows whether the cost grows in step with
// the number of documents.
BENCHMARK(BM_WorkbenchSuggestions)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WorkbenchHighlight)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WorkbenchOpenModel)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WorkbenchOpenWindow)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The argument is the number of documents left in the tree before the two large ones are added, so
// the smaller row switches among 102. Ten iterations make five switches each way.
BENCHMARK(BM_WorkbenchSwitch)
    ->Arg(100)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_WorkbenchSaveProject)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WorkbenchSaveAll)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    // A single run of a few hundred milliseconds at 1,000 documents follows the disk too closely
    // for the per-document comparison.
    ->Iterations(3);
BENCHMARK(BM_WorkbenchBulkPass)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    // A single run of a few hundred milliseconds at 1,000 documents follows the disk too closely
    // for the per-document comparison.
    ->Iterations(3);
BENCHMARK(BM_WorkbenchBulkWindowShow)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
// Here the argument is the number of files in the added folder; the generated project is not used.
BENCHMARK(BM_WorkbenchAddFiles)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_WorkbenchCollectTags)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WorkbenchAssignTags)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Takes no argument because the 10,000 additions and 5,000 deletions are fixed in the body.
BENCHMARK(BM_WorkbenchStructure)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
