// The developer launcher keeps to its own settings, Documents folder and
// firmware server, shows every emulated device it is given (the Wendle
// adapter's card too) and lets a device be made to refuse, stay silent and
// leave the bus.

#include "Launcher.h"

#include "app/MainWindow.h"
#include "app/RootVC.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedDevice.h"
#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"
#include "update/ErrorLogManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class LauncherTest : public VirtualTimeTest
{
protected:
    // The carousel's list and the update log's file outlive a launcher;
    // the other tests of this program keep the placeholder pages.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        KDeviceManager::shared().setDevices({});
        m_logPath = ErrorLogManager::shared().logFilePath();
        options.dataDir = m_data.path();
        options.registerPages = false;
    }
    void TearDown() override
    {
        KDeviceManager::shared().setDevices({});
        ErrorLogManager::shared().setLogFilePathForTesting(m_logPath);
        VirtualTimeTest::TearDown();
    }
    QTemporaryDir m_data;
    Launcher::Options options;
    QString m_logPath;
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            scheduler.advance(500);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static QList<DeviceType> carousel(const Launcher &l)
    {
        QList<DeviceType> out;
        if (MainWindow *w = l.window())
            if (RootVC *home = w->homePage())
                for (const HomeEntry &e : home->devices)
                    out << e.device;
        return out;
    }
};

TEST_F(LauncherTest, TheLauncherLeavesTheUsersSettingsAndDocumentsAndAsksItsOwnServer)
{
    // The user's settings and Documents (this test's own).
    const QString userSettings = QDir(testTempRoot()).filePath(QStringLiteral("settings"));
    const QString userDocuments = AppPaths::documentsDir();
    Settings::open()->setValue(QStringLiteral("sentinel"), QStringLiteral("the user's"));
    const QString userSettingsFile = Settings::open()->fileName();
    QByteArray before;
    {
        QFile f(userSettingsFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }

    options.devices = {QStringLiteral("wendle"), QStringLiteral("plinket")};
    options.instanceKey = QStringLiteral("TallowinLauncherTest%1").arg(QCoreApplication::applicationPid());
    {
        Launcher launcher(options);
        ASSERT_EQ(launcher.start(), Launcher::Start::Started);
        ASSERT_NE(launcher.window(), nullptr);
        launcher.window()->quitOnClose = false;
        settle();
        // Both cards show, the Wendle adapter's among them.
        EXPECT_TRUE(carousel(launcher).contains(DeviceType::S_WendleBleAdapter));
        EXPECT_TRUE(carousel(launcher).contains(DeviceType::S_Plinket));
        // What the program writes goes to the launcher's folder: its
        // settings (the launch sets a few) and its update log.
        ErrorLogManager::shared().log(QStringLiteral("a line of the launcher's"));
        ErrorLogManager::shared().flush();
        EXPECT_TRUE(QFile::exists(QDir(launcher.documentsDir()).filePath(QStringLiteral("UpdateLog"))));
        EXPECT_TRUE(Settings::open()->fileName().startsWith(m_data.path()));
        // The firmware server asked is the launcher's own, on the loopback.
        EXPECT_TRUE(AppConfig::firmwareServerProduction().startsWith(QStringLiteral("http://127.0.0.1:")));
        EXPECT_TRUE(AppConfig::firmwareServerTest().startsWith(QStringLiteral("http://127.0.0.1:")));
    }

    // Back to the user's: nothing changed there, nothing written.
    Settings::useTemporaryLocation(userSettings);
    AppPaths::setDocumentsDirForTesting(userDocuments);
    AppConfig::reload();
    EXPECT_EQ(Settings::open()->value(QStringLiteral("sentinel")).toString(), QStringLiteral("the user's"));
    QFile f(userSettingsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(QDir(userDocuments).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// A wired Lunden beside another device, plugged at the start as the
// command line names them, gets its card beside the other's.
TEST_F(LauncherTest, EveryDeviceNamedGetsItsCard)
{
    struct Case {
        QStringList devices;
        QList<DeviceType> cards;
    };
    const QList<Case> cases = {
        {{QStringLiteral("lunden"), QStringLiteral("mouse")}, {DeviceType::Lunden, DeviceType::Mouse}},
        {{QStringLiteral("mouse"), QStringLiteral("lunden")}, {DeviceType::Lunden, DeviceType::Mouse}},
        {{QStringLiteral("lunden"), QStringLiteral("sgassin")}, {DeviceType::Lunden, DeviceType::S_Gassin}},
        {{QStringLiteral("tamsk-keyboard"), QStringLiteral("lunden")}, {DeviceType::Lunden, DeviceType::S_TamskKB}},
    };
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.devices.join(QLatin1Char(' ')).toStdString());
        // The carousel's list outlives a launcher.
        KDeviceManager::shared().setDevices({});
        Launcher::Options o = options;
        o.devices = c.devices;
        o.instanceKey = QStringLiteral("TallowinLauncherCardsTest%1-%2").arg(QCoreApplication::applicationPid()).arg(run++);
        Launcher launcher(o);
        ASSERT_EQ(launcher.start(), Launcher::Start::Started);
        launcher.window()->quitOnClose = false;
        settle();
        const auto names = [](QList<DeviceType> kinds) {
            std::sort(kinds.begin(), kinds.end());
            QStringList out;
            for (DeviceType k : kinds)
                out << deviceTypeName(k);
            return out.join(QLatin1Char(' ')).toStdString();
        };
        EXPECT_EQ(names(carousel(launcher)), names(c.cards));
    }
}

// The "Devices" menu holds each device's faults; they reach the emulator.
TEST_F(LauncherTest, TheDevicesMenuRefusesSilencesAndUnplugsADevice)
{
    options.devices = {QStringLiteral("plinket")};
    options.instanceKey = QStringLiteral("TallowinLauncherMenuTest%1").arg(QCoreApplication::applicationPid());
    Launcher launcher(options);
    ASSERT_EQ(launcher.start(), Launcher::Start::Started);
    launcher.window()->quitOnClose = false;
    settle();
    ASSERT_NE(launcher.devicesMenu(), nullptr);
    const QList<QAction *> entries = launcher.devicesMenu()->actions();
    ASSERT_EQ(entries.size(), 1);
    QMenu *plinket = entries.first()->menu();
    ASSERT_NE(plinket, nullptr);
    const auto trigger = [plinket](const char *key) {
        for (QAction *a : plinket->actions())
            if (a->data().toString() == QLatin1String(key)) {
                EXPECT_FALSE(a->text().isEmpty()) << key;
                a->trigger();
                return true;
            }
        return false;
    };
    EmulatedDevice *device = launcher.devices().front().get();
    ASSERT_TRUE(trigger("launcher.refuseNext3"));
    EXPECT_EQ(device->requestFaultsLeft(EmulatedDevice::anyKind), 3);
    ASSERT_TRUE(trigger("launcher.clearFaults"));
    EXPECT_EQ(device->requestFaultsLeft(EmulatedDevice::anyKind), 0);
    // Unplugged as the next request arrives (a write still going out).
    ASSERT_TRUE(trigger("launcher.unplugAtNext"));
    EXPECT_EQ(device->requestFaultsLeft(EmulatedDevice::anyKind), 1);
    ASSERT_TRUE(trigger("launcher.clearFaults"));
    ASSERT_TRUE(trigger("launcher.unplug"));
    settle();
    EXPECT_FALSE(device->isPlugged());
    EXPECT_FALSE(carousel(launcher).contains(DeviceType::S_Plinket));
    ASSERT_TRUE(trigger("launcher.replug"));
    settle();
    EXPECT_TRUE(device->isPlugged());
    EXPECT_TRUE(carousel(launcher).contains(DeviceType::S_Plinket));
}

} // namespace
