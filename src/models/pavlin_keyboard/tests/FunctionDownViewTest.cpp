#include "PavlinKeyboardFixture.h"

#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardCore.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/KeyPictureButtons.h"
#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "platform/Localizer.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

using KC = KeyConfig;

// The lower panel over the emulated keyboard behind the real hub, with the
// keyboard core attached (live key reports reach KeyManager), in a shown
// window, on the key tab.
class FunctionDownViewTest : public PavlinKeyboardTest
{
protected:
    void SetUp() override
    {
        PavlinKeyboardTest::SetUp();
        KeyboardCore::attach(hub);
        KeyManager::shared().reset();
        KeyBoardType::shared().type = PavlinType::K_Xbox;
        KeyboardCallbacks::keyClickHandler = [this](KC key) { clicked.append(key); };
        macros = std::make_unique<PavlinMacroManager>(&hub);
        window = std::make_unique<QWidget>();
        window->resize(1000, 640);
    }
    void TearDown() override
    {
        window.reset();
        macros.reset();
        KeyboardCallbacks::keyClickHandler = {};
        KeyboardCallbacks::refreshKeyPicture = {};
        KeyManager::shared().handlerSuperKey = {};
        PavlinKeyboardTest::TearDown();
    }
    template <typename View = FunctionDownView>
    View *makePanel()
    {
        auto *panel = new View(macros.get(), window.get());
        panel->setGeometry(window->rect());
        window->show();
        panel->refresh();
        settle();
        return panel;
    }
    void settle() { advance(0); }
    static void hover(CustomButton *b, bool enter)
    {
        if (enter) {
            QEnterEvent e(QPointF(2, 2), QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(b, &e);
        } else {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(b, &e);
        }
    }
    static QList<KC> litKeys(const QList<CustomButton *> &buttons)
    {
        QList<KC> out;
        for (CustomButton *b : buttons)
            if (b->status)
                out.append(KC(b->type));
        return out;
    }
    static QList<int> litCircles(const QList<KCricleButton *> &circles)
    {
        QList<int> out;
        for (KCricleButton *c : circles)
            if (c->status)
                out.append(c->abxytype);
        return out;
    }
    static QList<KC> visiblePads(FunctionDownView *panel)
    {
        QList<KC> out;
        for (CustomButton *b : panel->padButtons())
            if (b->isVisibleTo(panel))
                out.append(KC(b->type));
        return out;
    }
    // A live key report of the keyboard with this super-key mask.
    void superKeys(quint16 mask)
    {
        QByteArray payload(18, '\0');
        payload[16] = char(mask & 0xFF);
        payload[17] = char(mask >> 8);
        keyboard->sendKeyReport(payload);
        advance(300);
    }

    std::unique_ptr<PavlinMacroManager> macros;
    std::unique_ptr<QWidget> window;
    QList<KC> clicked;
};

// The tooltip's two lines, by the first rule that applies: a bound macro of
// the manager, the key's assignment name, else the key's own category and
// legend.
TEST_F(FunctionDownViewTest, TooltipLinesFollowTheAssignment)
{
    const auto index = [](KC k) { return quint32(keyInfoForIndex(k).mapIndex); };
    KeyboardMappingInfo &profile = KSaveKeyData::shared().currentPavlinKbConfig;
    profile.keyboardMappings[0] = {index(KC::k_M), 4096, quint32(KeyboardMappingType::mappingMacro)};
    // Bound in the profile, but the manager has not read that macro.
    profile.keyboardMappings[1] = {index(KC::k_N), 8192, quint32(KeyboardMappingType::mappingMacro)};
    MacroDataModel go;
    go.name = QStringLiteral("Go");
    go.mapping = 4096;
    macros->macroArrs = {go};

    const QString lightTitle = lightShortKeyTitle(LightShortKey::k_OTHER_KEYS_FN_F5);
    const QString comboTitle = combineKeyTitle(CombineKey::k_Media_mute);
    QHash<KC, QString> &names = KeyClass::shared().keyValue;
    names = {{KC::k_Esc, QStringLiteral("disable")},
             {KC::k_B, QStringLiteral("shiftCLick+")},
             {KC::k_C, QStringLiteral("7")},
             {KC::k_D, QStringLiteral("F5")},
             {KC::k_E, comboTitle},
             {KC::k_F, lightTitle},
             {KC::k_G, QStringLiteral("zzz")},
             {KC::k_H, QStringLiteral("xVVy")},
             {KC::k_I, QStringLiteral("shiftCLick@@")}};

    struct Case {
        KC key;
        QString upper;
        QString lower;
        std::optional<bool> symbol;
    };
    const QList<Case> cases = {
        {KC::k_M, L(QStringLiteral("宏功能")), QStringLiteral("Go"), {}},
        {KC::k_N, L(QStringLiteral("字母数字")), QStringLiteral("N"), false},
        {KC::k_A, L(QStringLiteral("字母数字")), QStringLiteral("A"), false},
        {KC::k_1, L(QStringLiteral("字母数字")), QStringLiteral("1"), false},
        {KC::kEQUAL, L(QStringLiteral("符号")), QStringLiteral("="), false},
        {KC::k_Ctrl, L(QStringLiteral("辅助按键")), QStringLiteral("Ctrl"), false},
        {KC::k_SuperA, L(QStringLiteral("禁用")), QString(), false},
        {KC::k_Esc, L(QStringLiteral("禁用")), QString(), {}},
        {KC::k_B, L(QStringLiteral("符号")), QStringLiteral("+"), true},
        {KC::k_I, QString(), QStringLiteral("@@"), true},
        {KC::k_C, L(QStringLiteral("字母数字")), QStringLiteral("7"), {}},
        {KC::k_D, L(QStringLiteral("功能")), QStringLiteral("F5"), {}},
        {KC::k_E, L(QStringLiteral("快捷键")), comboTitle, {}},
        {KC::k_F, L(QStringLiteral("灯光快捷键")), lightTitle, {}},
        {KC::k_G, L(QStringLiteral("符号")), QStringLiteral("zzz"), {}},
        {KC::k_H, L(QStringLiteral("符号")), QStringLiteral("y"), {}},
    };
    auto *panel = makePanel();
    for (const Case &c : cases) {
        SCOPED_TRACE(keyConfigName(c.key).toStdString());
        EXPECT_EQ(panel->tipFor(c.key), (FunctionDownView::TipLines{c.upper, c.lower, c.symbol}));
    }
}

// Hovering shows the tooltip above the key (key and macro tabs only); it
// stays until the pointer leaves that same key, and sets the symbol flag
// the rule decided.
TEST_F(FunctionDownViewTest, TooltipFollowsThePointer)
{
    KeyClass::shared().keyValue = {{KC::k_B, QStringLiteral("shiftCLick+")}};
    auto *panel = makePanel();
    KShowView *tip = panel->tooltip();
    CustomButton *a = panel->buttonFor(KC::k_A);
    CustomButton *b = panel->buttonFor(KC::k_B);
    ASSERT_TRUE(a && b);

    hover(b, true);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(KeyClass::shared().isSymbol);
    hover(a, true);
    EXPECT_EQ(tip->downString(), QStringLiteral("A"));
    EXPECT_FALSE(KeyClass::shared().isSymbol);
    const QRect key(a->mapTo(panel, QPoint(0, 0)), a->size());
    EXPECT_EQ(tip->geometry().bottom() + 1, key.top() - 8);
    EXPECT_NEAR(tip->geometry().center().x(), key.center().x(), 1);
    EXPECT_EQ(tip->size(), QSize(152, 46));
    hover(b, false);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(panel->currentShownButton(), a);
    hover(a, false);
    EXPECT_FALSE(tip->isVisible());

    panel->setFunctionType(FunctionType::volume);
    hover(a, true);
    EXPECT_FALSE(tip->isVisible());
    panel->setFunctionType(FunctionType::macro);
    hover(a, true);
    EXPECT_TRUE(tip->isVisible());
}

// A click in the key or macro tab hands the key's firmware index to KData
// and the key to the left panel, and lights it beside the assigned keys.
// The Fn key and every click in the volume tab do nothing.
TEST_F(FunctionDownViewTest, ClicksSelectKeys)
{
    KeyClass::shared().keyValue = {{KC::k_Z, QStringLiteral("A")}};
    KeyClass::shared().macroKeyValue = {{KC::k_X, QStringLiteral("macro")}};
    auto *panel = makePanel();
    QSignalSpy chosen(panel, &FunctionDownView::keyChosen);
    EXPECT_EQ(litKeys(panel->keyButtons()), (QList<KC>{KC::k_X, KC::k_Z}));

    struct Step {
        FunctionType tab;
        KC key;
        bool taken;
    };
    const Step steps[] = {
        {FunctionType::key, KC::k_A, true},       {FunctionType::macro, KC::k_Esc, true},
        {FunctionType::key, KC::k_Fn, false},     {FunctionType::volume, KC::k_B, false},
        {FunctionType::key, KC::k_Insert, true},
    };
    KC last = KC::k_None;
    for (const Step &s : steps) {
        SCOPED_TRACE(keyConfigName(s.key).toStdString());
        panel->setFunctionType(s.tab);
        KData::shared().keyCode = -1;
        clicked.clear();
        QTest::mouseClick(panel->buttonFor(s.key), Qt::LeftButton);
        settle();
        if (s.taken) {
            last = s.key;
            EXPECT_EQ(KData::shared().keyCode, int(keyInfoForIndex(s.key).mapIndex));
            EXPECT_EQ(KData::shared().realKeyCode, KData::shared().keyCode);
            EXPECT_EQ(clicked, QList<KC>{s.key});
        } else {
            EXPECT_EQ(KData::shared().keyCode, -1);
            EXPECT_TRUE(clicked.isEmpty());
        }
        QList<KC> lit = {last, KC::k_X, KC::k_Z};
        std::sort(lit.begin(), lit.end(), [](KC x, KC y) { return keyIndex(x) < keyIndex(y); });
        EXPECT_EQ(litKeys(panel->keyButtons()), lit);
    }
    EXPECT_EQ(chosen.size(), 3);

    // The left panel rebuilt itself: only the assigned keys stay lit.
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    settle();
    EXPECT_EQ(litKeys(panel->keyButtons()), (QList<KC>{KC::k_X, KC::k_Z}));
}

// A port circle shows its two pad keys and the super-key area; a pad key
// click keeps them, an ordinary key returns to the no-port state.
TEST_F(FunctionDownViewTest, PortCirclesShowTheirPads)
{
    auto *panel = makePanel();
    ASSERT_EQ(panel->portCircles().size(), 5);
    EXPECT_FALSE(panel->isPortChosen());
    EXPECT_TRUE(visiblePads(panel).isEmpty());
    EXPECT_TRUE(panel->portCircles().at(4)->size().isEmpty());

    const QList<QList<KC>> pads = {{KC::k_SuperA_P1, KC::k_SuperA_P2},
                                  {KC::k_SuperB_P1, KC::k_SuperB_P2},
                                  {KC::k_SuperX_P1, KC::k_SuperX_P2},
                                  {KC::k_SuperY_P1, KC::k_SuperY_P2}};
    for (int port = 0; port < 4; ++port) {
        SCOPED_TRACE(port);
        QTest::mouseClick(panel->portCircles().at(port), Qt::LeftButton, {}, QPoint(15, 15));
        settle();
        EXPECT_TRUE(panel->isPortChosen());
        EXPECT_TRUE(panel->superKeyArea()->isVisible());
        EXPECT_EQ(visiblePads(panel), pads.at(port));
        EXPECT_EQ(litCircles(panel->portCircles()), QList<int>{port});
    }
    CustomButton *pad = panel->buttonFor(KC::k_SuperY_P2);
    QTest::mouseClick(pad, Qt::LeftButton);
    settle();
    EXPECT_EQ(KData::shared().keyCode, int(keyInfoForIndex(KC::k_SuperY_P2).mapIndex));
    EXPECT_TRUE(panel->isPortChosen());
    EXPECT_EQ(visiblePads(panel), pads.at(3));
    EXPECT_EQ(litKeys(panel->padButtons()), QList<KC>{KC::k_SuperY_P2});

    QTest::mouseClick(panel->buttonFor(KC::k_A), Qt::LeftButton);
    settle();
    EXPECT_FALSE(panel->isPortChosen());
    EXPECT_FALSE(panel->superKeyArea()->isVisible());
    EXPECT_TRUE(visiblePads(panel).isEmpty());
    EXPECT_TRUE(litCircles(panel->portCircles()).isEmpty());
}

// The keyboard's live super-key reports light the port and pad pressed; a
// release clears every light; the other super keys change nothing.
TEST_F(FunctionDownViewTest, SuperKeyReportsLightPortAndPad)
{
    auto *panel = makePanel();
    hub.connectedPavlinKBDevice->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, QByteArray(1, '\2'));
    advance(100);
    ASSERT_TRUE(keyboard->keyReportsOn());
    struct Case {
        SuperFunctionKey key;
        QList<int> port;
        QList<KC> pad;
    };
    const QList<Case> cases = {
        {SuperFunctionKey::aSlot1, {0}, {KC::k_SuperA_P1}}, {SuperFunctionKey::aSlot2, {0}, {KC::k_SuperA_P2}},
        {SuperFunctionKey::bSlot1, {1}, {KC::k_SuperB_P1}}, {SuperFunctionKey::bSlot2, {1}, {KC::k_SuperB_P2}},
        {SuperFunctionKey::xSlot1, {2}, {KC::k_SuperX_P1}}, {SuperFunctionKey::xSlot2, {2}, {KC::k_SuperX_P2}},
        {SuperFunctionKey::ySlot1, {3}, {KC::k_SuperY_P1}}, {SuperFunctionKey::ySlot2, {3}, {KC::k_SuperY_P2}},
        {SuperFunctionKey::superA, {}, {}},                {SuperFunctionKey::superB, {}, {}},
        {SuperFunctionKey::pair, {}, {}},                  {SuperFunctionKey::star, {}, {}},
        {SuperFunctionKey::home, {}, {}},                  {SuperFunctionKey::Fn2, {}, {}},
        {SuperFunctionKey::Fn, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.key));
        superKeys(quint16(c.key));
        EXPECT_EQ(litCircles(panel->indicatorCircles()), c.port);
        EXPECT_EQ(litKeys(panel->padButtons()), c.pad);
        EXPECT_TRUE(litCircles(panel->portCircles()).isEmpty());
        superKeys(0);
        EXPECT_TRUE(litCircles(panel->indicatorCircles()).isEmpty());
        EXPECT_TRUE(litKeys(panel->padButtons()).isEmpty());
    }
}

// Volume tab: the config hint, the port picture and the Fn cover go, the
// volume cover comes; the other tabs the opposite.
TEST_F(FunctionDownViewTest, VolumeTabShowsOnlyTheVolumeCover)
{
    auto *panel = makePanel();
    for (FunctionType tab : {FunctionType::volume, FunctionType::key, FunctionType::volume, FunctionType::macro}) {
        panel->setFunctionType(tab);
        const bool volume = tab == FunctionType::volume;
        EXPECT_EQ(panel->volumeCover()->isVisible(), volume);
        EXPECT_EQ(panel->portCircles().constFirst()->isVisible(), !volume);
    }
}

// A finished macro transfer re-marks the assigned keys; a new build starts
// with new buttons, nothing selected, the assigned keys marked again.
TEST_F(FunctionDownViewTest, MacroCompletionAndRebuildRemark)
{
    auto *panel = makePanel();
    QTest::mouseClick(panel->buttonFor(KC::k_A), Qt::LeftButton);
    settle();
    KeyClass::shared().macroKeyValue = {{KC::k_Q, QStringLiteral("macro")}};
    ASSERT_TRUE(macros->handleMacroComplete);
    macros->handleMacroComplete();
    settle();
    EXPECT_EQ(litKeys(panel->keyButtons()), QList<KC>{KC::k_Q});

    QPointer<CustomButton> old = panel->buttonFor(KC::k_Q);
    panel->selectSuperKeyPort(1);
    panel->refresh();
    settle();
    EXPECT_TRUE(old.isNull());
    EXPECT_FALSE(panel->isPortChosen());
    EXPECT_EQ(litKeys(panel->keyButtons()), QList<KC>{KC::k_Q});
    EXPECT_EQ(panel->keyButtons().size() + panel->padButtons().size(), keyConfigCount);
    EXPECT_EQ(panel->padButtons().size(), 8);
}

// Once the panel is gone its closures do nothing.
TEST_F(FunctionDownViewTest, ClosuresOutliveThePanelHarmlessly)
{
    auto *panel = makePanel();
    delete panel;
    ASSERT_TRUE(KeyManager::shared().handlerSuperKey);
    KeyManager::shared().handlerSuperKey(SuperFunctionKey::aSlot1, true);
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    if (macros->handleMacroComplete)
        macros->handleMacroComplete();
    settle();
}

// The layout editions: the edition's table gives the firmware index, a
// macro is named through the keys its record lists, and the circles sit
// 3 points further right and down for the Pavlin keyboard.
TEST_F(FunctionDownViewTest, EditionPanelUsesItsTable)
{
    struct Case {
        PavlinType edition;
        KeyLayoutTable table;
    };
    const Case cases[] = {{PavlinType::K_UK, KeyLayoutTable::UK},
                          {PavlinType::K_Germany, KeyLayoutTable::German},
                          {PavlinType::K_France, KeyLayoutTable::French},
                          {PavlinType::K_Spain, KeyLayoutTable::Spanish},
                          {PavlinType::K_Xbox, KeyLayoutTable::Standard}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.edition));
        KeyBoardType::shared().type = c.edition;
        auto *panel = makePanel<UKFunctionDownView>();
        EXPECT_EQ(panel->layoutTable(), c.table);
        QTest::mouseClick(panel->buttonFor(KC::kEQUAL), Qt::LeftButton);
        settle();
        EXPECT_EQ(KData::shared().keyCode, int(keyLayoutInfo(c.table, KC::kEQUAL).mapIndex));
        const QRect frame = panel->portCircles().constFirst()->geometry();
        EXPECT_EQ(frame.topLeft(), QPoint(15, 69));

        MacroDataModel byList;
        byList.name = QStringLiteral("Listed");
        byList.macroKeyCode = {quint8(keyLayoutInfo(c.table, KC::k_A).mapIndex)};
        macros->macroArrs = {byList};
        EXPECT_EQ(panel->tipFor(KC::k_A).lower, QStringLiteral("Listed"));
        macros->macroArrs.clear();
        delete panel;
    }
}

} // namespace
