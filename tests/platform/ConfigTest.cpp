#include "support/TestSupport.h"

#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QDir>
#include <QSignalSpy>

namespace {
class ConfigTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Settings::open()->remove(QStringLiteral("config"));
        AppConfig::reload();
    }
};
} // namespace

TEST_F(ConfigTest, OverridesFromSettingsAndBadValuesKeepDefaults)
{
    const quint16 defaultVid = AppConfig::makerVendorId();
    const quint32 defaultKey = AppConfig::reportSwitchKey();
    {
        auto s = Settings::open();
        s->setValue("config/makerVendorId", "0x1D6B");
        s->setValue("config/reportSwitchKey", "not a number");
        s->setValue("config/receiverIdentityKeys", QStringList{"0x10", "0x20"});
        s->setValue("config/serverEnvironment", "staging");
    }
    EXPECT_EQ(AppConfig::makerVendorId(), defaultVid) << "cached until reload";
    AppConfig::reload();
    EXPECT_EQ(AppConfig::makerVendorId(), 0x1D6B);
    EXPECT_EQ(AppConfig::reportSwitchKey(), defaultKey);
    EXPECT_EQ(AppConfig::receiverIdentityKeys(), QList<quint32>({0x10, 0x20}));
    EXPECT_EQ(AppConfig::serverEnvironment(), "production");

    Settings::open()->setValue("config/makerVendorId", "0x10000"); // does not fit 16 bits
    AppConfig::reload();
    EXPECT_EQ(AppConfig::makerVendorId(), defaultVid);
}

TEST(AppPaths, DocumentsAndDownloadsFollowTheTestLocation)
{
    EXPECT_TRUE(AppPaths::documentsDir().startsWith(testTempRoot()));
    EXPECT_TRUE(AppPaths::downloadsDir().startsWith(AppPaths::documentsDir()));
}

TEST(Localizer, FallsBackToEnglishThenKeyAndSignalsChanges)
{
    Localizer *l = Localizer::instance();
    QSignalSpy changed(l, &Localizer::languageChanged);
    l->setLanguage("en");
    EXPECT_EQ(L("app_name"), "Tallowin");
    EXPECT_EQ(L("no.such.key"), "no.such.key");
    l->setLanguage("zh-Hans");
    EXPECT_EQ(l->language(), "zh-Hans");
    EXPECT_EQ(L("app_name"), "Tallowin");
    l->setLanguage("fr");
    EXPECT_EQ(l->language(), "en");
    EXPECT_EQ(changed.count(), 2);
}
