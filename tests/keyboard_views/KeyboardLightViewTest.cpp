#include "KeyboardLightFixture.h"

#include "device/GlobalTool.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/LightKeyGrid.h"
#include "kit/KImageButtons.h"
#include "kit/KOpenConfigView.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "kit/SelectTableView.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

class KeyboardLightViewTest : public KeyboardLightTest
{
protected:
    // A keyboard block with the colour flag set and a recognisable theme.
    static QByteArray keyboardBlock(quint8 colorFlag = 1)
    {
        LEDCustomTheme t;
        t.brightness = 200;
        t.colorFlag = colorFlag;
        t.type = 2;
        t.speed = 3;
        t.number = 40;
        t.isDone = 1;
        t.color = QByteArray(273, '\x11');
        return t.toBytes(PavlinType::K_Xbox).leftJustified(286, '\0');
    }
    // Shows a view over the keyboard's own profile and lets the block read.
    KeyboardLightView *showView(int settleMs = 2000)
    {
        auto *v = new KeyboardLightView(&hub, &host);
        v->setGeometry(0, 0, 1200, 700);
        host.show();
        v->show();
        advance(settleMs);
        return v;
    }
    static int ledOf(KeyConfig key) { return keyInfoForIndex(key).position; }
    // An edit that changes a colour (a block the keyboard holds already is
    // not written again): A chosen, a swatch pressed.
    static void paint(KeyboardLightView *v, int swatch = 0)
    {
        KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, QList<KeyConfig>{KeyConfig::k_A});
        v->swatchPressed(swatch);
    }
};

// On show: key reports off, then 0.2 s later the colour block is read; a
// block with colour flag 1 is adopted and shown.
TEST_F(KeyboardLightViewTest, ShowReadsAndAdoptsTheKeyboardsBlock)
{
    keyboard->setColourBlock(keyboardBlock());
    auto *v = new KeyboardLightView(&hub, &host);
    host.show();
    advance(0);
    EXPECT_EQ(packets(), QList<QByteArray>{hexBytes("08 00")});
    advance(199);
    EXPECT_EQ(packetsOf(0x0F).size(), 0);
    advance(1000);
    EXPECT_EQ(packetsOf(0x0F).size(), 6); // 283 bytes in chunks of 54
    EXPECT_TRUE(v->canApply());
    EXPECT_EQ(v->theme().brightness, 200);
    EXPECT_EQ(v->theme().type, 2);
    EXPECT_EQ(v->speedRow()->rightLb->text(), QStringLiteral("8"));
    EXPECT_EQ(v->grid()->keyColor(KeyConfig::k_A), QColor(0x11, 0x11, 0x11));

    // Reading is all the show does: no write follows, and a repaint sends
    // nothing either.
    keyboard->clearRecorded();
    v->repaint();
    (void)host.grab();
    advance(2000);
    EXPECT_TRUE(packets().isEmpty());
}

// A block without the colour flag is not adopted: nothing can be applied.
TEST_F(KeyboardLightViewTest, BlockWithoutColourFlagIsNotAdopted)
{
    keyboard->setColourBlock(keyboardBlock(0));
    auto *v = showView();
    EXPECT_FALSE(v->canApply());
    keyboard->clearRecorded();
    v->applyColorToChosenKeys();
    advance(2000);
    EXPECT_TRUE(packets().isEmpty());
}

// Applying: key reports off, 0.1 s later per-key lighting on; its ack
// brings the erase, that ack the block in chunks of at most 54; then the
// enable byte is checked. The chosen keys' LEDs (five for the space bar)
// carry the colour; the profile marks per-key lighting on.
TEST_F(KeyboardLightViewTest, ApplyingWritesTheColourChain)
{
    keyboard->setColourBlock(keyboardBlock());
    QByteArray config(1532, '\0');
    config[36] = 1;
    keyboard->setConfigBlock(config);
    auto *v = showView();
    keyboard->clearRecorded();
    KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler,
                            QList<KeyConfig>{KeyConfig::k_A, KeyConfig::k_SpaceBar});
    v->swatchPressed(0); // red
    advance(0);
    EXPECT_EQ(packets(), QList<QByteArray>{hexBytes("08 00")});
    advance(99);
    EXPECT_EQ(packets().size(), 1);
    advance(1000);

    const QList<QByteArray> sent = packets();
    ASSERT_GE(sent.size(), 4);
    EXPECT_EQ(sent.at(1), hexBytes("A8 00 01 00 F9 05 00 00 01"));
    EXPECT_EQ(sent.at(2), hexBytes("0D 00 01 00 00 00 00 00"));
    int written = 0;
    for (const QByteArray &p : packetsOf(0x0E)) {
        EXPECT_LE(quint8(p.at(2)), 54);
        EXPECT_EQ(PavlinHeader::fromBytes(p)->offset, quint32(written));
        written += quint8(p.at(2));
    }
    EXPECT_EQ(written, 283);
    EXPECT_EQ(packetsOf(0x02), QList<QByteArray>{hexBytes("02 00 01 00 24 00 00 00")});
    EXPECT_EQ(commands().last(), 0x08); // key reports off again, 0.3 s after the block

    const QByteArray colours = keyboard->colourBlock().mid(9, 273);
    const auto red = [&](int led) { return colours.mid(3 * led, 3) == hexBytes("FF 00 00"); };
    EXPECT_TRUE(red(ledOf(KeyConfig::k_A)));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(red(ledOf(KeyConfig::k_SpaceBar) + i)) << i;
    EXPECT_FALSE(red(ledOf(KeyConfig::k_SpaceBar) + 5));
    EXPECT_EQ(quint8(keyboard->colourBlock().at(282)), 1); // isDone
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable, 1);
    EXPECT_EQ(v->grid()->keyColor(KeyConfig::k_A), QColor(Qt::red));
    EXPECT_TRUE(host.findChildren<KKBOpenConfigView *>().isEmpty());
}

// An enable byte of 0 after a write puts the configuration overlay over the
// window (once the view has been shown 1.5 s).
TEST_F(KeyboardLightViewTest, DisabledConfigurationRaisesTheOverlay)
{
    keyboard->setColourBlock(keyboardBlock());
    auto *v = showView();
    paint(v);
    advance(1000);
    EXPECT_EQ(host.findChildren<KKBOpenConfigView *>().size(), 1);
}

// A silent or failing keyboard ends the chain: the next edit writes again.
TEST_F(KeyboardLightViewTest, FailedChainEndsAndTheNextEditWrites)
{
    for (quint8 cmd : {quint8(0xA8), quint8(0x0D), quint8(0x0E)}) {
        for (bool silent : {true, false}) {
            SCOPED_TRACE(QStringLiteral("cmd %1 silent %2").arg(cmd, 0, 16).arg(silent).toStdString());
            keyboard->setColourBlock(keyboardBlock());
            auto *v = showView();
            if (silent)
                keyboard->ignoreCommand(cmd);
            else
                keyboard->failCommand(cmd);
            paint(v, 0);
            advance(10000);
            keyboard->ignoreCommand(cmd, false);
            keyboard->failCommand(cmd, false);
            keyboard->clearRecorded();
            paint(v, 2);
            advance(2000);
            EXPECT_EQ(packetsOf(0x0E).size(), 6);
            delete v;
        }
    }
}

// A write that fails once the keyboard took the erase writes back the block
// the keyboard held before it: the view reads it back and shows it, or
// says it does not know it when that read fails too. A refused erase
// leaves the block, and the view shows the colours from before.
TEST_F(KeyboardLightViewTest, WriteFailingPastTheEraseShowsTheBlockReadBack)
{
    const int led = ledOf(KeyConfig::k_A);
    const quint32 aChunk = quint32((9 + 3 * led) / 54 * 54); // the chunk holding A's colour
    struct Case {
        const char *what;
        std::optional<quint32> refusedChunk; // none: the erase refused
        bool readRefused;
        bool known;
    };
    const Case cases[] = {
        {"A's chunk refused", aChunk, false, true},
        {"the first chunk refused", 0u, false, true},
        {"A's chunk and the read-back refused", aChunk, true, false},
        {"the erase refused", std::nullopt, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        keyboard->setColourBlock(keyboardBlock());
        auto *v = showView();
        ASSERT_EQ(v->grid()->keyColor(KeyConfig::k_A), QColor(0x11, 0x11, 0x11));
        if (c.refusedChunk) {
            keyboard->onOutput = [this, chunk = *c.refusedChunk, armed = std::make_shared<bool>(true)](
                                     const QByteArray &report) {
                const auto h = PavlinHeader::fromBytes(report.mid(2));
                if (*armed && h && h->cmd == 0x0E && h->offset == chunk) {
                    *armed = false;
                    keyboard->failRequests(0x0E, 1, EmulatedDevice::RequestFault::Refuse);
                }
            };
        } else {
            keyboard->failCommand(0x0D);
        }
        keyboard->failCommand(0x0F, c.readRefused);
        KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, QList<KeyConfig>{KeyConfig::k_A});
        v->swatchPressed(0); // red
        advance(2000);
        keyboard->onOutput = {};
        keyboard->failCommand(0x0D, false);
        keyboard->failCommand(0x0F, false);

        EXPECT_EQ(v->blockUnknown(), !c.known);
        const QByteArray held = keyboard->colourBlock().mid(9 + 3 * led, 3);
        EXPECT_EQ(held, hexBytes("11 11 11"));
        if (c.known)
            EXPECT_EQ(v->grid()->keyColor(KeyConfig::k_A), QColor(quint8(held[0]), quint8(held[1]), quint8(held[2])));
        else
            EXPECT_EQ(v->grid()->keyColor(KeyConfig::k_A), QColor(Qt::black));
        // The next edit writes the whole block again.
        keyboard->clearRecorded();
        v->swatchPressed(0);
        advance(2000);
        EXPECT_FALSE(v->blockUnknown());
        EXPECT_EQ(keyboard->colourBlock().mid(9 + 3 * led, 3), hexBytes("FF 00 00"));
        EXPECT_EQ(v->grid()->keyColor(KeyConfig::k_A), QColor(Qt::red));
        delete v;
    }
}

// The write belongs to the keyboard: the view leaving its window (or going
// away) before the per-key-lighting ack does not stop it half way; the
// keyboard gets the whole block, erase and chunks, once.
TEST_F(KeyboardLightViewTest, HiddenViewWritesTheWholeBlock)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "hidden");
        keyboard->setColourBlock(keyboardBlock());
        auto *v = showView();
        keyboard->clearRecorded();
        paint(v);
        const QByteArray sent = v->theme().toBytes(KeyBoardType::shared().type);
        v->hide();
        if (deleted)
            delete v;
        advance(2000);
        EXPECT_EQ(packetsOf(0xA8).size(), 1);
        EXPECT_EQ(packetsOf(0x0D).size(), 1);
        EXPECT_EQ(keyboard->colourBlock().left(sent.size()), sent);
        if (!deleted)
            delete v;
        advance(100);
    }
}

// Slider edits wait 0.5 s for a pause per control; writes are 0.3 s apart
// and an edit inside the interval is written when it ends. Each write shows
// as its per-key-lighting command, 0.1 s after the write starts.
TEST_F(KeyboardLightViewTest, DebounceAndThrottleTimes)
{
    struct Case {
        const char *name;
        bool sameSlider;
        QList<qint64> writesAt; // ms after the first move
    };
    const QList<Case> cases = {
        {"same slider twice", true, {800}},
        // The speed, moved at 0.2 s, is in the block written at 0.5 s: its
        // own apply 0.3 s later finds the keyboard holding it and writes
        // nothing.
        {"two sliders", false, {600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->setColourBlock(keyboardBlock());
        auto *v = showView();
        QList<qint64> writes;
        const qint64 start = scheduler.now();
        keyboard->onOutput = [&](const QByteArray &r) {
            if (r.size() > 2 && quint8(r.at(2)) == 0xA8)
                writes.append(scheduler.now() - start);
        };
        v->brightnessChanged(0.5);
        advance(200);
        if (c.sameSlider)
            v->brightnessChanged(0.6);
        else
            v->speedChanged(0.6);
        advance(3000);
        keyboard->onOutput = nullptr;
        EXPECT_EQ(writes, c.writesAt);
        delete v;
    }
}

// The value rows' mappings and labels.
TEST_F(KeyboardLightViewTest, ValueMappings)
{
    auto *v = showView(0);
    struct Case {
        const char *row;
        double v;
        int stored;
        const char *label;
    };
    const QList<Case> cases = {
        {"speed", 0.0, 10, "1"}, {"speed", 1.0, 1, "10"}, {"speed", 0.5, 5, "5"},
        {"stars", 0.0, 5, "5"}, {"stars", 1.0, 100, "100"}, {"stars", 0.5, 53, "53"},
        {"brightness", 1.0, 255, "100%"}, {"brightness", 0.4, 102, "40%"},
    };
    for (const Case &c : cases) {
        const QString row = QString::fromLatin1(c.row);
        int stored = 0;
        QString label;
        if (row == u"speed") {
            v->speedChanged(c.v);
            stored = v->theme().speed;
            label = v->speedRow()->rightLb->text();
        } else if (row == u"stars") {
            v->starCountChanged(c.v);
            stored = v->theme().number;
            label = v->starRow()->rightLb->text();
        } else {
            v->brightnessChanged(c.v);
            stored = v->theme().brightness;
            label = v->brightnessRow()->rightLb->text();
        }
        EXPECT_EQ(stored, c.stored) << c.row << ' ' << c.v;
        EXPECT_EQ(label, QString::fromLatin1(c.label)) << c.row << ' ' << c.v;
    }
}

// The effect type decides the rows shown.
TEST_F(KeyboardLightViewTest, EffectTypeShowsItsRows)
{
    auto *v = showView(0);
    struct Case {
        int type;
        bool brightness, speed, stars, colours;
    };
    const QList<Case> cases = {
        {0, false, false, false, false},
        {1, true, false, false, true},
        {2, true, true, false, true},
        {3, false, true, true, true},
    };
    for (const Case &c : cases) {
        v->effectChosen(c.type);
        EXPECT_EQ(v->theme().type, c.type);
        EXPECT_EQ(v->brightnessRow()->isVisibleTo(v), c.brightness) << c.type;
        EXPECT_EQ(v->speedRow()->isVisibleTo(v), c.speed) << c.type;
        EXPECT_EQ(v->starRow()->isVisibleTo(v), c.stars) << c.type;
        EXPECT_EQ(v->swatches().first()->isVisibleTo(v), c.colours) << c.type;
        EXPECT_EQ(v->swatches().size(), 7);
    }
}

// A stored profile: its theme comes from the light-theme store under its
// name, and colour edits are saved there without touching the keyboard.
TEST_F(KeyboardLightViewTest, StoredProfileKeepsItsThemeInTheStore)
{
    KSaveKeyData &data = KSaveKeyData::shared();
    data.isNeedSync = false;
    data.currentPavlinKbConfig.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Work"), 32);
    LEDCustomTheme stored;
    stored.type = 1;
    stored.colorFlag = 1;
    stored.brightness = 50;
    stored.color = QByteArray(273, '\0');
    ASSERT_TRUE(LightDataManager::shared().saveTheme(stored, QStringLiteral("Work")));

    auto *v = showView();
    EXPECT_EQ(v->configName(), QStringLiteral("Work"));
    EXPECT_EQ(v->theme().brightness, 50);
    keyboard->clearRecorded();
    KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, QList<KeyConfig>{KeyConfig::k_A});
    v->swatchPressed(4); // green
    advance(2000);
    EXPECT_TRUE(packets().isEmpty());
    const auto saved = LightDataManager::shared().loadTheme(QStringLiteral("Work"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->color.mid(3 * ledOf(KeyConfig::k_A), 3), hexBytes("00 FF 00"));

    // A theme of type 0 is not used: the colours start at zero.
    stored.type = 0;
    stored.color = QByteArray(273, '\x22');
    ASSERT_TRUE(LightDataManager::shared().saveTheme(stored, QStringLiteral("Work")));
    v->hide();
    v->show();
    advance(0);
    EXPECT_EQ(v->theme().color, QByteArray(273, '\0'));
}

// Without a keyboard nothing is sent and nothing hangs.
TEST_F(KeyboardLightViewTest, NoKeyboardSendsNothing)
{
    keyboard->setColourBlock(keyboardBlock());
    auto *v = showView();
    unplug(keyboard);
    keyboard->clearRecorded();
    v->applyColorToChosenKeys();
    advance(2000);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

} // namespace

namespace {

void pressOn(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The effect list stays open for presses inside it and closes on a press
// anywhere else, or on Esc.
TEST_F(KeyboardLightViewTest, EffectListClosesOnOutsidePressOrEsc)
{
    auto *v = showView(0);
    v->toggleEffectList();
    ASSERT_TRUE(v->effectList()->isVisible());
    pressOn(v->effectList());
    EXPECT_TRUE(v->effectList()->isVisible());
    pressOn(v->grid());
    EXPECT_FALSE(v->effectList()->isVisible());

    v->toggleEffectList();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(v, &esc);
    EXPECT_FALSE(v->effectList()->isVisible());
}

} // namespace

namespace {

// A view closed in the middle of a write ends it quietly: its chunk goes
// once, and once it went unanswered past the erase the block from before is
// written back, once.
TEST_F(KeyboardLightViewTest, ClosingDuringAWriteEndsItQuietly)
{
    keyboard->setColourBlock(keyboardBlock());
    auto *v = showView();
    keyboard->ignoreCommand(0x0E);
    paint(v);
    advance(150);
    delete v;
    advance(5000);
    EXPECT_EQ(packetsOf(0x0E).size(), 2);
    EXPECT_EQ(packetsOf(0x0D).size(), 2);
}

} // namespace
