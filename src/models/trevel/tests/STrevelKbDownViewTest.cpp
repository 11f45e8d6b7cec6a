// The Trevel key picture on the real hub with the emulated Trevel keyboard:
// the accessory index query it sends, and the Fn layers from the live key
// reports that reach it through the Trevel hub.

#include "TrevelHubFixture.h"

#include "device/SDeviceType.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/KImageView.h"
#include "models/snorrow/SNorrowKBConfigManager.h"

#include <QCoreApplication>

namespace {

class TrevelKeyPictureTest : public TrevelHubTest
{
protected:
    void SetUp() override
    {
        TrevelHubTest::SetUp();
        SNorrowKBManager::shared().quorlkeyData.clear();
        KeyBoardType::shared().configure(KeyBoardType::norrowDeviceCodeBase);
        SDeviceType::shared().currentNumber = 0;
    }
    void TearDown() override
    {
        view.reset();
        SNorrowKBManager::shared().quorlkeyData.clear();
        SDeviceType::shared().currentNumber = 0;
        TrevelHubTest::TearDown();
    }
    void pump()
    {
        for (int i = 0; i < 3; ++i) {
            settle();
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<STrevelKbDownView> view;
};

// The picture sits at the page's left edge and sends nothing until the
// page asks for the accessory states; the answer fills the cards.
TEST_F(TrevelKeyPictureTest, AccessoryIndexesThroughTheTrevelHub)
{
    QUORL_KEYBOARD_MAPPING_INFO a;
    a.uuid = 0x5151;
    QUORL_KEYBOARD_MAPPING_INFO b;
    b.uuid = 0x6161;
    b.connectStatus = 1;
    SNorrowKBManager::shared().quorlkeyData = {a, b};
    keyboard->setPayload(0x19, QByteArray::fromHex("0203400105"));

    view = std::make_unique<STrevelKbDownView>(&hub);
    view->resize(1000, 640);
    view->grab();
    pump();
    EXPECT_EQ(view->artwork()->geometry(), QRect(0, 110, 700, 296));
    EXPECT_TRUE(headersOf(0x19).isEmpty());

    view->reloadQuorlStates();
    pump();
    ASSERT_EQ(headersOf(0x19).size(), 1);
    const auto &stored = SNorrowKBManager::shared().quorlkeyData;
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).realIndex, 2);
    EXPECT_EQ(stored.at(0).bettary, 0x40);
    // The short second group is dropped: the record keeps its values.
    EXPECT_EQ(stored.at(1).realIndex, 0);
    EXPECT_EQ(view->accessoryCards().at(0)->model.uuid, 0x6161u);
    EXPECT_EQ(view->accessoryCards().at(1)->model.uuid, 0x5151u);
    EXPECT_EQ(view->accessoryCards().at(1)->model.realIndex, 2);
}

// Holding Fn2, then Fn, on the keyboard switches the artwork of the
// edition's Fn layers; a release restores it.
TEST_F(TrevelKeyPictureTest, FnLayersFromKeyReports)
{
    SDeviceType::shared().currentNumber = 1;
    view = std::make_unique<STrevelKbDownView>(&hub);
    view->resize(1000, 640);
    bool on = false;
    data->keyboard()->switchKeyReports(false, [&](bool ok) { on = ok; });
    pump();
    ASSERT_TRUE(on);

    struct Step {
        quint8 high;
        const char *image;
        bool covers;
    };
    const Step steps[] = {{0x20, "dorselkb_Fn2_Main", false}, {0x40, "dorselkb_Fn_Main", false}, {0x00, nullptr, true}};
    QByteArray report(18, '\0');
    for (const Step &s : steps) {
        SCOPED_TRACE(int(s.high));
        report[17] = char(s.high);
        keyboard->sendKeyReport(report);
        pump();
        EXPECT_EQ(view->artwork()->imageName(),
                  s.image ? QString::fromLatin1(s.image) : KeyBoardType::shared().imgName);
        EXPECT_EQ(view->fnCover()->isVisibleTo(view.get()), s.covers);
        EXPECT_EQ(view->fn2Cover()->isVisibleTo(view.get()), s.covers);
    }
}

} // namespace
