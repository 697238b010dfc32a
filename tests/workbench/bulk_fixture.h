#pragma once
// A workbench project with document files in a temporary folder, the settings store, the bulk
// frame and its operations, a plain editor and a recording window: what the bulk window works
// with, without the window.

#include "documents/document_session.h"
#include "documents/workbench_project.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"
#include "text/core/codec1251.h"
#include "workbench/bulk_frame.h"
#include "workbench/bulk_operations.h"

#include <QFile>
#include <QStringList>

#include <functional>

namespace hv::workbench::test {

// A document of 200,000 lines, every other one holding "лишняя": long enough that the line
// deletion lets the window's events run inside it.
inline QString longdocument()
{
    QString text;
    text.reserve(200000 * 24);
    for (int i = 0; i < 200000; ++i)
        text += (i % 2 ? QStringLiteral("строка %1 лишняя") : QStringLiteral("строка %1")).arg(i) +
                QStringLiteral("\r\n");
    return text;
}

class PlainEditor : public documents::DocumentEditor {
public:
    QString text() const override { return text_; }
    void settext(const QString& text) override
    {
        text_ = text;
        ++loads;
    }
    int firstvisibleline() const override { return top_; }
    void setfirstvisibleline(int line) override { top_ = line; }
    int selectionstart() const override { return 0; }
    int selectionlength() const override { return 0; }
    void setselection(int, int) override {}
    void replaceselection(const QString& text) override
    {
        text_ += text;
        if (onedit) onedit();
    }
    bool isenabled() const override { return enabled_; }
    void setenabled(bool enabled) override { enabled_ = enabled; }

    int loads = 0;
    std::function<void()> onedit;

private:
    QString text_;
    int top_ = 1;
    bool enabled_ = false;
};

class PlainSessionView : public documents::DocumentSessionView {
public:
    void showattributes(int) override {}
    void checkenable() override {}
    void setpreviewvisible(bool) override {}
    void showpreviewfile(const QString& path) override { previews << path; }
    void showpreviewhtml(const QString&, const QString&) override { previews << QString(); }
    void showbrowsertext(const QString&) override {}
    QStringList previews;
};

class RecordingBulkView : public BulkView {
public:
    void showprogress(const QString& text) override
    {
        panel0 = text;
        if (!text.isEmpty()) progress << text;
    }
    void showstepprogress(const QString& text) override { panel1 = text; }
    void setrunning(bool on) override
    {
        running = on;
        if (onrunning) onrunning(on);
    }
    void showtextlength(int length) override { textlength = length; }
    void showselectedfield(documents::AttributeField field, const QString& value) override
    {
        fields[field] = value;
    }

    QStringList progress;
    QString panel0 = QStringLiteral("unset");
    QString panel1 = QStringLiteral("unset");
    bool running = false;
    int textlength = -1;
    QHash<int, QString> fields;
    std::function<void(bool)> onrunning;
};

class BulkFixture {
public:
    BulkFixture()
        : project(program.path()), session(project, editor, sessionview, messages),
          frame(project, messages, view,
                BulkWorkbench{[this] { return selected; }, &session, &editor}),
          operations(BulkEnvironment{store, project, messages, frame, program.path(),
                                     [this] { return synonyms; }, [this] { return target; },
                                     &random})
    {
        group = project.nodeat(0);
        QObject::connect(&frame, &BulkFrame::finished, [this](bool stopped) {
            ++finishes;
            laststopped = stopped;
        });
    }

    // A document file (Windows-1251 bytes of the text) added under the first group.
    int adddoc(const QString& name, const QString& text)
    {
        const QString path = docs.write(name, encode1251(text));
        return project.adddocument(group, path);
    }

    // Runs a button over the nodes (all documents when none given) and waits for its end;
    // false when the handler ended before the loop.
    bool run(const QString& button, QList<int> nodes = {})
    {
        if (nodes.isEmpty())
            for (int i = 0; i < project.nodecount(); ++i)
                if (!project.isgroup(project.nodeat(i))) nodes << project.nodeat(i);
        const int before = finishes;
        if (!operations.run(button, nodes)) return false;
        EXPECT_TRUE(hv::test::waituntil([&] { return finishes > before; }));
        return true;
    }

    // A document's current text (its cache copy once changed).
    QString text(int id) const { return project.documenttext(id); }

    hv::test::TempDir program;
    hv::test::TempDir docs;
    project::SettingsStore store;
    documents::WorkbenchProject project;
    platform::FakeMessages messages;
    PlainEditor editor;
    PlainSessionView sessionview;
    documents::DocumentSession session;
    RecordingBulkView view;
    BulkFrame frame;
    RandomSource random{12345};
    std::shared_ptr<const SynonymBase> synonyms;
    QString target;
    BulkOperations operations;
    int selected = documents::nonode;
    int group = documents::nonode;
    int finishes = 0;
    bool laststopped = false;
};

} // namespace hv::workbench::test
