// The main window's first showing empties the bulk window's cut bounds; the workbench fills them
// from its settings file later.

#include "app/main_window.h"
#include "app/session.h"
#include "project/settings_store.h"
#include "support/fake_messages.h"
#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/wait_until.h"

#include <QDir>

// Fills three cut settings in the session's store, shows the main window and looks at the store
// again. The start and end bounds must be empty once the window is visible, while the third
// setting keeps its value, so the clearing is limited to those two. The values have to be set
// before the form is shown, or there would be nothing to clear.
TEST(ToolSettingsAtStart, TheMainWindowsFirstShowEmptiesTheCutBounds)
{
    hv::test::TempDir folder;
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back after the inner block has
    // destroyed the form and session.
    QDir::setCurrent(folder.path());
    {
        hv::app::Session session(folder.path(), std::make_shared<hv::platform::FakeMessages>());
        hv::project::SettingsStore& store = session.store();
        store.settext(hv::project::toolkeys::cut_start_bound, QStringLiteral("<div>"));
        store.settext(hv::project::toolkeys::cut_end_bound, QStringLiteral("</div>"));
        store.settext(hv::project::toolkeys::cut_from_start_bound, QStringLiteral("kept"));
        hv::app::TForm1 form(session);
        form.show();
        ASSERT_TRUE(hv::test::waituntil([&] { return form.isVisible(); }));
        EXPECT_EQ(store.text(hv::project::toolkeys::cut_start_bound), QString());
        EXPECT_EQ(store.text(hv::project::toolkeys::cut_end_bound), QString());
        EXPECT_EQ(store.text(hv::project::toolkeys::cut_from_start_bound), QStringLiteral("kept"));
        form.close();
    }
    QDir::setCurrent(before);
}
