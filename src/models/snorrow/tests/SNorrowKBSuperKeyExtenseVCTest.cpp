// The SNorrow keyboard's super-accessory page against the emulated keyboard
// (tiles, manage button, unbinding, identify, key blink, accessory notices)
// and the pairing guide it opens.

#include "SNorrowKBPagesFixture.h"

#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBSuperKeyExtenseVC.h"

#include "keyboard/KeyTracking.h"
#include "keyboard/views/AccessoryTile.h"
#include "keyboard/views/SuperKeyGuideView.h"
#include "kit/AnimatedImageView.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageButtons.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/OverlayView.h"
#include "kit/KTextButtons.h"
#include "kit/UnreadNotice.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace {

class SNorrowSuperKeyPage : public SNorrowPagesTest
{
protected:
    // Plugs the keyboard with `records` in its Quorl block and `indexes` as
    // its answer to the index query, then opens the page from the card.
    // Manage mode, the first tile selected, unbind pressed: the question.
    static KCustomAlertView *askToUnbindTheFirst(SNorrowKBSuperKeyExtenseVC *page, ShellHarness &shell)
    {
        page->managerBtn->clickHandle();
        page->keyViews.at(0)->toggleSelection();
        page->unbindBtn->clickHandle();
        shell.settle(100);
        return page->findChild<KCustomAlertView *>();
    }
    SNorrowKBSuperKeyExtenseVC *open(const QList<QByteArray> &records, const QByteArray &indexes = {})
    {
        QByteArray block;
        for (const QByteArray &r : records)
            block += r;
        keyboard->setQuorlBlock(block);
        keyboard->setPayload(0x19, indexes);
        plug();
        return openFromCard<SNorrowKBSuperKeyExtenseVC>(&RootConfigView::configBtn);
    }
    static QList<quint32> uuidsOf(const SNorrowKBSuperKeyExtenseVC *page)
    {
        QList<quint32> ids;
        for (const KCustomSuperKeyTypeView *t : page->keyViews)
            ids.append(t->uuid);
        return ids;
    }
};

// Tiles go in rows of four: the valid accessories, connected first, padded
// with empty places to four or eight; the kind follows the record.
TEST_F(SNorrowSuperKeyPage, TilesShowTheValidAccessoriesConnectedFirst)
{
    struct Case {
        const char *name;
        QList<QByteArray> records;
        QList<quint32> tiles;
        QList<SuperKeyType> kinds;
        bool manageEnabled;
    };
    const Case cases[] = {
        {"one accessory",
         {accessory(0x102, 0x89, 1, 1)},
         {0x102, 0, 0, 0},
         {SuperKeyType::singleKey, SuperKeyType::none, SuperKeyType::none, SuperKeyType::none},
         true},
        {"empty slots and an unconnected one",
         {accessory(0xFFFFFF00, 0x89, 1, 1), accessory(0xFFFFFFFF, 0x89, 1, 1), accessory(0x300, 0x89, 2, 0)},
         {0x300, 0, 0, 0},
         {SuperKeyType::doubleKey, SuperKeyType::none, SuperKeyType::none, SuperKeyType::none},
         false},
        {"five accessories",
         {accessory(0x1, 0x89, 3, 0), accessory(0x2, 0x8A, 1, 0), accessory(0x3, 0x8C, 1, 1),
          accessory(0x4, 0x8D, 1, 0), accessory(0x5, 0x8E, 1, 1)},
         {0x3, 0x5, 0x1, 0x2, 0x4, 0, 0, 0},
         {SuperKeyType::steeringWheel, SuperKeyType::joystick, SuperKeyType::none, SuperKeyType::joystick,
          SuperKeyType::pedal, SuperKeyType::none, SuperKeyType::none, SuperKeyType::none},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SNorrowKBSuperKeyExtenseVC *page = open(c.records);
        ASSERT_NE(page, nullptr);
        h->settle(2000);
        EXPECT_EQ(uuidsOf(page), c.tiles);
        QList<SuperKeyType> kinds;
        for (const KCustomSuperKeyTypeView *t : page->keyViews)
            kinds.append(t->type);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(page->managerBtn->enabled, c.manageEnabled);
        // Rows of four: the fifth tile starts the second row.
        if (page->keyViews.size() > 4)
            EXPECT_GT(page->keyViews.at(4)->y(), page->keyViews.at(0)->y());
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

// The index reply gives each record its index and battery in 3-byte
// groups; a short last group and records without a group change nothing.
TEST_F(SNorrowSuperKeyPage, TheIndexReplyIsMergedByWholeGroups)
{
    SNorrowKBSuperKeyExtenseVC *page =
        open({accessory(0x10, 0x89, 1, 1), accessory(0x20, 0x89, 1, 1)}, QByteArray::fromHex("01025A0304"));
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    EXPECT_EQ(keyboard->lastIndexQuery(), (QList<quint32>{0x10, 0x20}));
    const auto &records = SNorrowKBManager::shared().quorlkeyData;
    ASSERT_EQ(records.size(), 8);
    EXPECT_EQ(records.at(0).realIndex, 1);
    EXPECT_EQ(records.at(0).playIndex, 2);
    EXPECT_EQ(records.at(0).bettary, 0x5A);
    EXPECT_EQ(records.at(1).realIndex, 0);
    EXPECT_EQ(records.at(1).bettary, 0);
    ASSERT_FALSE(page->keyViews.isEmpty());
    EXPECT_EQ(page->keyViews.first()->status, 1);
}

// Unbinding asks first (one device or several); a confirmation sends 0x15
// 0x82 with the identifiers, reads the block again and leaves manage mode.
TEST_F(SNorrowSuperKeyPage, UnbindAsksThenSendsTheIdentifiers)
{
    struct Case {
        const char *name;
        QList<int> selected;
        bool confirm;
        QString message;
        QList<quint32> sent;
    };
    const Case cases[] = {
        {"nothing selected", {}, true, {}, {}},
        {"one, cancelled", {0}, false, QStringLiteral("是否解绑这个设备？"), {}},
        {"one", {1}, true, QStringLiteral("是否解绑这个设备？"), {0x20}},
        {"two", {0, 1}, true, QStringLiteral("是否解绑这些设备？"), {0x10, 0x20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SNorrowKBSuperKeyExtenseVC *page = open({accessory(0x10, 0x89, 1, 1), accessory(0x20, 0x89, 2, 1)});
        ASSERT_NE(page, nullptr);
        h->settle(2000);
        ASSERT_TRUE(page->managerBtn->enabled);
        page->managerBtn->clickHandle();
        EXPECT_TRUE(page->isManageMode());
        EXPECT_TRUE(page->managerBtn->isHidden());
        EXPECT_FALSE(page->unbindBtn->isHidden());
        EXPECT_FALSE(page->keyViews.at(0)->btn3->isHidden());
        EXPECT_TRUE(page->keyViews.at(2)->btn3->isHidden());
        for (int i : c.selected)
            page->keyViews.at(i)->toggleSelection();
        keyboard->clearRecorded();
        page->unbindBtn->clickHandle();
        h->settle(100);
        auto *alert = page->findChild<KCustomAlertView *>();
        if (c.message.isEmpty()) {
            EXPECT_EQ(alert, nullptr);
        } else {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->showlabel->text(), L(c.message));
            c.confirm ? alert->confirmAction() : alert->cancelAction();
        }
        h->settle(2000);
        const auto deletes = packetsOf(0x15);
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(deletes.isEmpty());
            EXPECT_TRUE(page->isManageMode());
        } else {
            ASSERT_EQ(deletes.size(), 1);
            EXPECT_EQ(deletes.first().params, 0x82);
            ByteWriter ids;
            for (quint32 id : c.sent)
                ids.u32(id);
            EXPECT_TRUE(deletes.first().rest.startsWith(ids.result()));
            EXPECT_FALSE(page->isManageMode());
            EXPECT_FALSE(packetsOf(0x11).isEmpty());
            for (quint32 id : c.sent)
                EXPECT_FALSE(uuidsOf(page).contains(id));
        }
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

// The accessories shown, then read again with the read refused: the tiles
// are no longer known to be the keyboard's, so nothing is unbound (manage
// mode does not open, unbind sends nothing) and the notice offers "Read
// again"; once that read is answered the unbinding goes out.
TEST_F(SNorrowSuperKeyPage, NothingIsUnboundWhileTheAccessoriesAreUnread)
{
    SNorrowKBSuperKeyExtenseVC *page = open({accessory(0x10, 0x89, 1, 1), accessory(0x20, 0x89, 2, 1)});
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    ASSERT_TRUE(page->knowsAccessories());
    keyboard->ignoreCommand(0x11);
    page->readAccessories();
    h->settle(12000);
    keyboard->ignoreCommand(0x11, false);
    EXPECT_FALSE(page->knowsAccessories());
    EXPECT_TRUE(page->unreadNotice()->isVisible());
    keyboard->clearRecorded();
    page->managerBtn->clickHandle();
    EXPECT_FALSE(page->isManageMode());
    page->keyViews.at(0)->toggleSelection();
    page->unbindBtn->clickHandle();
    h->settle(2000);
    EXPECT_EQ(page->findChild<KCustomAlertView *>(), nullptr);
    EXPECT_TRUE(packetsOf(0x15).isEmpty());

    QTest::mouseClick(page->unreadNotice()->readAgainButton(), Qt::LeftButton);
    h->settle(2000);
    EXPECT_TRUE(page->knowsAccessories());
    EXPECT_FALSE(page->unreadNotice()->isVisible());
    KCustomAlertView *alert = askToUnbindTheFirst(page, *h);
    ASSERT_NE(alert, nullptr);
    alert->confirmAction();
    h->settle(2000);
    EXPECT_EQ(packetsOf(0x15).size(), 1);
}

// Silence or an error reply in each wait of the page (the accessory block
// 0x11, the index query 0x19, the unbinding 0x15) ends that wait once: the
// user is told, nothing covers the page afterwards and the tiles show what
// is known. The reads cover the page while they are out; the unbinding
// does not.
TEST_F(SNorrowSuperKeyPage, SilenceOrAnErrorInEachWaitEndsItOnceAndIsTold)
{
    struct Case {
        const char *name;
        quint8 cmd;
        bool silent;
        QString told;
    };
    const Case cases[] = {
        {"block read, silence", 0x11, true, SNorrowKBSuperKeyExtenseVC::accessoryReadFailedText()},
        {"block read, error", 0x11, false, SNorrowKBSuperKeyExtenseVC::accessoryReadFailedText()},
        {"index query, silence", 0x19, true, SNorrowKBSuperKeyExtenseVC::accessoryReadFailedText()},
        {"index query, error", 0x19, false, SNorrowKBSuperKeyExtenseVC::accessoryReadFailedText()},
        {"unbinding, silence", 0x15, true, SNorrowKBSuperKeyExtenseVC::unbindFailedText()},
        {"unbinding, error", 0x15, false, SNorrowKBSuperKeyExtenseVC::unbindFailedText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SNorrowKBSuperKeyExtenseVC *page = open({accessory(0x10, 0x89, 1, 1), accessory(0x20, 0x89, 2, 1)});
        ASSERT_NE(page, nullptr);
        h->settle(2000);
        ASSERT_EQ(uuidsOf(page), (QList<quint32>{0x10, 0x20, 0, 0}));
        toasts.clear();
        keyboard->clearRecorded();
        c.silent ? keyboard->ignoreCommand(c.cmd) : keyboard->failCommand(c.cmd);
        QList<bool> reads;
        QList<bool> unbinds;
        QObject::connect(page, &SNorrowKBSuperKeyExtenseVC::readEnded, page, [&](bool ok) { reads.append(ok); });
        QObject::connect(page, &SNorrowKBSuperKeyExtenseVC::unbindEnded, page, [&](bool ok) { unbinds.append(ok); });
        if (c.cmd == 0x15) {
            auto *alert = askToUnbindTheFirst(page, *h);
            ASSERT_NE(alert, nullptr);
            alert->confirmAction();
        } else {
            page->readAccessories();
        }
        h->settle(100);
        EXPECT_FALSE(packetsOf(c.cmd).isEmpty());
        if (c.silent)
            EXPECT_EQ(Hud::shared()->isLoadingVisible(), c.cmd != 0x15);
        h->settle(30000);

        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_EQ(toasts, QStringList{L(c.told)});
        if (c.cmd == 0x15) {
            EXPECT_EQ(unbinds, QList<bool>{false});
            // The accessories are read again and are all still there.
            EXPECT_EQ(reads, QList<bool>{true});
        } else {
            EXPECT_TRUE(unbinds.isEmpty());
            EXPECT_EQ(reads, QList<bool>{false});
        }
        EXPECT_EQ(uuidsOf(page), (QList<quint32>{0x10, 0x20, 0, 0}));
        keyboard->failCommand(c.cmd, false);
        keyboard->ignoreCommand(c.cmd, false);
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

// An unbinding answered late: while it is out nothing covers the page, the
// tiles still show the accessories and the back button is there to use;
// once the keyboard took it the tile goes, once it refused it the tile
// stays and the refusal is told once.
TEST_F(SNorrowSuperKeyPage, AnUnbindingOutCoversNothingAndTheTileGoesOnlyOnceTaken)
{
    const struct {
        const char *name;
        EmulatedDevice::RequestFault fault;
        QList<quint32> after;
        QStringList told;
    } cases[] = {
        {"taken late", EmulatedDevice::RequestFault::Late, {0x20, 0, 0, 0}, {}},
        {"refused late", EmulatedDevice::RequestFault::Refuse, {0x10, 0x20, 0, 0},
         {L(SNorrowKBSuperKeyExtenseVC::unbindFailedText())}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SNorrowKBSuperKeyExtenseVC *page = open({accessory(0x10, 0x89, 1, 1), accessory(0x20, 0x89, 2, 1)});
        ASSERT_NE(page, nullptr);
        h->settle(2000);
        auto *alert = askToUnbindTheFirst(page, *h);
        ASSERT_NE(alert, nullptr);
        toasts.clear();
        keyboard->failRequests(0x15, 1, c.fault, 1500);
        alert->confirmAction();
        h->settle(100);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible()) << "the unbinding covers the page";
        EXPECT_EQ(uuidsOf(page), (QList<quint32>{0x10, 0x20, 0, 0})) << "shown unbound before the keyboard took it";
        EXPECT_TRUE(page->backBtn->isVisible());
        h->settle(30000);
        EXPECT_EQ(keyboard->requestFaultsLeft(0x15), 0);
        EXPECT_EQ(uuidsOf(page), c.after);
        EXPECT_EQ(toasts, c.told);
        EXPECT_FALSE(page->isManageMode());
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

// An unbinding refused after the page went (left while the answer is
// out, the page shown then is another): the refusal is told once there;
// the keyboard keeps its accessories.
TEST_F(SNorrowSuperKeyPage, AnUnbindingRefusedAfterThePageWentIsToldOnce)
{
    SNorrowKBSuperKeyExtenseVC *page = open({accessory(0x10, 0x89, 1, 1), accessory(0x20, 0x89, 2, 1)});
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    const QByteArray held = keyboard->quorlBlock();
    auto *alert = askToUnbindTheFirst(page, *h);
    ASSERT_NE(alert, nullptr);
    toasts.clear();
    keyboard->failRequests(0x15, 1, EmulatedDevice::RequestFault::Refuse, 500);
    alert->confirmAction();
    QPointer<SNorrowKBSuperKeyExtenseVC> gone(page);
    page->dismiss();
    h->settle(100);
    EXPECT_TRUE(gone.isNull());
    h->settle(30000);
    EXPECT_EQ(toasts, QStringList{L(SNorrowKBSuperKeyExtenseVC::unbindFailedText())});
    EXPECT_EQ(keyboard->requestFaultsLeft(0x15), 0);
    EXPECT_EQ(keyboard->quorlBlock(), held);
    h->unplug(keyboard);
    h->settle();
}

// A tile's status box holds its whole text in both languages: the battery
// level of a connected accessory and "not connected" of the others.
TEST_F(SNorrowSuperKeyPage, TheStatusTextFitsItsTile)
{
    const QString language = Localizer::instance()->language();
    for (const char *lang : {"zh-Hans", "en"}) {
        SCOPED_TRACE(lang);
        Localizer::instance()->setLanguage(QString::fromLatin1(lang));
        SNorrowKBSuperKeyExtenseVC *page =
            open({accessory(0x10, 0x89, 1, 1), accessory(0x20, 0x8D, 1, 0)}, QByteArray::fromHex("000150"));
        ASSERT_NE(page, nullptr);
        h->settle(2000);
        ASSERT_EQ(uuidsOf(page), (QList<quint32>{0x10, 0x20, 0, 0}));
        const QStringList texts{QStringLiteral("80%"), L(QStringLiteral("未连接"))};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const KCustomSuperKeyTypeView *tile = page->keyViews.at(i);
            const KImgAndTitleButton *status = tile->btn2;
            EXPECT_EQ(status->textField->text(), texts.at(i));
            EXPECT_FALSE(status->isHidden());
            EXPECT_TRUE(tile->rect().contains(status->geometry()));
            EXPECT_GE(status->stackView->width(), status->stackView->sizeHint().width());
            EXPECT_GE(status->textField->width(), status->textField->sizeHint().width());
            EXPECT_TRUE(status->rect().contains(status->stackView->geometry()));
        }
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
    Localizer::instance()->setLanguage(language);
}

TEST_F(SNorrowSuperKeyPage, ATileClickMakesItsAccessoryIdentifyItself)
{
    EXPECT_EQ(SNorrowKBSuperKeyExtenseVC::identifyPacket(0x102), QByteArray::fromHex("170000000000000002010000"));
    SNorrowKBSuperKeyExtenseVC *page = open({accessory(0x102, 0x89, 1, 1)});
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    keyboard->clearRecorded();
    page->keyViews.first()->btn1->clickHandle();
    h->settle(100);
    EXPECT_EQ(keyboard->identified(), QList<quint32>{0x102});
    // Key reports are not switched for it.
    EXPECT_TRUE(packetsOf(0x08).isEmpty());
}

// A press on a connected accessory blinks its tile for 5 s; a release, an
// unconnected tile or a place past the tiles blink nothing.
TEST_F(SNorrowSuperKeyPage, AnAccessoryKeyPressBlinksItsTile)
{
    SNorrowKBSuperKeyExtenseVC *page =
        open({accessory(0x1, 0x89, 1, 1), accessory(0x2, 0x89, 2, 1), accessory(0x3, 0x8D, 1, 1),
              accessory(0x4, 0x89, 1, 0)});
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    ASSERT_EQ(page->keyViews.size(), 4);
    struct Case {
        const char *name;
        int accessory;
        int pressed;
        QList<bool> blinking;
    };
    const Case cases[] = {
        {"release", 2, 0, {false, false, false, false}},
        {"not connected", 3, 1, {false, false, false, false}},
        {"past the tiles", 7, 1, {false, false, false, false}},
        {"press", 2, 1, {false, false, true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyStateManager::shared().handlerQuorlKeyCLickEvent(c.accessory, 1, c.pressed);
        h->settle(100);
        QList<bool> blinking;
        for (const KCustomSuperKeyTypeView *t : page->keyViews)
            blinking.append(t->animationView->isAnimating());
        EXPECT_EQ(blinking, c.blinking);
    }
    h->settle(5000);
    EXPECT_FALSE(page->keyViews.at(2)->animationView->isAnimating());
}

// An accessory notice from the keyboard (0x13) reads the block again; one
// that does not parse is ignored.
TEST_F(SNorrowSuperKeyPage, AnAccessoryNoticeReadsTheAccessoriesAgain)
{
    SNorrowKBSuperKeyExtenseVC *page = open({accessory(0x1, 0x89, 1, 0)});
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    EXPECT_FALSE(page->managerBtn->enabled);
    keyboard->setQuorlBlock(accessory(0x1, 0x89, 1, 1));
    keyboard->clearRecorded();
    keyboard->sendQuorlNotice(QByteArray(3, '\x01'));
    h->settle(2000);
    EXPECT_TRUE(packetsOf(0x11).isEmpty());
    keyboard->sendQuorlNotice(accessory(0x1, 0x89, 1, 1).left(24));
    h->settle(2000);
    EXPECT_FALSE(packetsOf(0x11).isEmpty());
    EXPECT_TRUE(page->managerBtn->enabled);
}

TEST_F(SNorrowSuperKeyPage, ThePairingGuideOpensOverThePageAndCloses)
{
    SNorrowKBSuperKeyExtenseVC *page = open({});
    ASSERT_NE(page, nullptr);
    h->settle(2000);
    for (const bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose);
        page->guideLink->clickHandle();
        h->settle(100);
        ASSERT_NE(page->guideView, nullptr);
        EXPECT_EQ(page->guideView->geometry(), page->rect());
        // A click outside the box lands on the guide's cover.
        const QPoint corner(2, page->height() - 2);
        EXPECT_EQ(qobject_cast<OverlayView *>(page->guideView->childAt(corner)), page->guideView->overlay);
        viaClose ? page->guideView->closeBtn->click() : page->guideView->sureBtn->click();
        h->settle(100);
        EXPECT_EQ(page->guideView, nullptr);
    }
}

// The three steps: the pictures that exist, inline; the buttons only call
// the host's handler.
TEST(SuperKeyGuide, StepsAndButtons)
{
    SuperKeyGuideView guide;
    ASSERT_EQ(guide.steps.size(), 3);
    const QList<QStringList> pictures = {{QStringLiteral("quorlSwitch")},
                                         {QStringLiteral("configkey"), QStringLiteral("quorlstatusLight")},
                                         {QStringLiteral("guide_wifi")}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SuperKeyGuideView::pictures(guide.steps.at(i)), pictures.at(i)) << i;
        EXPECT_EQ(guide.stepInstructionLabels.at(i)->text().count(QStringLiteral("<img")), pictures.at(i).size()) << i;
        EXPECT_TRUE(guide.stepInstructionLabels.at(i)->text().startsWith(
            QStringLiteral("<span style=\"font-weight: 500\">%1.").arg(i + 1)));
    }
    EXPECT_TRUE(guide.stepInstructionLabels.at(0)->text().contains(QStringLiteral("width=\"79\"")));
    SuperKeyGuideView::StepConfig missing{4, QStringLiteral("a"), QStringLiteral("noSuchPicture"), QStringLiteral("b"),
                                          QString(), std::nullopt};
    EXPECT_TRUE(SuperKeyGuideView::pictures(missing).isEmpty());

    guide.sureBtn->click();
    guide.closeBtn->click();
    int calls = 0;
    guide.dismissHandler = [&] { ++calls; };
    guide.sureBtn->click();
    guide.closeBtn->click();
    EXPECT_EQ(calls, 2);
}

} // namespace
