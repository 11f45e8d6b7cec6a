// The SNorrow key picture on the real hub with the emulated keyboard: the
// accessory states it asks for, the accessory block it reads again on the
// keyboard's notice, and the Fn layer from live key reports.

#include "SNorrowKBDataManagerFixture.h"

#include "device/KData.h"
#include "device/SDeviceType.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/KImageView.h"
#include "kit/KeyPictureButtons.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "platform/Localizer.h"
#include "device/ByteWriter.h"

#include <QCoreApplication>

namespace {

// One 64-byte accessory record of the Quorl block.
QByteArray quorlRecord(quint32 uuid, quint8 deviceType, quint8 keyCount, quint8 connected,
                       quint32 firstMapping = 0, quint32 firstType = 0)
{
    ByteWriter w;
    w.u32(0x20200902);
    w.u32(uuid);
    w.u16(0);
    w.u16(0);
    w.u8(deviceType);
    w.u8(keyCount);
    w.u8(connected);
    w.u8(0);
    w.u32(0);
    w.u32(firstMapping);
    w.u32(firstType);
    QByteArray out = w.result();
    return out.leftJustified(64, '\0');
}

class SNorrowKeyPictureTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        SNorrowKBManager::shared().quorlkeyData.clear();
        KeyBoardType::shared().configure(KeyBoardType::norrowDeviceCodeBase);
        SDeviceType::shared().currentNumber = 0;
        KeyClass::shared().keyValue.clear();
        KSaveKeyData::shared().currentPavlinKbConfig = {};
    }
    void TearDown() override
    {
        view.reset();
        SNorrowKBManager::shared().quorlkeyData.clear();
        SNorrowHubTest::TearDown();
    }
    void pump()
    {
        for (int i = 0; i < 3; ++i) {
            settle();
            QCoreApplication::processEvents();
        }
    }
    QList<quint32> cardIds() const
    {
        QList<quint32> out;
        for (CustomSuperKeyView *card : view->accessoryCards())
            out.append(card->model.uuid);
        return out;
    }

    std::unique_ptr<SNorrowKBDownView> view;
};

// Building and drawing the picture sends nothing; reloadQuorlStates asks
// for the stored accessories' indexes and merges the answer.
TEST_F(SNorrowKeyPictureTest, AccessoryIndexesFromTheKeyboard)
{
    QUORL_KEYBOARD_MAPPING_INFO a;
    a.uuid = 0x0A0A;
    a.connectStatus = 1;
    QUORL_KEYBOARD_MAPPING_INFO b;
    b.uuid = 0x0B0B;
    SNorrowKBManager::shared().quorlkeyData = {a, b};
    keyboard->setPayload(0x19, QByteArray::fromHex("030450010263"));

    view = std::make_unique<SNorrowKBDownView>(&hub);
    view->resize(view->sizeHint());
    view->grab();
    pump();
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    view->reloadQuorlStates();
    pump();
    EXPECT_EQ(keyboard->lastIndexQuery(), (QList<quint32>{0x0A0A, 0x0B0B}));
    const auto &stored = SNorrowKBManager::shared().quorlkeyData;
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).realIndex, 3);
    EXPECT_EQ(stored.at(0).playIndex, 4);
    EXPECT_EQ(stored.at(0).bettary, 0x50);
    EXPECT_EQ(stored.at(1).realIndex, 1);
    EXPECT_EQ(stored.at(1).bettary, 0x63);
    EXPECT_EQ(cardIds(), (QList<quint32>{0x0A0A, 0x0B0B, 0, 0}));
    EXPECT_EQ(view->accessoryCards().at(0)->model.bettary, 0x50);
}

// The keyboard's accessory notice makes the picture read the Quorl block
// again: the bound records, connected first, fill the cards.
TEST_F(SNorrowKeyPictureTest, AccessoryNoticeRereadsTheBlock)
{
    QByteArray block = quorlRecord(0x111, 1, 1, 0) + quorlRecord(0xFFFFFFFF, 1, 1, 1) +
                       quorlRecord(0x333, 2, 2, 1, 0x1EE1, 1);
    keyboard->setQuorlBlock(block);
    keyboard->setPayload(0x19, QByteArray::fromHex("000000010000020000"));
    view = std::make_unique<SNorrowKBDownView>(&hub);
    view->resize(view->sizeHint());
    pump();

    keyboard->sendQuorlNotice(QByteArray(19, '\x01'));
    pump();
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    keyboard->sendQuorlNotice(QByteArray(20, '\x01'));
    pump();
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData.size(), 8);
    EXPECT_EQ(keyboard->lastIndexQuery(), (QList<quint32>{0x111, 0xFFFFFFFF, 0x333}));
    EXPECT_EQ(cardIds(), (QList<quint32>{0x333, 0x111, 0, 0}));
    // The connected accessory's first button is assigned, hovering it tells
    // what it does.
    CustomSuperKeyView *card = view->accessoryCards().at(0);
    EXPECT_TRUE(card->btn1->status());
    view->showAccessoryKeyTooltip(card->btn1, card->model, 1, true);
    EXPECT_EQ(view->tooltip()->upString(), L(QStringLiteral("符号")));
    EXPECT_EQ(view->tooltip()->downString(), QStringLiteral("!"));
}

// Holding Fn on the keyboard shows the Fn layer through the live key
// reports; releasing it brings the normal artwork and the covers back.
TEST_F(SNorrowKeyPictureTest, FnLayerFromKeyReports)
{
    view = std::make_unique<SNorrowKBDownView>(&hub);
    view->resize(view->sizeHint());
    bool on = false;
    data->switchKeyReports(false, [&](bool ok) { on = ok; });
    pump();
    ASSERT_TRUE(on);
    ASSERT_TRUE(keyboard->keyReportsOn());

    QByteArray report(18, '\0');
    report[17] = char(0x40); // Fn in the super-key mask
    keyboard->sendKeyReport(report);
    pump();
    EXPECT_EQ(view->artwork()->imageName(), QStringLiteral("norrowkb_Fn_Main"));
    EXPECT_FALSE(view->fnCover()->isVisibleTo(view.get()));

    report[17] = 0;
    keyboard->sendKeyReport(report);
    pump();
    EXPECT_EQ(view->artwork()->imageName(), QStringLiteral("norrowkb_Main"));
    EXPECT_TRUE(view->fnCover()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->fn2Cover()->isVisibleTo(view.get()));
}

// The picture is centred; a click picks the key for the left panel.
TEST_F(SNorrowKeyPictureTest, CentredPictureAndClick)
{
    view = std::make_unique<SNorrowKBDownView>(&hub);
    view->resize(1000, 640);
    view->show();
    EXPECT_EQ(view->artwork()->geometry(), QRect(150, 110, 700, 296));
    QList<KeyConfig> heard;
    KeyboardCallbacks::keyClickHandler = [&](KeyConfig k) { heard.append(k); };
    view->selectKey(KeyConfig::k_Q);
    EXPECT_EQ(heard, QList<KeyConfig>{KeyConfig::k_Q});
    EXPECT_EQ(KData::shared().realKeyCode, int(KeyConfig::k_Q));
    KeyboardCallbacks::keyClickHandler = nullptr;
}

} // namespace
