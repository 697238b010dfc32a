// The maker's address table: empty unless the build sets it, entries set in-process, and the
// helper that hides a command without an address.

#include "support/test_support.h"
#include "widgets/maker_addresses.h"

#include <QAction>
#include <QLabel>
#include <QSet>

using namespace hv::widgets;

namespace {
// Entries live outside any one test, so the destructor clears them on every way out of the test
// body, including an early return, and the next test does not see them.
struct Restore {
    ~Restore() { resetmakeraddresses(); }
};
} // namespace

TEST(MakerAddresses, EmptyByDefaultWithDistinctNames)
{
    Restore restore;
    // Restore clears only at the end, so this call drops whatever ran earlier in the process may
    // have set.
    resetmakeraddresses();
    QSet<QString> names;
    // The cast relies on the enumerators running from 0 to kMakerAddressCount - 1 without gaps.
    for (int k = 0; k < kMakerAddressCount; ++k) {
        const auto which = MakerAddress(k);
        // This build sets no HV_ADDRESS_* value.
        EXPECT_TRUE(makeraddress(which).isEmpty()) << makeraddressname(which).toStdString();
        EXPECT_TRUE(makeraddressname(which).startsWith(QLatin1String("HV_ADDRESS_")));
        names.insert(makeraddressname(which));
    }
    // A QSet drops duplicates, so two entries sharing a name would leave it one short of the
    // count.
    EXPECT_EQ(names.size(), kMakerAddressCount);
    EXPECT_EQ(makeraddressname(MakerAddress::UpdateChangeLog),
              QStringLiteral("HV_ADDRESS_UPDATE_CHANGE_LOG"));
    EXPECT_EQ(makeraddressname(MakerAddress::DownloadPassword),
              QStringLiteral("HV_ADDRESS_DOWNLOAD_PASSWORD"));
}

TEST(MakerAddresses, SetInProcessAndHideWhatHasNone)
{
    Restore restore;
    QWidget window;
    QAction forum(QStringLiteral("форум программы (с вопросами прошу обращаться сюда)"));
    auto* help =
        new QLabel(QStringLiteral("поиск-замена для основного кода (клик для справки)"), &window);
    // A child widget's isVisible() is false until its window is shown; without this the label's
    // hidden check would pass for the wrong reason and its later visible check would fail.
    window.show();

    EXPECT_FALSE(showwhenaddressset(&forum, MakerAddress::Forum));
    EXPECT_FALSE(forum.isVisible());
    EXPECT_FALSE(showwhenaddressset(help, MakerAddress::HelpSkipMacro));
    EXPECT_FALSE(help->isVisible());

    setmakeraddress(MakerAddress::Forum, QStringLiteral("https://forum.example/"));
    setmakeraddress(MakerAddress::HelpSkipMacro, QStringLiteral("https://example/skip.html"));
    EXPECT_EQ(makeraddress(MakerAddress::Forum), QStringLiteral("https://forum.example/"));
    // Setting two entries must leave the others empty.
    EXPECT_TRUE(makeraddress(MakerAddress::Site).isEmpty());
    EXPECT_TRUE(showwhenaddressset(&forum, MakerAddress::Forum));
    EXPECT_TRUE(forum.isVisible());
    EXPECT_TRUE(showwhenaddressset(help, MakerAddress::HelpSkipMacro));
    EXPECT_TRUE(help->isVisible());

    resetmakeraddresses();
    EXPECT_TRUE(makeraddress(MakerAddress::Forum).isEmpty());
    EXPECT_FALSE(showwhenaddressset(&forum, MakerAddress::Forum));
}
