// The routines every keyboard key picture shares: its hint labels and
// overlay views, the connected-first order of the accessories and the
// accessory index answer applied to them.

#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyAfterSave.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An accessory record whose index and battery fields hold the marker 0xEE, so a test can see which
// of them were written. The mapping gives it other content, so comparing whole records also
// notices a lost mapping.
QUORL_KEYBOARD_MAPPING_INFO routinesAccessory(quint32 uuid, quint8 connectStatus)
{
    QUORL_KEYBOARD_MAPPING_INFO r;
    r.uuid = uuid;
    r.connectStatus = connectStatus;
    r.keyboard_mappings[1] = KeyboardMapping{7, 0x0400, 4};
    r.realIndex = 0xEE;
    r.playIndex = 0xEE;
    r.bettary = 0xEE;
    return r;
}

QList<quint32> uuids(const QList<QUORL_KEYBOARD_MAPPING_INFO> &records)
{
    QList<quint32> out;
    for (const auto &r : records)
        out << r.uuid;
    return out;
}

TEST(KeyPictureRoutines, LabelsCarryTheirTextAndColour)
{
    struct Case {
        QLabel *(*make)();
        const char *text;
        const char *colour;
    };
    const Case cases[] = {
        {&STrevelKbDownView::makeChooseSuperKeyPortLabel, "··· 选择超级按键接口", "#FFFFFF"},
        {&STrevelKbDownView::makeChooseSuperKeyLabel, "··· 选择你要配置的超级按键", "#FFFFFF"},
        {&STrevelKbDownView::makeSuperKeyHintLabel, "按下超级按键，观察高亮识别接口", "#DB9B34"},
        {&STrevelKbDownView::makeConfigKeyHintLabel, "按下配置键启用配置", "#DB9B34"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The label comes without a parent, so the caller owns it and has to delete it.
        std::unique_ptr<QLabel> label(c.make());
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), colorFromHexString(QString::fromLatin1(c.colour)));
        EXPECT_EQ(label->font().pixelSize(), 12);
        // Tested as a bit, since the alignment may carry a vertical flag as well.
        EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
        EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
        EXPECT_EQ(label->geometry(), QRect(0, 0, 0, 0));
        EXPECT_EQ(label->parent(), nullptr);
    }
}

TEST(KeyPictureRoutines, HighlightStartsHiddenAndCoverShown)
{
    QWidget picture;
    KLayerView *highlight = STrevelKbDownView::makeHighlightView();
    KLayerView *cover = STrevelKbDownView::makeCoverView();
    // The picture owns both views from here on and deletes them with itself.
    highlight->setParent(&picture);
    cover->setParent(&picture);
    // Showing a parent shows the children that were not explicitly hidden, so the highlight stays
    // away only because its maker hid it. Before this call neither view would count as visible.
    picture.show();
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_TRUE(cover->isVisible());
    EXPECT_EQ(highlight->cornerRadius(), 16);
    EXPECT_EQ(highlight->backgroundColor(), colorFromHexString(QStringLiteral("#80D5FF"), 0.5));
    EXPECT_EQ(cover->cornerRadius(), 1);
    EXPECT_EQ(cover->backgroundColor(), withAlpha(Qt::black, 0.6));
}

TEST(KeyPictureRoutines, ConnectedAccessoriesComeFirstInTheirOrder)
{
    struct Case {
        QList<QUORL_KEYBOARD_MAPPING_INFO> records;
        QList<quint32> sorted;
    };
    // Any status other than 0 counts as connected, and its value gives no rank: 3 and 1 stay in
    // the order given. Both groups keep their inner order, so statuses 0, 1, 0, 2 for A, B, C, D
    // give B, D, A, C.
    const Case cases[] = {
        {{routinesAccessory(0xA, 0), routinesAccessory(0xB, 1), routinesAccessory(0xC, 0), routinesAccessory(0xD, 2)}, {0xB, 0xD, 0xA, 0xC}},
        {{}, {}},
        {{routinesAccessory(0xA, 0)}, {0xA}},
        {{routinesAccessory(0xA, 3), routinesAccessory(0xB, 1)}, {0xA, 0xB}},
        {{routinesAccessory(0xA, 0), routinesAccessory(0xB, 0), routinesAccessory(0xC, 1)}, {0xC, 0xA, 0xB}},
    };
    for (const Case &c : cases) {
        // The sort works in place and the cases are const, so it gets a copy.
        QList<QUORL_KEYBOARD_MAPPING_INFO> records = c.records;
        STrevelKbDownView::sortConnectedFirst(records);
        EXPECT_EQ(uuids(records), c.sorted);
    }
}

TEST(KeyPictureRoutines, IndexAnswerFillsOneGroupPerRecord)
{
    // The payload holds three bytes per record, in the order real index, play index, battery:
    // record i takes bytes 3i to 3i + 2.
    struct Case {
        const char *name;
        QByteArray payload;
        int records;
        QList<std::array<quint8, 3>> expected; // per record: real, play, battery
    };
    const std::array<quint8, 3> untouched{0xEE, 0xEE, 0xEE};
    // Only whole groups with a record to go to are used. Of the four bytes 0A 0B 0C 0D the first
    // three fill record 0 with 10, 11, 12; the fourth begins an incomplete group, so record 1
    // keeps its markers.
    const Case cases[] = {
        {"seven bytes, two records: byte 6 ignored", QByteArray::fromHex("01020304050607"), 2,
         {{1, 2, 3}, {4, 5, 6}}},
        {"nothing for nothing", {}, 0, {}},
        {"a short answer leaves the rest as they were", QByteArray::fromHex("0A0B0C0D"), 3,
         {{10, 11, 12}, untouched, untouched}},
        {"groups beyond the records are dropped", QByteArray::fromHex("010203040506"), 1, {{1, 2, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<QUORL_KEYBOARD_MAPPING_INFO> records;
        // The statuses alternate from 0, so an unconnected record precedes a connected one. The
        // comparison by position below thus also shows that the answer is applied without
        // reordering.
        for (int i = 0; i < c.records; ++i)
            records << routinesAccessory(quint32(i + 1), quint8(i % 2));
        // A leftover record that must be gone afterwards: the store is replaced by the records,
        // not added to, even when there are none.
        QList<QUORL_KEYBOARD_MAPPING_INFO> store{routinesAccessory(99, 1)};
        QObject view;
        int refreshed = 0;
        STrevelKbDownView::applyKeyData(c.payload, records, store, &view, [&refreshed] { ++refreshed; });
        ASSERT_EQ(store.size(), c.records);
        for (int i = 0; i < c.records; ++i) {
            EXPECT_EQ(store[i].realIndex, c.expected[i][0]);
            EXPECT_EQ(store[i].playIndex, c.expected[i][1]);
            EXPECT_EQ(store[i].bettary, c.expected[i][2]);
            // Everything else stays as it was.
            QUORL_KEYBOARD_MAPPING_INFO rest = store[i];
            rest.realIndex = rest.playIndex = rest.bettary = 0xEE;
            // The input records must still hold their markers, so the answer is written to the
            // store's copies and not to the list passed in.
            EXPECT_EQ(rest, records[i]);
        }
        // The refresh runs later, on the view's thread.
        EXPECT_EQ(refreshed, 0);
        // Delivers the refresh that was queued for the view; it must come exactly once.
        QApplication::processEvents();
        EXPECT_EQ(refreshed, 1);
    }
}

TEST(KeyPictureRoutines, NoRefreshOnceTheViewIsGone)
{
    QList<QUORL_KEYBOARD_MAPPING_INFO> store;
    int refreshed = 0;
    auto view = std::make_unique<QObject>();
    STrevelKbDownView::applyKeyData(QByteArray::fromHex("010203"), {routinesAccessory(1, 1)}, store, view.get(),
                                    [&refreshed] { ++refreshed; });
    // The view goes after the refresh was queued but before the event loop could deliver it, so
    // the call is dropped with it.
    view.reset();
    QApplication::processEvents();
    EXPECT_EQ(refreshed, 0);
    ASSERT_EQ(store.size(), 1);
    // The store was filled during the call itself, so its data does not depend on the view living
    // on.
    EXPECT_EQ(store[0].realIndex, 1);
}

// After a save the key named by the clicked legend takes its new name (or
// loses it), the picture redraws and the accessory selection is cleared.
TEST(KeyAfterSave, NamesTheKeyByCategoryAndClearsTheAccessoryKey)
{
    // Taken from the layout table, so the lookup from legend back to key is tested with the label
    // that table really holds.
    const QString legendA = keyLayoutInfo(KeyLayoutTable::Default, KeyConfig::k_A).label;
    struct Case {
        std::optional<QString> legend;
        // The category decides first: the first row's removes the name, the second row's sets
        // "disable", and the third takes the entry as the name. With that same category and an
        // empty entry the old name stays. A legend that matches no key falls to k_F24.
        QString category, entry;
        KeyConfig key;
        std::optional<QString> name; // nothing: the key has no name
    } cases[] = {
        {legendA, QStringLiteral("默认"), QString(), KeyConfig::k_A, std::nullopt},
        {legendA, QStringLiteral("禁用"), QString(), KeyConfig::k_A, QStringLiteral("disable")},
        {legendA, QStringLiteral("键盘"), QStringLiteral("B"), KeyConfig::k_A, QStringLiteral("B")},
        {legendA, QStringLiteral("键盘"), QString(), KeyConfig::k_A, QStringLiteral("old")},
        {QStringLiteral("no such legend"), QStringLiteral("禁用"), QString(), KeyConfig::k_F24,
         QStringLiteral("disable")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.category + u'/' + c.entry).toStdString());
        KSaveKeyData &d = KSaveKeyData::shared();
        KeyClass::shared().keyValue.clear();
        // Every case starts with a name in place, so a removed name and an untouched one can be
        // told apart.
        KeyClass::shared().keyValue.insert(c.key, QStringLiteral("old"));
        std::get<1>(d.keyOriginalValue) = c.legend;
        d.keyEndValue = {c.category, c.entry};
        // Starts as a selected accessory key with uuid 9, so that the clearing checked below is a
        // visible change.
        d.quorlKeyInfo = {true, 3, 2, routinesAccessory(9, 1)};
        int redraws = 0;
        KeyboardCallbacks::refreshKeyPicture = [&redraws] { ++redraws; };
        // nameChange() takes no arguments and works from the shared save data, so all of that has
        // to be set before this call.
        KeyAfterSave::apply(KeyAfterSave::nameChange());
        EXPECT_EQ(KeyClass::shared().keyValue.contains(c.key), c.name.has_value());
        // Reading the expected name is only allowed when there is one; the first case has none.
        if (c.name)
            EXPECT_EQ(KeyClass::shared().keyValue.value(c.key), *c.name);
        EXPECT_EQ(redraws, 1);
        EXPECT_FALSE(std::get<0>(d.quorlKeyInfo));
        EXPECT_EQ(std::get<3>(d.quorlKeyInfo).uuid, 0u);
        // The callback refers to `redraws`, which ends with this pass of the loop, while the
        // callback itself is static and would live on.
        KeyboardCallbacks::refreshKeyPicture = nullptr;
    }
    // The names are shared by the whole process; left in place, they would reach later tests.
    KeyClass::shared().keyValue.clear();
}

} // namespace
