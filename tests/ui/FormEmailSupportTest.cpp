/*
 * Checks the support mail window and the about box. The mail window reads an address from the
 * application's settings; it either opens a mailto link with a fixed subject through a replaceable
 * shell opener, or it disables the link and shows the name of the setting. RecordingOpener puts a
 * recorder in place of the opener for the lifetime of one test.
 */
#include "UiTestSupport.h"
#include "ui/FormAboutBox.h"
#include "ui/FormEmailSupport.h"
#include "ui/services/ShellOpen.h"

#include <QLabel>
#include <QPixmap>
#include <QSettings>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingOpener {
    std::vector<QUrl> opened;
    // The recorder captures this, so the destructor unregisters it before the vector it fills is
    // destroyed.
    RecordingOpener() { SetShellOpener([this](const QUrl& url) { opened.push_back(url); }); }
    ~RecordingOpener() { SetShellOpener(nullptr); }
};

} // namespace

TEST(EmailSupportWindow, AConfiguredAddressOpensAMailWithTheSubject)
{
    IsolatedSettings settings;
    QSettings("Kestrane", "Generator").setValue("Support email", "help@example.org");
    RecordingOpener opener;
    TEmailSupportForm form;
    EXPECT_TRUE(form.LinkLabel1->isEnabled());
    EXPECT_TRUE(form.LinkLabel1->text().contains("help@example.org"));
    EXPECT_TRUE(form.SettingLabel->isHidden());
    form.OnClickEmailSupport();
    ASSERT_EQ(opener.opened.size(), 1u);
    // The spaces in the subject appear as %20 in the fully encoded URL.
    EXPECT_EQ(opener.opened[0].toString(QUrl::FullyEncoded),
              "mailto:help@example.org?subject=Scenario%20generator%20support");
}

TEST(EmailSupportWindow, NoUsableAddressDisablesTheLinkAndNamesTheSetting)
{
    // Each address is either empty or not a single plain address: query characters, a space, an
    // ampersand, no at sign or two of them, an empty local part, or a line break.
    const char* addresses[] = {"", "a?b@example.org", "a b@example.org", "a&cc=x@example.org", "no-at-sign",
                               "two@at@example.org", "@example.org", "line\nbreak@example.org"};
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        IsolatedSettings settings;
        // The empty case writes nothing, so it checks a setting that was never set.
        if (*address) QSettings("Kestrane", "Generator").setValue("Support email", address);
        RecordingOpener opener;
        TEmailSupportForm form;
        EXPECT_FALSE(form.LinkLabel1->isEnabled());
        EXPECT_FALSE(form.SettingLabel->isHidden());
        EXPECT_TRUE(form.SettingLabel->text().contains("\"Support email\""));
        form.OnClickEmailSupport();
        EXPECT_TRUE(opener.opened.empty());
    }
}

TEST(AboutWindow, ShowsThePictureTheProgramDrewAt121PixelsHigh)
{
    TAboutBox box;
    const QPixmap picture = box.Image1->pixmap();
    ASSERT_FALSE(picture.isNull()) << "the picture is built into the program";
    EXPECT_EQ(picture.height(), 121);
    EXPECT_EQ(box.windowTitle(), "About this scenario generator");
}
