// The key picture the SNorrow and Trevel function pages share: its key
// buttons, selection and tints, hover texts, Fn layer, accessory cards and
// the shared slots it serves, on a scripted data layer.

#include "device/KData.h"
#include "device/SDeviceType.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include "gamepad/views/TabScroll.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTest>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The data layer as a script: what the picture asked, answered by hand.
struct ScriptedData {
    QList<MacroDataModel> macros;
    KeyPictureData::Records records;
    std::function<void()> macroSlot;
    QList<QList<quint32>> indexQueries;
    std::function<void(std::optional<QByteArray>)> pendingIndex;
    int blockReads = 0;
    std::function<void(std::optional<KeyPictureData::Records>, const QString &)> pendingBlock;
    std::function<void(const QByteArray &)> notice;
    QPointer<QObject> noticeContext;
    Scheduler *scheduler = nullptr;
};

class ScriptedLayer : public KeyPictureData
{
public:
    explicit ScriptedLayer(ScriptedData *d) : d(d) {}
    QList<MacroDataModel> macros() const override { return d->macros; }
    Records &accessoryRecords() override { return d->records; }
    std::function<void()> &macroCompleteSlot() override { return d->macroSlot; }
    void requestIndexes(const QList<quint32> &uuids, std::function<void(std::optional<QByteArray>)> done) override
    {
        d->indexQueries.append(uuids);
        d->pendingIndex = std::move(done);
    }
    void readAccessoryBlock(std::function<void(std::optional<Records>, const QString &)> done) override
    {
        ++d->blockReads;
        d->pendingBlock = std::move(done);
    }
    void onAccessoryNotice(QObject *context, std::function<void(const QByteArray &)> fn) override
    {
        d->noticeContext = context;
        d->notice = std::move(fn);
    }
    Scheduler *scheduler() const override { return d->scheduler; }

private:
    ScriptedData *d;
};

void sendKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The mapping value of a combination: its code bytes, first byte lowest.
quint32 packed(const QByteArray &codes)
{
    quint32 out = 0;
    for (int i = 0; i < codes.size() && i < 4; ++i)
        out |= quint32(quint8(codes.at(i))) << (8 * i);
    return out;
}

QUORL_KEYBOARD_MAPPING_INFO accessory(quint32 uuid, quint8 connected, quint8 realIndex = 0)
{
    QUORL_KEYBOARD_MAPPING_INFO r;
    r.uuid = uuid;
    r.connectStatus = connected;
    r.realIndex = realIndex;
    r.DeviceType = 1;
    r.KeyCount = 2;
    return r;
}

class KeyPictureTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
        data.scheduler = &scheduler;
        KeyPictureData::registerMaker([this](DeviceHub *) { return std::make_unique<ScriptedLayer>(&data); });
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().isSymbol = false;
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
        KData::shared().keyCode = 0;
        KData::shared().realKeyCode = 0;
        SDeviceType::shared().currentNumber = 0;
        KeyBoardType::shared().configure(KeyBoardType::norrowDeviceCodeBase);
        KeyboardCallbacks::keyClickHandler = nullptr;
        KeyboardCallbacks::refreshKeyPicture = nullptr;
        KeyManager::shared().reset();
        KeyStateManager::shared().reset();
    }
    void TearDown() override
    {
        picture.reset();
        KeyPictureData::registerMaker(nullptr);
        KeyboardCallbacks::keyClickHandler = nullptr;
        KeyClass::shared().keyValue.clear();
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        SDeviceType::shared().currentNumber = 0;
        VirtualTimeTest::TearDown();
    }

    STrevelKbDownView &make()
    {
        picture = std::make_unique<STrevelKbDownView>();
        picture->resize(picture->sizeHint());
        return *picture;
    }
    static void flush() { QCoreApplication::processEvents(); }
    QList<KeyConfig> tinted() const
    {
        QList<KeyConfig> out;
        for (KNorrowKBCustomButton *b : picture->keyButtons())
            if (b->status)
                out.append(KeyConfig(b->type));
        return out;
    }

    ScriptedData data;
    std::unique_ptr<STrevelKbDownView> picture;
};

// Every key of the 68-key table with a frame gets a button at the frame's
// place for the edition; the Fn keys, k_None and the pad keys never do.
TEST_F(KeyPictureTest, KeyButtonsFollowTheTableAndEdition)
{
    struct Case {
        KeyFrame frame;
        int edition;
        QRect expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, 0, {10, 18, 35, 44}},
        {{10, 20, 30, 40}, 1, {9, 17, 35, 44}},
        {{10, 20, 30, 40}, 3, {9, 17, 35, 44}},
        {{0, 2, 1, 1}, 0, {0, 0, 6, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyboardKeyPicture::keyButtonFrame(c.frame, c.edition), c.expected) << c.edition;

    for (int edition : {0, 1}) {
        SCOPED_TRACE(edition);
        SDeviceType::shared().currentNumber = edition;
        make();
        int framed = 0;
        for (int i = 0; i < keyConfigCount; ++i) {
            const KeyConfig key = *keyConfigAt(i);
            const KeyLayoutInfo info = defaultKeyInfoForIndex(key);
            const bool excluded = key == KeyConfig::k_Fn || key == KeyConfig::k_Fn2 || key == KeyConfig::k_None;
            KNorrowKBCustomButton *b = picture->buttonFor(key);
            if (info.frame.isNull() || excluded) {
                EXPECT_EQ(b, nullptr) << keyConfigName(key).toStdString();
                continue;
            }
            ++framed;
            ASSERT_NE(b, nullptr) << keyConfigName(key).toStdString();
            EXPECT_EQ(b->geometry(), KeyboardKeyPicture::keyButtonFrame(info.frame, edition));
            EXPECT_EQ(b->parentWidget(), picture->artwork());
        }
        EXPECT_EQ(picture->keyButtons().size(), framed);
        // The Fn keys have frames but lie under their covers.
        EXPECT_FALSE(defaultKeyInfoForIndex(KeyConfig::k_Fn).frame.isNull());
        for (KeyConfig pad : {KeyConfig::k_SuperA_P1, KeyConfig::k_SuperY_P2})
            EXPECT_EQ(picture->buttonFor(pad), nullptr);
        EXPECT_EQ(picture->fnCover()->geometry(), edition ? QRect(431, 234, 39, 39) : QRect(433, 234, 39, 39));
        EXPECT_EQ(picture->fn2Cover()->geometry(), edition ? QRect(636, 71, 38, 38) : QRect(637, 72, 38, 38));
    }
}

// A picture drawn from another layout than the 68-key artwork (the compact
// one), as a family's picture with its own data layer builds it.
class CompactKeyPicture : public KeyboardKeyPicture
{
public:
    explicit CompactKeyPicture(std::unique_ptr<KeyPictureData> data)
        : KeyboardKeyPicture(std::move(data), KeyLayoutTable::Compact, nullptr)
    {
        build();
    }

protected:
    bool centredArtwork() const override { return true; }
    QString hiddenLegendWord() const override { return QStringLiteral("辅助按键"); }
};

// On a picture drawn from its layout the Fn cover lies on the Fn key cap
// drawn there, over no key button, and a layout without a second Fn key
// shows no second cover, also after the Fn layer was shown and left.
TEST_F(KeyPictureTest, FnCoversLieOnTheDrawnFnKey)
{
    CompactKeyPicture compact(std::make_unique<ScriptedLayer>(&data));
    compact.resize(compact.sizeHint());
    compact.show();
    flush();
    const KeyFrame fn = keyLayoutInfo(KeyLayoutTable::Compact, KeyConfig::k_Fn).frame;
    ASSERT_FALSE(fn.isNull());
    const QRect cap = QRectF(fn.x + 2, fn.y + 2, fn.width - 4, fn.height - 4).toAlignedRect();
    const auto check = [&] {
        EXPECT_TRUE(compact.fnCover()->isVisibleTo(&compact));
        EXPECT_TRUE(compact.fnCover()->geometry().contains(cap)) << "cover " << compact.fnCover()->geometry().x() << ","
                                                                 << compact.fnCover()->geometry().y();
        EXPECT_FALSE(compact.fn2Cover()->isVisibleTo(&compact));
        for (KNorrowKBCustomButton *b : compact.keyButtons())
            EXPECT_FALSE(b->geometry().intersects(compact.fnCover()->geometry())) << keyConfigName(KeyConfig(b->type)).toStdString();
    };
    check();
    ASSERT_TRUE(KeyManager::shared().handlerSuperKey);
    KeyManager::shared().handlerSuperKey(SuperFunctionKey::Fn, true);
    flush();
    KeyManager::shared().handlerSuperKey(SuperFunctionKey::Fn, false);
    flush();
    check();
}

// A click selects one key: KData and quorlKeyInfo hold it, the key-click
// slot hears it, and it is tinted with the assigned keys; on other tabs a
// click does nothing.
TEST_F(KeyPictureTest, ClickSelectsOneKeyAndKeepsAssignedTints)
{
    KeyClass::shared().keyValue.insert(KeyConfig::k_B, QStringLiteral("C"));
    KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[3] =
        KeyboardMapping{quint32(KeyConfig::k_D), 0x400, quint32(KeyboardMappingType::mappingMacro)};
    KSaveKeyData::shared().quorlKeyInfo = {true, 2, 3, accessory(7, 1)};
    make();
    QList<KeyConfig> heard;
    KeyboardCallbacks::keyClickHandler = [&](KeyConfig k) {
        heard.append(k);
        // The handler finds the selection already stored.
        EXPECT_EQ(KData::shared().realKeyCode, int(k));
        EXPECT_FALSE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
    };
    flush();
    EXPECT_EQ(tinted(), (QList<KeyConfig>{KeyConfig::k_B, KeyConfig::k_D}));

    picture->selectKey(KeyConfig::k_A);
    flush();
    EXPECT_EQ(heard, QList<KeyConfig>{KeyConfig::k_A});
    EXPECT_EQ(KData::shared().keyCode, int(defaultKeyInfoForIndex(KeyConfig::k_A).mapIndex));
    EXPECT_EQ(KData::shared().realKeyCode, int(KeyConfig::k_A));
    EXPECT_EQ(std::get<3>(KSaveKeyData::shared().quorlKeyInfo), QUORL_KEYBOARD_MAPPING_INFO{});
    EXPECT_EQ(tinted(), (QList<KeyConfig>{KeyConfig::k_A, KeyConfig::k_B, KeyConfig::k_D}));

    picture->selectKey(KeyConfig::k_E);
    flush();
    EXPECT_EQ(tinted(), (QList<KeyConfig>{KeyConfig::k_B, KeyConfig::k_D, KeyConfig::k_E}));

    for (FunctionType tab : {FunctionType::volume, FunctionType::light}) {
        picture->functionType = tab;
        picture->updateForFunctionType();
        picture->selectKey(KeyConfig::k_F);
        flush();
        EXPECT_EQ(heard.size(), 2);
        EXPECT_EQ(picture->buttonFor(KeyConfig::k_F)->status, false);
    }
    // The volume tab swaps the configuration pointer for the volume highlight.
    picture->functionType = FunctionType::volume;
    picture->updateForFunctionType();
    EXPECT_FALSE(picture->configMarker()->isVisibleTo(picture.get()));
    EXPECT_TRUE(picture->volumeCover()->isVisibleTo(picture.get()));
}

// The refresh slot clears every tint and tints the assigned keys again;
// the first request reads nothing, later ones read the accessory block.
TEST_F(KeyPictureTest, RefreshRetintsAndRereadsAfterTheFirstLoad)
{
    make();
    picture->selectKey(KeyConfig::k_A);
    flush();
    KeyClass::shared().keyValue.insert(KeyConfig::k_Q, QStringLiteral("disable"));
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    flush();
    EXPECT_EQ(tinted(), QList<KeyConfig>{KeyConfig::k_Q});
    EXPECT_EQ(data.blockReads, 0);
    scheduler.advance(999);
    EXPECT_TRUE(picture->isFirstLoad());
    scheduler.advance(1);
    EXPECT_FALSE(picture->isFirstLoad());

    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    ASSERT_EQ(data.blockReads, 1);
    // The records read replace the shared ones and are asked for their indexes.
    data.pendingBlock(KeyPictureData::Records{accessory(0x11, 1), accessory(0x22, 0)}, QString());
    ASSERT_EQ(data.indexQueries.size(), 1);
    EXPECT_EQ(data.indexQueries.last(), (QList<quint32>{0x11, 0x22}));
    EXPECT_EQ(data.records.size(), 2);
    // A failed read leaves the records as they are.
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    data.pendingBlock(std::nullopt, QStringLiteral("ReadFailed"));
    EXPECT_EQ(data.records.size(), 2);
    EXPECT_EQ(data.indexQueries.size(), 1);

    // A macro binding change clears the tints and tints the assigned keys.
    picture->selectKey(KeyConfig::k_W);
    flush();
    ASSERT_TRUE(data.macroSlot);
    data.macroSlot();
    flush();
    EXPECT_EQ(tinted(), QList<KeyConfig>{KeyConfig::k_Q});
}

// The cards show the bound accessories, connected ones first, padded to four.
TEST_F(KeyPictureTest, CardRecordsFilterOrderAndPad)
{
    struct Case {
        const char *name;
        QList<QUORL_KEYBOARD_MAPPING_INFO> records;
        QList<quint32> expected;
    };
    const Case cases[] = {
        {"none stored", {}, {0, 0, 0, 0}},
        {"unbound ids dropped",
         {accessory(0, 1), accessory(0xFFFFFFFF, 1), accessory(0xFFFFFF00, 1), accessory(0xFFFF00FF, 1),
          accessory(5, 0)},
         {5, 0, 0, 0}},
        {"connected first",
         {accessory(1, 0), accessory(0xFFFFFFFF, 1), accessory(2, 1)},
         {2, 1, 0, 0}},
        {"five bound, two connected",
         {accessory(1, 0), accessory(2, 1), accessory(3, 0), accessory(4, 1), accessory(5, 0)},
         {2, 4, 1, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<quint32> ids;
        for (const auto &r : KeyboardKeyPicture::cardRecords(c.records))
            ids.append(r.uuid);
        EXPECT_EQ(ids, c.expected);
    }

    data.records = {accessory(1, 0), accessory(2, 1)};
    make();
    flush();
    ASSERT_EQ(picture->accessoryCards().size(), 4);
    const QStringList titles = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    for (int i = 0; i < 4; ++i) {
        CustomSuperKeyView *card = picture->accessoryCards().at(i);
        EXPECT_EQ(card->noInfo->text(), titles.at(i));
        EXPECT_EQ(card->geometry(), QRect(i * 180, 110 + 296 + 30, 160, 180));
    }
    EXPECT_EQ(picture->accessoryCards().at(0)->model.uuid, 2u);
    EXPECT_EQ(picture->accessoryCards().at(0)->status, 1);
    EXPECT_EQ(picture->accessoryCards().at(1)->model.uuid, 1u);
    EXPECT_EQ(picture->accessoryCards().at(2)->type, SuperKeyType::none);
}

// reloadQuorlStates asks for the stored accessories' indexes; the answer is
// merged in 3-byte groups (a record without one keeps its values) and the
// cards follow; a failed query keeps every value.
TEST_F(KeyPictureTest, IndexAnswerIsMergedIntoTheRecords)
{
    auto first = accessory(0x101, 1, 9);
    auto second = accessory(0x202, 1, 9);
    second.bettary = 55;
    data.records = {first, second};
    make();
    picture->reloadQuorlStates();
    ASSERT_EQ(data.indexQueries.size(), 1);
    EXPECT_EQ(data.indexQueries.first(), (QList<quint32>{0x101, 0x202}));
    data.pendingIndex(QByteArray::fromHex("01023f0405"));
    EXPECT_EQ(data.records.at(0).realIndex, 1);
    EXPECT_EQ(data.records.at(0).playIndex, 2);
    EXPECT_EQ(data.records.at(0).bettary, 0x3F);
    EXPECT_EQ(data.records.at(1).realIndex, 9);
    EXPECT_EQ(data.records.at(1).bettary, 55);
    flush();
    EXPECT_EQ(picture->accessoryCards().at(0)->model.realIndex, 1);

    picture->reloadQuorlStates();
    data.pendingIndex(std::nullopt);
    EXPECT_EQ(data.records.at(0).realIndex, 1);
    EXPECT_EQ(data.records.at(0).bettary, 0x3F);
}

// Holding Fn or Fn2 shows that layer's artwork and uncovers both Fn keys;
// any release or other super key restores the normal artwork and covers.
TEST_F(KeyPictureTest, FnLayerFollowsTheSuperKeys)
{
    struct Case {
        SuperFunctionKey key;
        bool pressed;
        int edition;
        const char *image;
    };
    const Case cases[] = {
        {SuperFunctionKey::Fn, true, 0, "norrowkb_Fn_Main"},   {SuperFunctionKey::Fn2, true, 0, "norrowkb_Fn2_Main"},
        {SuperFunctionKey::Fn, true, 1, "dorselkb_Fn_Main"},   {SuperFunctionKey::Fn2, true, 2, "dorselkb_Fn2_Main"},
        {SuperFunctionKey::Fn, false, 0, "normal"},            {SuperFunctionKey::home, true, 0, "normal"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyboardKeyPicture::artworkFor(c.key, c.pressed, c.edition, QStringLiteral("normal")),
                  QString::fromLatin1(c.image));

    make();
    ASSERT_TRUE(KeyManager::shared().handlerSuperKey);
    KeyManager::shared().handlerSuperKey(SuperFunctionKey::Fn, true);
    flush();
    EXPECT_EQ(picture->artwork()->imageName(), QStringLiteral("norrowkb_Fn_Main"));
    EXPECT_FALSE(picture->fnCover()->isVisibleTo(picture.get()));
    EXPECT_FALSE(picture->fn2Cover()->isVisibleTo(picture.get()));
    KeyManager::shared().handlerSuperKey(SuperFunctionKey::superA, true);
    flush();
    EXPECT_EQ(picture->artwork()->imageName(), KeyBoardType::shared().imgName);
    EXPECT_TRUE(picture->fnCover()->isVisibleTo(picture.get()));
    EXPECT_TRUE(picture->fn2Cover()->isVisibleTo(picture.get()));
}

// The hover card of a keyboard key, by its assignment.
TEST_F(KeyPictureTest, KeyTooltipTexts)
{
    data.macros = {[] {
        MacroDataModel m;
        m.name = QStringLiteral("Burst");
        m.mapping = 0x800;
        return m;
    }()};
    KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[0] =
        KeyboardMapping{quint32(KeyConfig::k_A), 0x800, quint32(KeyboardMappingType::mappingMacro)};
    // A macro binding whose macro is not read falls through.
    KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[1] =
        KeyboardMapping{quint32(KeyConfig::k_B), 0xC00, quint32(KeyboardMappingType::mappingMacro)};
    KeyClass::shared().keyValue.insert(KeyConfig::k_B, QStringLiteral("disable"));
    KeyClass::shared().keyValue.insert(KeyConfig::k_C, QStringLiteral("shiftCLick1"));
    KeyClass::shared().keyValue.insert(KeyConfig::k_D, QStringLiteral("123"));
    KeyClass::shared().keyValue.insert(KeyConfig::k_E, combineKeyTitle(CombineKey(0)));
    KeyClass::shared().keyValue.insert(KeyConfig::k_F, lightShortKeyTitle(LightShortKey(0)));
    KeyClass::shared().keyValue.insert(KeyConfig::k_G, QStringLiteral("zz?"));
    make();
    struct Case {
        KeyConfig key;
        QString upper;
        QString lower;
    };
    const Case cases[] = {
        {KeyConfig::k_A, QStringLiteral("宏功能"), QStringLiteral("Burst")},
        {KeyConfig::k_B, QStringLiteral("禁用"), QString()},
        {KeyConfig::k_C, QStringLiteral("符号"), QStringLiteral("1")},
        {KeyConfig::k_D, QStringLiteral("字母数字"), QStringLiteral("123")},
        {KeyConfig::k_E, QStringLiteral("快捷键"), combineKeyTitle(CombineKey(0))},
        {KeyConfig::k_F, QStringLiteral("灯光快捷键"), lightShortKeyTitle(LightShortKey(0))},
        {KeyConfig::k_G, QStringLiteral("符号"), QStringLiteral("zz?")},
        {KeyConfig::k_H, QStringLiteral("字母数字"), defaultKeyInfoForIndex(KeyConfig::k_H).label.split("VV").last()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(keyConfigName(c.key).toStdString());
        picture->showKeyTooltip(c.key, true, picture->buttonFor(c.key));
        EXPECT_TRUE(picture->tooltip()->isVisibleTo(picture.get()));
        EXPECT_EQ(picture->tooltip()->upString(), c.upper);
        EXPECT_EQ(picture->tooltip()->downString(), c.lower);
    }
    EXPECT_TRUE(KeyClass::shared().isSymbol == false);
    picture->showKeyTooltip(KeyConfig::k_C, true, picture->buttonFor(KeyConfig::k_C));
    EXPECT_TRUE(KeyClass::shared().isSymbol);

    // The card sits centred 8 points above the key and goes with the pointer.
    KNorrowKBCustomButton *h = picture->buttonFor(KeyConfig::k_H);
    picture->showKeyTooltip(KeyConfig::k_H, true, h);
    const QRect at(h->mapTo(picture.get(), QPoint()), h->size());
    EXPECT_EQ(picture->tooltip()->geometry().bottom() + 1, at.top() - 8);
    EXPECT_LE(std::abs(picture->tooltip()->geometry().center().x() - at.center().x()), 1);
    picture->showKeyTooltip(KeyConfig::k_H, false, h);
    EXPECT_FALSE(picture->tooltip()->isVisibleTo(picture.get()));

    // Not on the volume tab.
    picture->functionType = FunctionType::volume;
    picture->showKeyTooltip(KeyConfig::k_A, true, picture->buttonFor(KeyConfig::k_A));
    EXPECT_FALSE(picture->tooltip()->isVisibleTo(picture.get()));
}

// The hover card of an accessory button, by the stored mapping.
TEST_F(KeyPictureTest, AccessoryTooltipTexts)
{
    MacroDataModel macro;
    macro.name = QStringLiteral("Combo");
    macro.mapping = 0x400;
    const QList<MacroDataModel> macros = {macro};
    using T = KeyboardMappingType;
    struct Case {
        const char *name;
        T type;
        quint32 mapping;
        std::optional<KeyTip> expected;
    };
    const QString usageOfA = defaultKeyInfoForIndex(KeyConfig::k_A).label;
    const Case cases[] = {
        {"none", T::mappingNone, 0, KeyTip{"禁用", {}, std::nullopt}},
        {"mouse", T::mappingMouse, quint32(KeyConfig::k_A), KeyTip{"鼠标功能", usageOfA, std::nullopt}},
        {"mouse past a byte", T::mappingMouse, 0x104, KeyTip{"鼠标功能", {}, std::nullopt}},
        {"macro", T::mappingMacro, 0x400, KeyTip{"宏", "Combo", std::nullopt}},
        {"macro not read", T::mappingMacro, 0x800, KeyTip{"宏", {}, std::nullopt}},
        {"combination", T::mappingCombine, packed(combineKeyCodes(CombineKey(0))),
         KeyTip{"组合键", combineKeyTitle(CombineKey(0)), std::nullopt}},
        {"no such combination", T::mappingCombine, 0xFFFFFFFF, KeyTip{"组合键", {}, std::nullopt}},
        {"shifted 1", T::mappingKeyCode, 0x1EE1, KeyTip{"符号", "!", true}},
        {"shifted past a byte", T::mappingKeyCode, 0x1FFE1, KeyTip{"符号", {}, true}},
        {"letter", T::mappingKeyCode, quint32(KeyConfig::k_A), KeyTip{"字母数字", "A", false}},
        {"code 0", T::mappingKeyCode, 0, KeyTip{"禁用", {}, false}},
        {"past the key codes", T::mappingMKey, 0x100, KeyTip{{}, {}, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QUORL_KEYBOARD_MAPPING_INFO r;
        r.keyboard_mappings[2] = KeyboardMapping{0, c.mapping, quint32(c.type)};
        EXPECT_EQ(KeyboardKeyPicture::accessoryTip(r, 3, macros), c.expected);
    }
    // Button numbers past the record's four name nothing.
    for (int number : {0, 5, -1})
        EXPECT_EQ(KeyboardKeyPicture::accessoryTip(QUORL_KEYBOARD_MAPPING_INFO{}, number, macros), std::nullopt);

    // On the picture: the stored record at the accessory's index; an index
    // past the records or a mapping past the key codes keeps the texts.
    auto stored = accessory(0x33, 1, 1);
    stored.keyboard_mappings[0] = KeyboardMapping{0, 0x1EE1, 1};
    stored.keyboard_mappings[1] = KeyboardMapping{0, 0x100, 1};
    data.records = {accessory(0x44, 1, 0), stored};
    make();
    flush();
    CustomQuorl *button = picture->accessoryCards().at(0)->btn1;
    picture->functionType = FunctionType::volume;
    picture->showAccessoryKeyTooltip(button, stored, 1, true);
    EXPECT_TRUE(picture->tooltip()->isVisibleTo(picture.get()));
    EXPECT_EQ(picture->tooltip()->upString(), QStringLiteral("符号"));
    EXPECT_EQ(picture->tooltip()->downString(), QStringLiteral("!"));
    picture->showAccessoryKeyTooltip(button, stored, 2, true);
    EXPECT_EQ(picture->tooltip()->downString(), QStringLiteral("!"));
    picture->showAccessoryKeyTooltip(button, accessory(0x55, 1, 7), 1, true);
    EXPECT_EQ(picture->tooltip()->downString(), QStringLiteral("!"));
}

// A click on a connected accessory's button selects that accessory key;
// an index past the block's eight records selects nothing.
TEST_F(KeyPictureTest, AccessoryKeyClickSelectsIt)
{
    auto record = accessory(0x77, 1, 2);
    data.records = {record};
    make();
    flush();
    QList<KeyConfig> heard;
    KeyboardCallbacks::keyClickHandler = [&](KeyConfig k) { heard.append(k); };
    picture->selectKey(KeyConfig::k_A);
    flush();
    CustomQuorl *button = picture->accessoryCards().at(0)->btn2;
    picture->selectAccessoryKey(KeyConfig::k_SuperA_P2, button, record, 2);
    EXPECT_EQ(KSaveKeyData::shared().quorlKeyInfo, std::make_tuple(true, 2, 2, record));
    EXPECT_EQ(KData::shared().keyCode, int(defaultKeyInfoForIndex(KeyConfig::k_SuperA_P2).mapIndex));
    EXPECT_EQ(KData::shared().realKeyCode, int(KeyConfig::k_A));
    EXPECT_EQ(heard.last(), KeyConfig::k_SuperA_P2);
    flush();
    EXPECT_TRUE(tinted().isEmpty());
    EXPECT_FALSE(button->status());
    scheduler.advance(100);
    EXPECT_TRUE(button->status());

    const auto before = KSaveKeyData::shared().quorlKeyInfo;
    picture->selectAccessoryKey(KeyConfig::k_SuperA_P1, button, accessory(0x78, 1, 8), 1);
    picture->selectAccessoryKey(KeyConfig::k_SuperA_P1, button, record, 5);
    EXPECT_EQ(KSaveKeyData::shared().quorlKeyInfo, before);
    EXPECT_EQ(heard.size(), 2);
}

// A button pressed on a connected accessory lights on that accessory's
// card; an index past the connected cards changes nothing.
TEST_F(KeyPictureTest, AccessoryPressLightsItsCard)
{
    data.records = {accessory(1, 0), accessory(2, 1), accessory(3, 1)};
    make();
    flush();
    ASSERT_TRUE(KeyStateManager::shared().handlerQuorlKeyCLickEvent);
    KeyStateManager::shared().handlerQuorlKeyCLickEvent(1, 2, 1);
    KeyStateManager::shared().handlerQuorlKeyCLickEvent(2, 1, 1);
    KeyStateManager::shared().handlerQuorlKeyCLickEvent(0, 9, 1);
    flush();
    // Cards: 2 and 3 (connected), then 1.
    EXPECT_EQ(picture->accessoryCards().at(1)->btn2->picImageView->imageName(), QStringLiteral("btn_status_set2"));
    EXPECT_NE(picture->accessoryCards().at(2)->btn1->picImageView->imageName(), QStringLiteral("btn_status_set2"));
    KeyStateManager::shared().handlerQuorlKeyCLickEvent(1, 2, 0);
    flush();
    EXPECT_EQ(picture->accessoryCards().at(1)->btn2->picImageView->imageName(), QStringLiteral("btn_status1"));
}

// An accessory notice that parses reads the block again; a short one does not.
TEST_F(KeyPictureTest, AccessoryNoticeRereadsTheBlock)
{
    make();
    ASSERT_TRUE(data.notice);
    data.notice(QByteArray(19, '\x01'));
    EXPECT_EQ(data.blockReads, 0);
    data.notice(QByteArray(20, '\x01'));
    EXPECT_EQ(data.blockReads, 1);
}

// The shared slots serve the picture installed last and are emptied when
// it goes, unless another has taken them since.
TEST_F(KeyPictureTest, SlotsLeaveWithTheirPicture)
{
    make();
    EXPECT_TRUE(KeyManager::shared().handlerSuperKey);
    EXPECT_TRUE(KeyStateManager::shared().handlerQuorlKeyCLickEvent);
    EXPECT_TRUE(KeyboardCallbacks::refreshKeyPicture);
    EXPECT_TRUE(data.macroSlot);
    picture.reset();
    EXPECT_FALSE(KeyManager::shared().handlerSuperKey);
    EXPECT_FALSE(KeyStateManager::shared().handlerQuorlKeyCLickEvent);
    EXPECT_FALSE(KeyboardCallbacks::refreshKeyPicture);
    EXPECT_FALSE(data.macroSlot);

    make();
    int other = 0;
    KeyboardCallbacks::refreshKeyPicture = [&] { ++other; };
    picture.reset();
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    EXPECT_EQ(other, 1);
    KeyboardCallbacks::refreshKeyPicture = nullptr;
}

// The pointer reaches the buttons on the artwork: a press picks the key.
TEST_F(KeyPictureTest, PointerPressPicksTheKey)
{
    make();
    picture->show();
    QList<KeyConfig> heard;
    KeyboardCallbacks::keyClickHandler = [&](KeyConfig k) { heard.append(k); };
    KNorrowKBCustomButton *b = picture->buttonFor(KeyConfig::k_S);
    ASSERT_NE(b, nullptr);
    const QPoint centre = b->mapTo(picture.get(), b->rect().center());
    EXPECT_EQ(picture->childAt(centre), b);
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
    EXPECT_EQ(heard, QList<KeyConfig>{KeyConfig::k_S});
}

// On a page that leaves the picture less than its height, a wheel turned
// over a key scrolls the picture (the key keeps its presses to itself, not
// its wheel), down and back up, wherever the key lies on the artwork; so
// does one over the artwork between the keys.
TEST_F(KeyPictureTest, WheelOverAKeyScrollsAShortPicture)
{
    make();
    picture->resize(picture->width(), 320);
    picture->show();
    flush();
    auto *scroll = picture->findChild<TabScroll *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(scroll->bar()->isVisibleTo(picture.get())) << "the short picture shows no scroll bar";
    const auto turn = [](QWidget *w, int notches) {
        const QPointF at = QRectF(w->rect()).center();
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
    };
    for (QWidget *b : std::initializer_list<QWidget *>{picture->buttonFor(KeyConfig::k_A),
                                                         picture->buttonFor(KeyConfig::k_SpaceBar),
                                                         picture->buttonFor(KeyConfig::k_Q), picture->artwork()}) {
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(b->accessibleName().toStdString());
        const int artworkTop = picture->artwork()->y();
        turn(b, -1);
        EXPECT_GT(scroll->offset(), 0) << "a turn down did not scroll";
        EXPECT_LT(picture->artwork()->y(), artworkTop);
        turn(b, 1);
        EXPECT_EQ(scroll->offset(), 0) << "a turn up did not scroll back";
        EXPECT_EQ(picture->artwork()->y(), artworkTop);
    }
}

// Keyboard use: arrows move over the keys with the hover card, Space
// selects, Escape takes the card away.
TEST_F(KeyPictureTest, KeyboardMovesAndSelects)
{
    make();
    QList<KeyConfig> heard;
    KeyboardCallbacks::keyClickHandler = [&](KeyConfig k) { heard.append(k); };
    sendKey(picture.get(), Qt::Key_Right);
    sendKey(picture.get(), Qt::Key_Right);
    EXPECT_TRUE(picture->tooltip()->isVisibleTo(picture.get()));
    sendKey(picture.get(), Qt::Key_Space);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(int(heard.first()), picture->keyButtons().at(1)->type);
    sendKey(picture.get(), Qt::Key_Escape);
    EXPECT_FALSE(picture->tooltip()->isVisibleTo(picture.get()));
}

} // namespace
