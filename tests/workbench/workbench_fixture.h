#pragma once
// The workbench window over a project in a temporary program folder, the scripted message
// service and a recording host, shown offscreen; documents are written to a second folder.

#include "documents/workbench_project.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "ui_workbench_window.h"
#include "widgets/code_edit.h"
#include "widgets/code_edit_adapter.h"
#include "workbench/document_tree_model.h"
#include "workbench/workbench_host.h"
#include "workbench/workbench_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>
#include <optional>

namespace hv::test {

// Typing into a field key by key, as the user does; letters without a key code of their own
// (Cyrillic) come as their text.
inline void typeinto(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

class FakeWorkbenchHost : public workbench::WorkbenchHost {
public:
    QStringList shown;
    std::shared_ptr<const SynonymBase> base = std::make_shared<const SynonymBase>();
    void showhtmtotxtsettings() override { shown << QStringLiteral("TForm39"); }
    void showlinkfilters() override { shown << QStringLiteral("TForm9"); }
    std::shared_ptr<const SynonymBase> synonyms() const override { return base; }
    void showimagesearch() override { shown << QStringLiteral("TForm58"); }
    // The prompt's answer: confirmed with this name, or cancelled when unset.
    std::optional<QString> foldername;
    void askfoldername(std::function<void(bool, const QString&)> done) override
    {
        shown << QStringLiteral("TForm11");
        done(foldername.has_value(), foldername.value_or(QString()));
    }
};

class WorkbenchFixture : public ::testing::Test {
protected:
    TempDir program;
    TempDir docs;
    platform::FakeMessages messages;
    FakeWorkbenchHost host;
    project::SettingsStore store;
    documents::WorkbenchProject project{program.path()};
    std::unique_ptr<workbench::TForm12> window;

    void SetUp() override
    {
        window =
            std::make_unique<workbench::TForm12>(project, store, messages, program.path(), host);
        window->resize(1100, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override { window.reset(); }

    Ui::TForm12& ui() { return *window->ui; }
    int group() const { return project.nodeat(0); }
    int add(const QString& name, const QByteArray& bytes, int parent = 0)
    {
        const int id = project.adddocument(parent ? parent : group(), docs.write(name, bytes));
        window->ui->tw1->expandAll();
        return id;
    }
    // A click on the node's row, as the user makes it.
    void click(int id, Qt::KeyboardModifiers modifiers = {})
    {
        const QModelIndex index = window->treemodel().indexof(id);
        ui().tw1->scrollTo(index);
        // The view lays its rows out when its events run.
        QCoreApplication::processEvents();
        const QRect rect = ui().tw1->visualRect(index);
        EXPECT_FALSE(rect.isEmpty()) << "node " << id << " is not on screen";
        const QPoint at(std::min(rect.center().x(), ui().tw1->viewport()->width() / 2),
                        rect.center().y());
        QTest::mouseClick(ui().tw1->viewport(), Qt::LeftButton, modifiers, at);
    }
    qint64 iconkey(int id)
    {
        return window->treemodel()
            .data(window->treemodel().indexof(id), Qt::DecorationRole)
            .value<QIcon>()
            .cacheKey();
    }
    qint64 stateiconkey(int state)
    {
        return workbench::DocumentTreeModel::stateicon(state).cacheKey();
    }
    QString editortext() { return window->editor().text(); }
};

} // namespace hv::test
