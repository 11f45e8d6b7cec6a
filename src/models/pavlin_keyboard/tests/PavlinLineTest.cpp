// The Pavlin keyboard's operations take their turns on the keyboard's line
// (DeviceLine) beside every other family speaking to that device: each waits
// while another family's turn is out, and what another family asks while
// one is out waits for its end.

#include "PavlinKeyboardFixture.h"

#include "app/ModelRegistry.h"
#include "device/DeviceLine.h"
#include "device/KeyReportingSwitch.h"
#include "keyboard/views/KeyboardEnableCheck.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "keyboard/views/LightKeyGrid.h"
#include "keyboard/KeyLayouts.h"
#include "device/PavlinKBDevice.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "keyboard/views/KeyboardMacroRun.h"
#include "keyboard/views/KeyboardRequest.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinProfileWrites.h"
#include "models/pavlin_keyboard/PavlinVersionRead.h"

#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using PavlinLineTest = PavlinKeyboardTest;

struct Ask {
    DeviceHub *hub = nullptr;
    VirtualScheduler *scheduler = nullptr;
    QObject *caller = nullptr;
    QWidget *host = nullptr;
    std::function<void(bool ok)> ended;
};

struct LineRow {
    const char *name;
    // Whether the operation sends a report of its own (a macro operation's
    // steps are the caller's).
    bool sends;
    std::function<void(Ask &)> ask;
};

// The light page's check of the enable byte after a write, asked of the
// view.
class CheckedLightView : public KeyboardLightEffectView
{
public:
    using KeyboardLightEffectView::KeyboardLightEffectView;
    using KeyboardLightEffectView::readEnableByte;
};

// The per-key light page's read of the keyboard's colour block, asked of
// the view (as a failed write's read-back asks it).
class ReadingLightView : public KeyboardLightView
{
public:
    using KeyboardLightView::KeyboardLightView;
    using KeyboardLightView::readBlockBack;
};

// `ended` once the hub's request `name` is no longer waiting (its turn
// given back); `ok` then.
void endedWith(DeviceHub *hub, const QString &name, QObject *caller, std::function<void(bool ok)> ended,
               std::function<bool()> ok)
{
    KeyboardRequest *request = KeyboardRequest::ofHub(hub, name);
    auto once = std::make_shared<bool>(false);
    QObject::connect(request, &KeyboardRequest::ended, caller, [request, once, ended, ok] {
        if (*once || request->isWaiting())
            return;
        *once = true;
        ended(ok());
    });
}

// The requests of the keyboard's pages that went out beside the others'
// turns before they took turns of their own.
struct TurnOperation {
    const char *name;
    std::function<void(Ask &)> ask;
    // Whether a packet (after 81 04) is one of this operation's.
    std::function<bool(const QByteArray &packet)> sends;
};

quint32 packetOffset(const QByteArray &packet) { return PavlinHeader::fromBytes(packet.left(8))->offset; }

bool isCommand(const QByteArray &packet, quint8 cmd) { return !packet.isEmpty() && quint8(packet.at(0)) == cmd; }

QList<TurnOperation> pagesOperations(EmulatedPavlinFlashKeyboard *keyboard)
{
    return {
        {"a volume level written",
         [keyboard](Ask &a) {
             KSaveKeyData::shared().isNeedSync = true;
             auto *panel = new KeyboardLeftPanel(a.hub, a.host);
             endedWith(a.hub, QStringLiteral("keyboardVolume"), a.caller, a.ended, [keyboard] {
                 return quint8(keyboard->configBlock().at(KeyboardLeftPanel::volumeOffset)) == 3;
             });
             panel->sliderValueChangeWithSlider(3);
         },
         [](const QByteArray &p) { return isCommand(p, 0x01) && packetOffset(p) == KeyboardLeftPanel::volumeOffset; }},
        {"the light page's check of the enable byte",
         [](Ask &a) {
             auto *view = new CheckedLightView(a.hub, a.host);
             view->readEnableByte([ended = a.ended](std::optional<quint8> value, const QString &) { ended(bool(value)); });
         },
         [](const QByteArray &p) { return isCommand(p, 0x02) && packetOffset(p) == KeyboardColourBlock::enableOffset; }},
        {"the key reports switched on",
         [keyboard](Ask &a) {
             endedWith(a.hub, QStringLiteral("keyboardKeyReports"), a.caller, a.ended,
                       [keyboard] { return keyboard->keyReportsOn(); });
             ASSERT_TRUE(writeKeyReportingSwitch(false, a.hub, ConnectionType::usb));
         },
         [](const QByteArray &p) { return isCommand(p, 0x08); }},
        {"the per-key light page's colour block read",
         [](Ask &a) {
             auto *view = new ReadingLightView(a.hub, a.host);
             ASSERT_TRUE(view->readBlockBack([ended = a.ended](const std::optional<QByteArray> &block, const QString &) {
                 ended(block.has_value());
             }));
         },
         [](const QByteArray &p) { return isCommand(p, 0x0F); }},
        {"the profile page's read",
         [](Ask &a) {
             auto *reader = new PavlinConfigManager(a.hub, a.caller);
             ASSERT_TRUE(reader->readConfig([ended = a.ended](const PavlinConfigManager::ReadResult &r) {
                 ended(r && r->size() == PavlinConfigManager::totalDataLength);
             }));
         },
         [](const QByteArray &p) {
             return isCommand(p, 0x02) && packetOffset(p) % quint32(PavlinConfigManager::supportSize) == 0;
         }},
    };
}

TEST_F(PavlinLineTest, EachOperationAndAnotherFamilysTakeTurnsOnTheKeyboardsLine)
{
    const LineRow rows[] = {
        {"its version read", true,
         [](Ask &a) {
             readPavlinVersion(a.hub, KeyboardTarget::connectedOn(a.hub), PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD,
                               a.caller, [ended = a.ended](PavlinVersionEnd e, const QByteArray &) {
                                   ended(e == PavlinVersionEnd::Answered);
                               });
         }},
        {"a profile write", true,
         [](Ask &a) {
             ASSERT_TRUE(PavlinProfileWrites::of(a.hub)
                             ->writeBlock(PavlinKeyboardTest::pattern(1532, 5), 0, a.caller,
                                          [ended = a.ended](bool ok, const QString &) { ended(ok); }));
         }},
        {"a macro operation", false,
         [](Ask &a) {
             ASSERT_TRUE(KeyboardMacroRun::of(a.hub)
                             ->run(KeyboardTarget::connectedOn(a.hub),
                                   [](const KeyboardMacroRun::Completion &done) { done(true, {}); }, false, 0, 15000,
                                   a.caller, [ended = a.ended](bool ok, const QString &) { ended(ok); }));
         }},
        {"the configuration check after a key save", true,
         [](Ask &a) {
             auto *check = new KeyboardEnableCheck(a.hub, a.host);
             QObject::connect(check, &KeyboardEnableCheck::checked, a.caller,
                              [ended = a.ended](const std::expected<quint8, QString> &r) { ended(r.has_value()); });
             check->holdOff();
             a.scheduler->advance(KeyboardEnableCheck::holdOffMs);
             check->schedule(KeyboardTarget::connectedOn(a.hub));
         }},
    };
    ModelRegistry::find(DeviceType::PavlinKeyBoard)->attachToHub(hub);
    QList<LineRow> all(std::begin(rows), std::end(rows));
    for (const TurnOperation &op : pagesOperations(keyboard))
        all.append({op.name, true, op.ask});
    const std::shared_ptr<DeviceLine> line = hub.line(hub.connectedPavlinKBDevice->deviceId());
    for (const LineRow &row : all) {
        SCOPED_TRACE(row.name);
        QObject caller;
        QWidget host;
        int ended = 0;
        bool ok = false;
        Ask a{.hub = &hub, .scheduler = &scheduler, .caller = &caller, .host = &host, .ended = [&ended, &ok](bool o) {
                  ++ended;
                  ok = o;
              }};

        // Another family's turn is out: the operation waits for it.
        keyboard->clearRecorded();
        bool otherOut = false;
        DeviceLine::Turn other = line->ask(DataManagerFamily::Controller, [&otherOut](DeviceLine::Turn) { otherOut = true; });
        ASSERT_TRUE(otherOut);
        row.ask(a);
        advance(20000);
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
        line->end(other);
        advance(20000);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(ok);
        EXPECT_EQ(!keyboard->outputReports().isEmpty(), row.sends);
        EXPECT_TRUE(line->isFree());

        // The operation is out, its answers slow: another family's turn
        // asked meanwhile waits for its end.
        if (!row.sends)
            continue;
        keyboard->setLatency(300);
        ended = 0;
        ok = false;
        keyboard->clearRecorded();
        row.ask(a);
        // Until its first report is out (the check goes 0.9 s after it is
        // asked).
        for (int i = 0; i < 2000 && keyboard->outputReports().isEmpty(); ++i)
            advance(1);
        ASSERT_FALSE(keyboard->outputReports().isEmpty());
        ASSERT_EQ(ended, 0);
        otherOut = false;
        other = line->ask(DataManagerFamily::Controller, [&otherOut, &ended](DeviceLine::Turn) {
            otherOut = true;
            EXPECT_EQ(ended, 1) << "another family's turn started while the operation was out";
        });
        advance(20000);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(otherOut);
        line->end(other);
        keyboard->setLatency(0);
    }
}

} // namespace

namespace {

// The keyboard's operations that took turns already, beside the pages'
// requests above.
QList<TurnOperation> keyboardOperations(DeviceHub *hub)
{
    return {
        {"its version read",
         [](Ask &a) {
             readPavlinVersion(a.hub, KeyboardTarget::connectedOn(a.hub), PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD,
                               a.caller, [ended = a.ended](PavlinVersionEnd e, const QByteArray &) {
                                   ended(e == PavlinVersionEnd::Answered);
                               });
         },
         [](const QByteArray &p) { return isCommand(p, 0x0A); }},
        {"a profile write",
         [](Ask &a) {
             ASSERT_TRUE(PavlinProfileWrites::of(a.hub)
                             ->writeBlock(QByteArray(1532, '\x5A'), 0, a.caller,
                                          [ended = a.ended](bool ok, const QString &) { ended(ok); }));
         },
         [](const QByteArray &p) {
             return isCommand(p, 0x01) && packetOffset(p) % quint32(PavlinConfigManager::supportSize) == 0;
         }},
        // A flash read of its own, then two seconds more before it ends.
        {"a macro operation",
         [hub](Ask &a) {
             const KeyboardTarget keyboard = KeyboardTarget::connectedOn(hub);
             ASSERT_TRUE(KeyboardMacroRun::of(a.hub)->run(
                 keyboard, [keyboard, hub](const KeyboardMacroRun::Completion &done) {
                     PavlinHeader h = PavlinHeader::command(PavlinCmd::KEYBOARD_READ_FLASH_CMD);
                     h.len = 16;
                     ASSERT_TRUE(keyboard.device()->sendCommand(PavlinCmd::KEYBOARD_READ_FLASH_CMD, h.toBytes()));
                     hub->scheduler()->schedule(2000, [done] { done(true, {}); }, hub);
                 },
                 false, 0, 15000, a.caller, [ended = a.ended](bool ok, const QString &) { ended(ok); }));
         },
         [](const QByteArray &p) { return isCommand(p, 0x07); }},
        {"the configuration check after a key save",
         [](Ask &a) {
             auto *check = new KeyboardEnableCheck(a.hub, a.host);
             QObject::connect(check, &KeyboardEnableCheck::checked, a.caller,
                              [ended = a.ended](const std::expected<quint8, QString> &r) { ended(r.has_value()); });
             check->holdOff();
             a.scheduler->advance(KeyboardEnableCheck::holdOffMs);
             check->schedule(KeyboardTarget::connectedOn(a.hub));
         },
         [](const QByteArray &p) { return isCommand(p, 0x02) && packetOffset(p) == KeyboardColourBlock::enableOffset; }},
    };
}

// Each page request beside each of the keyboard's operations, in both
// orders, the keyboard's answers slow: the one asked first has the keyboard
// to itself until it ended (nothing of the other went out before), then the
// other goes; each ends once, with its own answers.
TEST_F(PavlinLineTest, ThePagesRequestsAndTheKeyboardsOperationsTakeTurns)
{
    ModelRegistry::find(DeviceType::PavlinKeyBoard)->attachToHub(hub);
    const QList<TurnOperation> pages = pagesOperations(keyboard);
    const QList<TurnOperation> operations = keyboardOperations(&hub);
    for (const TurnOperation &page : pages)
        for (const TurnOperation &operation : operations)
            for (const bool pageFirst : {true, false}) {
                // The same packets: which one sent them cannot be told.
                if (QString::fromLatin1(page.name).contains(QStringLiteral("enable byte"))
                    && QString::fromLatin1(operation.name).contains(QStringLiteral("configuration check")))
                    continue;
                const TurnOperation &first = pageFirst ? page : operation;
                const TurnOperation &second = pageFirst ? operation : page;
                SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
                QObject caller;
                QWidget host;
                struct Outcome {
                    int ended = 0;
                    bool ok = false;
                    // The packets sent when it ended.
                    QList<QByteArray> sentByThen;
                };
                Outcome one, two;
                const auto ask = [&](const TurnOperation &op, Outcome &out) {
                    Ask a{.hub = &hub, .scheduler = &scheduler, .caller = &caller, .host = &host,
                          .ended = [this, &out](bool ok) {
                              ++out.ended;
                              out.ok = ok;
                              out.sentByThen = packets();
                          }};
                    op.ask(a);
                };
                keyboard->setLatency(2500);
                keyboard->clearRecorded();
                ask(first, one);
                // Until its first packet is out (the check goes 0.9 s after
                // it is asked).
                for (int i = 0; i < 2000 && packets().isEmpty(); ++i)
                    advance(1);
                ASSERT_FALSE(packets().isEmpty());
                ask(second, two);
                advance(200000);
                EXPECT_EQ(one.ended, 1);
                EXPECT_EQ(two.ended, 1);
                EXPECT_TRUE(one.ok);
                EXPECT_TRUE(two.ok);
                // While the first was out, only its own packets went.
                for (const QByteArray &p : std::as_const(one.sentByThen))
                    EXPECT_TRUE(first.sends(p)) << "sent while " << first.name << " was out: " << p.toHex().constData();
                // The second went, after it.
                EXPECT_TRUE(std::ranges::any_of(packets(), second.sends));
                EXPECT_TRUE(hub.line(hub.connectedPavlinKBDevice->deviceId())->isFree());
                keyboard->setLatency(0);
                advance(KeyboardRequest::lateAnswerMs);
            }
}

} // namespace

namespace {

// A volume level the keyboard leaves unanswered is read back in the same
// turn: what another family asks while the write is out waits for that
// read's end too, so nothing comes between the write and what tells its
// outcome.
TEST_F(PavlinLineTest, AnUnansweredVolumeWriteAndItsReadBackAreOneTurn)
{
    KSaveKeyData::shared().isNeedSync = true;
    QWidget host;
    auto *panel = new KeyboardLeftPanel(&hub, &host);
    const std::shared_ptr<DeviceLine> line = hub.line(hub.connectedPavlinKBDevice->deviceId());
    keyboard->ignoreCommand(0x01);
    keyboard->setLatency(500);
    panel->sliderValueChangeWithSlider(3);
    ASSERT_EQ(headersOf(0x01).size(), 1);
    bool otherOut = false;
    qsizetype readsBefore = -1;
    const DeviceLine::Turn other = line->ask(DataManagerFamily::Controller, [&](DeviceLine::Turn) {
        otherOut = true;
        readsBefore = headersOf(0x02).size();
    });
    EXPECT_FALSE(otherOut) << "another family's turn came while the write was out";
    advance(KeyboardRequest::defaultTimeoutMs + 10);
    EXPECT_FALSE(otherOut) << "another family's turn came between the write and its read-back";
    ASSERT_EQ(headersOf(0x02).size(), 1);
    EXPECT_EQ(headersOf(0x02).first().offset, KeyboardLeftPanel::volumeOffset);
    advance(KeyboardRequest::defaultTimeoutMs);
    EXPECT_TRUE(otherOut);
    EXPECT_EQ(readsBefore, 1);
    line->end(other);
    keyboard->ignoreCommand(0x01, false);
    keyboard->setLatency(0);
}

} // namespace

namespace {

// The per-key light page's colour write, its steps asked of the view.
class WritingLightView : public KeyboardLightView
{
public:
    using KeyboardLightView::KeyboardLightView;
    using KeyboardLightView::writeSteps;
};

// A colour write switches the keyboard's key reports off once more a while
// after its block is written, when its own turn has ended: that switch
// takes a turn of its own on the keyboard written, so what another family
// has out on the keyboard by then (asked as the write ended) has the
// keyboard to itself until its end, and the switch goes after it.
TEST_F(PavlinLineTest, TheKeyReportSwitchAfterAColourWriteWaitsForItsTurn)
{
    KSaveKeyData::shared().isNeedSync = true;
    QWidget host;
    auto *view = new WritingLightView(&hub, &host);
    const std::shared_ptr<DeviceLine> line = hub.line(hub.connectedPavlinKBDevice->deviceId());
    const PavlinType edition = KeyBoardType::shared().type;
    LEDCustomTheme theme;
    theme.brightness = 255;
    theme.colorFlag = 1;
    theme.type = 1;
    theme.speed = 5;
    theme.number = 50;
    theme.isDone = 1;
    theme.color = QByteArray(3 * LEDCustomTheme::colourKeyCount(edition), '\x20');
    KeyColourWrite *write = KeyColourWrite::of(&hub);
    const auto switches = [this] { return headersOf(0x08).size(); };
    std::optional<DeviceLine::Turn> other;
    qsizetype switchesWhenOtherStarted = -1;
    QObject caller;
    QString error = QStringLiteral("not ended");
    QObject::connect(write, &KeyColourWrite::ended, &caller, [&](const KeyColourWrite::Outcome &outcome) {
        error = outcome.error;
        other = line->ask(DataManagerFamily::Controller, [&](DeviceLine::Turn) { switchesWhenOtherStarted = switches(); });
    });
    write->write(theme, view->writeSteps());
    advance(KeyboardLightView::enableDelayMs + 2000);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(keyboard->colourBlock(), theme.toBytes(edition));
    ASSERT_TRUE(other.has_value());
    // The other family's turn came as the write ended, before any switch
    // that was not the write's own.
    EXPECT_EQ(switchesWhenOtherStarted, 1);
    advance(KeyboardLightView::keyReportsAgainMs + 3000);
    EXPECT_EQ(switches(), 1) << "the switch went out while another family's turn was out";
    line->end(*other);
    advance(KeyboardRequest::defaultTimeoutMs);
    EXPECT_EQ(switches(), 2);
    EXPECT_FALSE(keyboard->keyReportsOn());
    EXPECT_TRUE(line->isFree());
}

} // namespace

namespace {

// The per-key light page shown for the Pavlin (its keys dark); before its
// read goes (0.2 s later) the carousel turns to a SNorrow beside, its keys
// red, which the hub then holds as its keyboard. The block read is the
// Pavlin's, and A painted then is written to the Pavlin; the SNorrow is
// sent nothing that changes it.
TEST_F(PavlinLineTest, ThePerKeyPageReadsAndPaintsTheKeyboardItWasShownFor)
{
    KSaveKeyData::shared().isNeedSync = true;
    const PavlinType edition = KeyBoardType::shared().type;
    const auto themeOf = [edition](const QByteArray &rgb) {
        LEDCustomTheme t;
        t.brightness = 200;
        t.colorFlag = 1;
        t.type = 1;
        t.isDone = 1;
        for (int i = 0; i < LEDCustomTheme::colourKeyCount(edition); ++i)
            t.color += rgb;
        return t.toBytes(edition);
    };
    keyboard->setColourBlock(themeOf(QByteArray(3, '\0')));
    HidDeviceInfo info = record(0x203A);
    info.systemHandle = QStringLiteral("emulated-beside");
    auto *beside = plug(std::make_unique<EmulatedSNorrowKeyboard>(info));
    const QByteArray red = themeOf(QByteArray::fromHex("ff0000"));
    beside->setColourBlock(red);
    const std::shared_ptr<PavlinKBDevice> pavlin = hub.connectedPavlinKBDevice;
    const std::shared_ptr<PavlinKBDevice> sNorrow =
        hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.last().connectedPavlinDevice.data());
    ASSERT_TRUE(sNorrow);
    ASSERT_NE(sNorrow->deviceId(), pavlin->deviceId());
    beside->clearRecorded();

    QWidget window;
    window.resize(1100, 600);
    auto *view = new KeyboardLightView(&hub, &window);
    view->setGeometry(window.rect());
    window.show();
    view->show();
    hub.connectedPavlinKBDevice = sNorrow;
    advance(KeyboardLightView::readDelayMs + 1000);
    EXPECT_FALSE(view->blockUnknown());
    EXPECT_EQ(view->grid()->keyColor(KeyConfig::k_A).name(), QStringLiteral("#000000"));

    const QPointF at = view->grid()->keyRect(KeyConfig::k_A).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->grid()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->grid()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(view->grid(), &press);
    QApplication::sendEvent(view->grid(), &release);
    view->swatchPressed(2);
    advance(5000);
    const QColor blue(KeyboardLightParts::swatchColours().at(2));
    const int led = keyLayoutInfo(KeyLayoutTable::UK, KeyConfig::k_A).position;
    const QByteArray held = keyboard->colourBlock().mid(9 + 3 * led, 3);
    ASSERT_EQ(held.size(), 3);
    EXPECT_EQ(QColor(quint8(held[0]), quint8(held[1]), quint8(held[2])).name(), blue.name());
    EXPECT_EQ(beside->stateChangingRequests(), 0);
    EXPECT_EQ(beside->colourBlock(), red);
}

} // namespace

namespace {

// Two keyboards' key-report switches asked one after the other, the first
// answered late: each ends once, on its own keyboard's acknowledgement, each
// keyboard is switched once, and the first keyboard's line is given back.
TEST_F(PavlinLineTest, TwoKeyboardsSwitchesEachEndOnTheirOwnAnswer)
{
    using Fault = EmulatedDevice::RequestFault;
    auto *second = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(record(0x2028)));
    ASSERT_NE(second, nullptr);
    const auto firstDevice = testHub.makePavlinKBDevice(keyboard->info());
    const auto otherDevice = testHub.makePavlinKBDevice(second->info());
    const KeyboardTarget first(firstDevice);
    const KeyboardTarget other(otherDevice);
    ASSERT_TRUE(first.device());
    ASSERT_TRUE(other.device());
    keyboard->clearRecorded();
    second->clearRecorded();
    keyboard->failRequests(0x08, 1, Fault::Late, 300);
    QList<std::pair<bool, QString>> firstEnds, otherEnds;
    ASSERT_TRUE(switchKeyReportsInTurn(&hub, first, 0, [&](bool ok, const QString &e) { firstEnds.append({ok, e}); }));
    advance(50);
    ASSERT_TRUE(switchKeyReportsInTurn(&hub, other, 0, [&](bool ok, const QString &e) { otherEnds.append({ok, e}); }));
    advance(2000);
    ASSERT_EQ(otherEnds.size(), 1);
    EXPECT_TRUE(otherEnds.first().first) << otherEnds.first().second.toStdString();
    ASSERT_EQ(firstEnds.size(), 1) << "the first keyboard's switch never ended";
    EXPECT_TRUE(firstEnds.first().first) << firstEnds.first().second.toStdString();
    EXPECT_EQ(headersOf(0x08).size(), 1);
    int secondSwitches = 0;
    for (const QByteArray &r : second->outputReports())
        secondSwitches += quint8(r.at(2)) == 0x08 ? 1 : 0;
    EXPECT_EQ(secondSwitches, 1);
    // The first keyboard's line is free again: the next request on it goes out.
    QList<bool> again;
    ASSERT_TRUE(switchKeyReportsInTurn(&hub, first, 1, [&](bool ok, const QString &) { again.append(ok); }));
    advance(500);
    EXPECT_EQ(again, QList<bool>{true});
    unplug(second);
}

} // namespace

namespace {

// A colour write switches the keyboard's key reports off as its first step,
// one request of the write's turn: nothing more of the write goes out until
// that switch has ended (answered late, refused, or unanswered past its
// time-out, its late answer then owed and taken by no later step), and the
// write then ends on the keyboard it was made for. The carousel turned to a
// SNorrow beside while the switch waits: the SNorrow is sent nothing.
TEST_F(PavlinLineTest, AColourWritesFirstSwitchIsAStepThatWaitsForItsEnd)
{
    using Fault = EmulatedDevice::RequestFault;
    struct Row {
        const char *name;
        Fault fault;
        int lateMs;
    } rows[] = {
        {"answered late", Fault::Late, 1000},
        {"refused", Fault::Refuse, 1000},
        {"answered after its time-out", Fault::Late, KeyboardBlockFraming::answerTimeoutMs + 500},
    };
    KSaveKeyData::shared().isNeedSync = true;
    const PavlinType edition = KeyBoardType::shared().type;
    HidDeviceInfo info = record(0x203A);
    info.systemHandle = QStringLiteral("emulated-beside");
    auto *beside = plug(std::make_unique<EmulatedSNorrowKeyboard>(info));
    const std::shared_ptr<PavlinKBDevice> pavlin = hub.connectedPavlinKBDevice;
    const std::shared_ptr<PavlinKBDevice> sNorrow =
        hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.last().connectedPavlinDevice.data());
    ASSERT_TRUE(sNorrow);
    const std::shared_ptr<DeviceLine> line = hub.line(pavlin->deviceId());
    int shade = 0x20;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        hub.connectedPavlinKBDevice = pavlin;
        QWidget host;
        auto *view = new WritingLightView(&hub, &host);
        LEDCustomTheme theme;
        theme.brightness = 255;
        theme.colorFlag = 1;
        theme.type = 1;
        theme.speed = 5;
        theme.number = 50;
        theme.isDone = 1;
        theme.color = QByteArray(3 * LEDCustomTheme::colourKeyCount(edition), char(shade++));
        KeyColourWrite *write = KeyColourWrite::of(&hub);
        QObject caller;
        QStringList ends;
        QObject::connect(write, &KeyColourWrite::ended, &caller,
                         [&ends](const KeyColourWrite::Outcome &outcome) { ends << outcome.error; });
        keyboard->clearRecorded();
        beside->clearRecorded();
        keyboard->failRequests(0x08, 1, row.fault, row.lateMs);
        write->write(theme, view->writeSteps());
        // The carousel turned while the switch waits.
        hub.connectedPavlinKBDevice = sNorrow;
        const int switchEnds = std::min(row.lateMs, KeyboardBlockFraming::answerTimeoutMs);
        advance(switchEnds - 50);
        ASSERT_EQ(headersOf(0x08).size(), 1);
        EXPECT_EQ(packets().size(), 1) << "the write went on before its switch had ended";
        advance(KeyboardLightView::enableDelayMs + 5000);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends.first().isEmpty()) << ends.first().toStdString();
        EXPECT_EQ(keyboard->colourBlock(), theme.toBytes(edition));
        // The switch again after the write, on the keyboard written.
        advance(KeyboardLightView::keyReportsAgainMs + KeyboardRequest::lateAnswerMs);
        EXPECT_EQ(headersOf(0x08).size(), 2);
        EXPECT_FALSE(keyboard->keyReportsOn());
        EXPECT_TRUE(beside->outputReports().isEmpty())
            << "the keyboard beside was sent " << beside->outputReports().size() << " reports";
        EXPECT_TRUE(line->isFree());
    }
    hub.connectedPavlinKBDevice = pavlin;
    unplug(beside);
}

} // namespace

namespace {

// The hub's keyboard object of the emulated keyboard `d` (its carousel
// entry's).
std::shared_ptr<PavlinKBDevice> objectOf(DeviceHub &hub, const EmulatedDevice *d)
{
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
        if (DeviceHub::entryDeviceId(e) == d->info().id)
            return hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
    return nullptr;
}

// A version read whose keyboard is unplugged ends at once, told once as the
// keyboard's loss (not as its time-out), whether it was out (its answer
// never coming) or waiting behind a profile write of that keyboard. Its
// turns are given back then: a read of a keyboard beside asked while it was
// out, or one of the keyboard plugged back (a new device id), goes out and
// is answered at once, not after the gone read's time-out.
TEST_F(PavlinLineTest, AVersionReadEndsAtOnceWhenItsKeyboardIsUnplugged)
{
    enum class Next { Beside, PluggedBack };
    struct Row {
        const char *name;
        bool behindAWrite;
        Next next;
    };
    const Row rows[] = {
        {"the read out, a read of a keyboard beside waiting behind it", false, Next::Beside},
        {"the read out, a read of the keyboard plugged back", false, Next::PluggedBack},
        {"the read waiting behind a write, a read of the keyboard plugged back", true, Next::PluggedBack},
    };
    const auto queried = [](const EmulatedDevice *d) {
        int n = 0;
        for (const QByteArray &r : d->outputReports())
            n += r.size() > 2 && quint8(r.at(2)) == 0x0A ? 1 : 0;
        return n;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *gone = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(record(0x2028)));
        const std::shared_ptr<PavlinKBDevice> goneObject = objectOf(hub, gone);
        ASSERT_TRUE(goneObject);
        const std::shared_ptr<DeviceLine> goneLine = hub.line(goneObject->deviceId());
        advance(3000);
        gone->clearRecorded();
        gone->ignoreCommand(0x0A);
        gone->ignoreCommand(0x01);
        QObject caller;
        QList<PavlinVersionEnd> ends, nextEnds;
        QByteArray nextRecord;
        if (row.behindAWrite) {
            // A write asked on the gone keyboard's page, its answers never coming.
            const std::shared_ptr<PavlinKBDevice> shown = hub.connectedPavlinKBDevice;
            hub.connectedPavlinKBDevice = goneObject;
            ASSERT_TRUE(PavlinProfileWrites::of(&hub)->writeBlock(pattern(100), 0, &caller, {}));
            hub.connectedPavlinKBDevice = shown;
        }
        readPavlinVersion(&hub, KeyboardTarget(goneObject), PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD, &caller,
                          [&ends](PavlinVersionEnd e, const QByteArray &) { ends.append(e); });
        advance(100);
        EXPECT_EQ(queried(gone), row.behindAWrite ? 0 : 1);
        keyboard->clearRecorded();
        const auto readNext = [&](const std::shared_ptr<PavlinKBDevice> &next) {
            readPavlinVersion(&hub, KeyboardTarget(next), PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD, &caller,
                              [&](PavlinVersionEnd e, const QByteArray &record) {
                                  nextEnds.append(e);
                                  nextRecord = record;
                              });
        };
        if (row.next == Next::Beside)
            readNext(objectOf(hub, keyboard));
        advance(100);
        EXPECT_EQ(queried(keyboard), 0) << "asked while the read of the other keyboard was out";
        unplug(gone);
        EXPECT_EQ(ends, QList<PavlinVersionEnd>{PavlinVersionEnd::Disconnected});
        EXPECT_TRUE(goneLine->isFree()) << "the gone keyboard's turn is still out";
        EXPECT_EQ(queried(gone), row.behindAWrite ? 0 : 1);
        EmulatedPavlinFlashKeyboard *back = nullptr;
        if (row.next == Next::PluggedBack) {
            back = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(record(0x2028)));
            back->setPayload(0x0A, hexBytes("00 7B 00 00 00 01"));
            ASSERT_TRUE(objectOf(hub, back));
            ASSERT_NE(objectOf(hub, back)->deviceId(), goneObject->deviceId());
            readNext(objectOf(hub, back));
        }
        // Well inside the time-out the gone read would have waited for.
        advance(500);
        EXPECT_EQ(nextEnds, QList<PavlinVersionEnd>{PavlinVersionEnd::Answered})
            << "the next read was held behind the gone keyboard's";
        EXPECT_EQ(queried(back ? static_cast<EmulatedDevice *>(back) : keyboard), 1);
        if (back)
            EXPECT_EQ(nextRecord.left(6), hexBytes("00 7B 00 00 00 01"));
        advance(5000);
        EXPECT_EQ(ends.size(), 1) << "the gone read ended twice";
        EXPECT_EQ(nextEnds.size(), 1);
        if (back)
            unplug(back);
    }
}

} // namespace
