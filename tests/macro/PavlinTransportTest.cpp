#include "support/TestHub.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/EmulatedMacroKeyboard.h"
#include "macro/MacroCreateView.h"
#include "macro/PavlinKeyboardFlashTransport.h"
#include "platform/AppConfig.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

namespace {

class PavlinTransportTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        auto s = Settings::open();
        s->clear();
        s->sync();
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        HidDeviceInfo info;
        info.vendorId = AppConfig::makerVendorId();
        info.productId = 0x2028; // a wired Pavlin keyboard
        info.reportSize = 64;
        info.systemHandle = QStringLiteral("emulated");
        keyboard = std::make_unique<EmulatedMacroKeyboard>(info);
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.start();
        backend.plug(keyboard.get());
        scheduler.runDue();
        PavlinMacroDataUpdate::setEncoder([](const MacroDataModel &m, const MacroLoopSettings &, quint8) {
            return m.name.toUtf8().repeated(10);
        });
    }
    void TearDown() override
    {
        PavlinMacroDataUpdate::setEncoder(nullptr);
        KDeviceManager::shared().setDevices({});
        VirtualTimeTest::TearDown();
    }
    EmulatedHidBackend backend{&scheduler};
    TestHub hub{&backend, &scheduler};
    std::unique_ptr<EmulatedMacroKeyboard> keyboard;
};

} // namespace

TEST_F(PavlinTransportTest, EditorWritesThroughTheHubsKeyboard)
{
    ASSERT_NE(hub->connectedPavlinKBDevice, nullptr);
    PavlinKeyboardFlashTransport transport(hub.get());
    MacroCreateView editor;
    editor.setTransport(&transport);
    editor.boundKeyCode = 4;
    editor.macroMappings = {{9, 0}};
    MacroDataModel m;
    m.name = QStringLiteral("HubMacro");
    m.macroKeyCode = {4};
    editor.startRecording(m);
    editor.items = {{PavlinKeyStatusEnum::KeyDown, 4, 0, QStringLiteral("A")}};
    QSignalSpy written(&editor, &MacroCreateView::macroWritten);
    editor.saveMacro();
    scheduler.runUntilIdle();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).at(1).toUInt(), 4096u);
    EXPECT_EQ(keyboard->flash(4096, 80), QByteArray("HubMacro").repeated(10));
    EXPECT_EQ(keyboard->writesOutsideErased(), 0);
}

TEST_F(PavlinTransportTest, AMacroWriteEndsOnceWhenTheKeyboardFallsSilentOrLeaves)
{
    ASSERT_NE(hub->connectedPavlinKBDevice, nullptr);
    PavlinKeyboardFlashTransport transport(hub.get());
    MacroDataModel m;
    m.name = QStringLiteral("LongerMacroName");
    struct End {
        int count = 0;
        bool ok = true;
        QString error;
    };
    const auto run = [&](End &end) {
        PavlinMacroDataUpdate writer(&transport, m, {});
        writer.write(4096, [&end](bool ok, const QString &error) {
            ++end.count;
            end.ok = ok;
            end.error = error;
        });
        scheduler.advance(30000);
    };

    // Silent after the erase: the write's own time-out ends it.
    End silent;
    keyboard->setIgnoreWrites(true);
    run(silent);
    EXPECT_EQ(silent.count, 1);
    EXPECT_FALSE(silent.ok);
    EXPECT_EQ(silent.error, ChunkedTransfer::noAnswerText());
    keyboard->setIgnoreWrites(false);

    // Removed in the middle of the pieces.
    End removed;
    keyboard->unplugAfterWrites(3);
    run(removed);
    EXPECT_EQ(removed.count, 1);
    EXPECT_FALSE(removed.ok);
    EXPECT_EQ(removed.error, KeyboardTransferLink::deviceLostText());
}

// A request the keyboard link does not offer, or a key assignment it cannot
// read, ends at once: send says so, nothing is left waiting (the keyboard's
// later removal fails nothing) and the hub's error-reply slot stays with
// whoever held it.
TEST_F(PavlinTransportTest, ARequestTheLinkDoesNotOfferEndsAtOnceAndArmsNothing)
{
    ASSERT_NE(hub->connectedPavlinKBDevice, nullptr);
    using Request = ConfigTransferLink::Request;
    struct Case {
        const char *name;
        Request kind;
        QByteArray packet;
    };
    const Case cases[] = {
        {"read", Request::Read, {}},
        {"macro read", Request::MacroRead, {}},
        {"macro write", Request::MacroWrite, QByteArray(16, '\0')},
        {"macro erase", Request::MacroErase, {}},
        {"macro bind", Request::MacroBind, {}},
        {"light mode", Request::LightMode, {}},
        {"light query", Request::LightQuery, {}},
        {"short key assignment", Request::Save, QByteArray(4, char(KeyboardTransferLink::WRITE_MACRO_DATA))},
    };
    std::vector<std::unique_ptr<KeyboardTransferLink>> links;
    std::vector<std::unique_ptr<QSignalSpy>> failures;
    int otherRefusals = 0;
    hub->handlerPavlinErrorReply = [&otherRefusals](const QByteArray &) { ++otherRefusals; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto link = std::make_unique<KeyboardTransferLink>(hub.get(), KeyboardTarget::connectedOn(hub.get()));
        failures.push_back(std::make_unique<QSignalSpy>(link.get(), &ConfigTransferLink::failed));
        EXPECT_FALSE(link->send(c.kind, c.packet));
        ASSERT_TRUE(hub->handlerPavlinErrorReply);
        hub->handlerPavlinErrorReply(QByteArray());
        links.push_back(std::move(link));
    }
    EXPECT_EQ(otherRefusals, int(std::size(cases)));
    backend.unplug(keyboard.get());
    scheduler.runDue();
    for (size_t i = 0; i < failures.size(); ++i)
        EXPECT_EQ(failures[i]->size(), 0) << cases[i].name;
}
