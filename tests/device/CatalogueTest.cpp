/*
 * Pins the device tables to known values: the list of kinds with their raw numbers, the catalogue
 * of USB ids grouped in series, and the artwork and names shown for a kind and edition. The
 * catalogue tests tie the counts together, since the monitor's matching list is the catalogue with
 * the hidden groups taken out. The name tests look texts up through the shared localizer, so their
 * results depend on its current language. Adding a kind or a catalogue entry means updating the
 * counts and positions here.
 */
#include "device/DeviceType.h"
#include "device/HIDDeviceCatalog.h"
#include "device/SDeviceType.h"

#include "platform/AppConfig.h"
#include "platform/Localizer.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>

TEST(DeviceType, SeventySevenKindsWithDistinctRawValues)
{
    const auto &all = allDeviceTypes();
    QSet<int> raws;
    // The set folds equal raw values together, so its size counts the distinct ones.
    for (DeviceType t : all)
        raws.insert(rawValue(t));
    EXPECT_EQ(raws.size(), 77);
    EXPECT_EQ(all.front(), DeviceType::Keyboard);
    EXPECT_EQ(all.back(), DeviceType::None);
    // The index is a kind's position counted from 0, not its raw value: None is the last of 77 and
    // so has index 76, while its raw value is 10000. Likewise LundenReceiverBoot has index 8 and
    // raw value 8700.
    EXPECT_EQ(caseIndex(DeviceType::None), 76);
    EXPECT_EQ(caseIndex(DeviceType::LundenReceiverBoot), 8);
    EXPECT_EQ(caseIndex(DeviceType::S_Fenlow), 75);
    for (DeviceType t : all)
        EXPECT_EQ(deviceTypeFromRaw(rawValue(t)), t) << deviceTypeName(t).toStdString();
}

TEST(DeviceType, FromRawValue)
{
    struct Case {
        int raw;
        std::optional<DeviceType> type;
    };
    // Raw values have gaps, so a number inside the range, such as 2 or 77, can still name no kind
    // and must give nullopt rather than a neighbour.
    const std::vector<Case> cases = {
        {2, std::nullopt},
        {77, std::nullopt},
        {-1, std::nullopt},
        {8700, DeviceType::LundenReceiverBoot},
        {10000, DeviceType::None},
        {87, DeviceType::LundenReceiver},
        {0, DeviceType::Keyboard},
        {137, DeviceType::S_Fenlow},
    };
    for (const Case &c : cases)
        EXPECT_EQ(deviceTypeFromRaw(c.raw), c.type) << c.raw;
}

TEST(HIDDeviceCatalog, GroupsAndEntries)
{
    const auto &series = HIDDeviceCatalog::allSeries();
    ASSERT_EQ(series.size(), 19);
    int entries = 0, hiddenEntries = 0, hiddenGroups = 0;
    for (const auto &s : series) {
        entries += int(s.devices.size());
        if (s.hiddenInRelease) {
            ++hiddenGroups;
            hiddenEntries += int(s.devices.size());
        }
        // No entry sets a flag of its own, so the group's flag alone decides what is hidden and
        // the counts by group hold.
        for (const auto &d : s.devices)
            EXPECT_FALSE(d.hiddenInRelease.has_value());
    }
    EXPECT_EQ(entries, 77);
    EXPECT_EQ(hiddenGroups, 8);
    EXPECT_EQ(hiddenEntries, 28);
}

TEST(HIDDeviceCatalog, MatchingListLeavesHiddenGroupsOut)
{
    const HidMatchingList list = HIDDeviceCatalog::monitorMatchingList(false);
    // 77 entries less the 28 in hidden groups.
    ASSERT_EQ(list.size(), 49);
    const quint16 maker = AppConfig::makerVendorId();
    // Catalogue order: first and last visible entries, and the group order.
    EXPECT_EQ(list.front(), (HidMatch{maker, 0x5200}));
    EXPECT_EQ(list.at(7), (HidMatch{maker, 0x5206}));
    EXPECT_EQ(list.at(8), (HidMatch{maker, 0x6009}));
    EXPECT_EQ(list.back(), (HidMatch{maker, 0x2085}));
    // The two Nintendo-id entries keep their product ids.
    EXPECT_EQ(list.at(13), (HidMatch{AppConfig::nintendoVendorId, 0x2009}));
    EXPECT_TRUE(matchesList(list, AppConfig::nintendoVendorId, 0x2019));
    // A match needs both ids: the same product id under the maker's vendor id is a different
    // device.
    EXPECT_FALSE(matchesList(list, maker, 0x2019));
    EXPECT_EQ(list.count(HidMatch{AppConfig::nintendoVendorId, 0x2009}), 1);
    // No entry of a hidden group.
    for (const auto &s : HIDDeviceCatalog::allSeries()) {
        if (!s.hiddenInRelease)
            continue;
        // This also fails if a hidden entry shares its id pair with a visible one, because the
        // list would then still match the hidden device.
        for (const auto &d : s.devices)
            EXPECT_FALSE(matchesList(list, quint16(d.vendorId), quint16(d.productId))) << d.productId;
    }

    const HidMatchingList all = HIDDeviceCatalog::monitorMatchingList(true);
    EXPECT_EQ(all.size(), 77);
    // The last entry differs from the filtered list's 0x2085 because the catalogue ends in a
    // hidden group.
    EXPECT_EQ(all.back(), (HidMatch{maker, 0x2089}));
    EXPECT_EQ(HIDDeviceCatalog::matchingList().size(), HIDDeviceCatalog::showHiddenDevices ? 77 : 49);
}

TEST(SDeviceType, ImageNames)
{
    struct Case {
        DeviceType type;
        int edition;
        const char *image;
    };
    // Kinds treat an unlisted edition differently. S_IlvanePlus falls back to its first picture,
    // so edition 7 gives the 01 image, while S_NorrowKeyBoard has pictures for editions 0 and 1
    // only and gives an empty name for 2. The boot kinds listed here use the pictures of their
    // application kinds.
    const std::vector<Case> cases = {
        {DeviceType::None, 0, ""},
        {DeviceType::Keyboard, 0, ""},
        {DeviceType::KeyboardAdapter, 0, ""},
        {DeviceType::PavlinKeyBoard, 0, ""},
        {DeviceType::PavlinKeyBoardReceiver, 0, "JP_USBOutLineNormal"},
        {DeviceType::Mouse, 1, "Mouse_Saveth"},
        {DeviceType::Mouse, 3, "mouse_umbrik_home"},
        {DeviceType::Mouse, 2, ""},
        {DeviceType::Mouse, 4, ""},
        {DeviceType::Mouse, 5, ""},
        {DeviceType::Mouse, 6, ""},
        {DeviceType::Lunden, 0, "lunden"},
        {DeviceType::LundenBoot, 5, "lunden"},
        {DeviceType::Corvat, 0, "Cobbet-主页"},
        {DeviceType::CorvatBoot, 2, "Cobbet-主页"},
        {DeviceType::S_NorrowKeyBoard, 0, "norrowkb"},
        {DeviceType::S_NorrowKeyBoardBoot, 1, "keyboard_kelmar"},
        {DeviceType::S_NorrowKeyBoard, 2, ""},
        {DeviceType::S_NorrowKeyBoardBoot, 9, ""},
        {DeviceType::S_IlvanePlus, 2, "vexley_ilvaneplus_02"},
        {DeviceType::S_IlvanePlus, 7, "vexley_ilvaneplus_01"},
        {DeviceType::S_IlvanePlusBoot, 3, "vexley_ilvaneplus_01"},
        {DeviceType::S_Ilvane, 3, "vexley_ilvane_03"},
        {DeviceType::S_PlinketPro, 1, "plinketPro_X_Home_white"},
        {DeviceType::S_PlinketProBoot, 0, "plinketPro_X_Home"},
        {DeviceType::S_QuessaMouseDongle, 0, "plinketPro_Receiver"},
        {DeviceType::S_Fenlow, 0, "Gassin-home"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(deviceTypeName(c.type).toStdString() + " edition " + std::to_string(c.edition));
        SDeviceType d;
        // The old name must be overwritten even where the kind has no picture; otherwise the
        // previous device's image would stay on show.
        d.imgName = QStringLiteral("stale");
        d.type = c.type;
        d.currentNumber = c.edition;
        d.imageName();
        EXPECT_EQ(d.imgName, QString::fromUtf8(c.image));
        // A second call must give the same answer, so the result may not depend on the name
        // already stored.
        d.imageName();
        EXPECT_EQ(d.imgName, QString::fromUtf8(c.image));
    }
}

// Editions the table leaves open still get artwork and names of their own.
TEST(SDeviceType, OpenEditionsAreDistinct)
{
    const std::vector<std::pair<DeviceType, int>> editions = {
        {DeviceType::Mouse, 0}, {DeviceType::Mouse, 7}, {DeviceType::Lunden, 1},
        {DeviceType::Corvat, 2}, {DeviceType::Corvat, 3}};
    // Equal strings collapse in a set, so sizes equal to the number of editions prove that no two
    // share a picture or a name.
    QSet<QString> images, names;
    for (const auto &[type, edition] : editions) {
        const QString image = SDeviceType::imageNameFor(type, edition);
        EXPECT_FALSE(image.isEmpty());
        images.insert(image);
        names.insert(SDeviceType::displayNameFor(type, edition));
    }
    EXPECT_EQ(images.size(), int(editions.size()));
    EXPECT_EQ(names.size(), int(editions.size()));
}

TEST(SDeviceType, DisplayNames)
{
    struct Case {
        DeviceType type;
        int edition;
        QString name;
    };
    // The expected texts go through the same lookup as the code, so the table holds in whichever
    // language is current. The Boot suffix is added after translation and is not part of the key.
    // An edition without a name stays empty for the boot kind too, rather than becoming a bare
    // suffix.
    const std::vector<Case> cases = {
        {DeviceType::None, 0, QString()},
        {DeviceType::S_Sowden, 0, QStringLiteral("Sowden")},
        {DeviceType::S_TamskKBBoot, 0, QStringLiteral("Kestrune Tamsk Keyboard Boot")},
        {DeviceType::S_BrindleReceiver, 0, L(QString::fromUtf8("Brindle 手柄接收器"))},
        {DeviceType::S_BrindleBoot, 0, L(QString::fromUtf8("Brindle 手柄")) + QStringLiteral(" Boot")},
        {DeviceType::S_Fenlow, 0, L(QString::fromUtf8("Vexley 3 蓝牙版"))},
        {DeviceType::Keyboard, 0, L(QString::fromUtf8("键盘"))},
        {DeviceType::LundenReceiverBoot, 0, L(QString::fromUtf8("Lunden 蓝牙手柄接收器")) + QStringLiteral(" Boot")},
        {DeviceType::CorvatWirelessBoot, 0, L(QString::fromUtf8("Harnel手柄")) + QStringLiteral(" Boot")},
        {DeviceType::S_NorrowKeyBoardBoot, 1, L(QString::fromUtf8("Pavlin Norrow 机械键盘（Kelmar）")) + QStringLiteral(" Boot")},
        {DeviceType::S_NorrowKeyBoard, 2, QString()},
        {DeviceType::S_NorrowKeyBoardBoot, 2, QString()},
        {DeviceType::Mouse, 2, L(QString::fromUtf8("Pavlin Mirel 鼠标"))},
        {DeviceType::Mouse, 6, L(QString::fromUtf8("Pavlin Mirel 鼠标"))},
        {DeviceType::Corvat, 0, L(QString::fromUtf8("Corvat无线手柄"))},
        // Boot kinds shown like their application kinds.
        {DeviceType::S_WendleBleAdapterBoot, 0, SDeviceType::displayNameFor(DeviceType::S_WendleBleAdapter, 0)},
        {DeviceType::S_PlinketProBoot, 0, SDeviceType::displayNameFor(DeviceType::S_PlinketPro, 0)},
        {DeviceType::S_PlinketProReceiverBoot, 0, SDeviceType::displayNameFor(DeviceType::S_PlinketProReceiver, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(deviceTypeName(c.type).toStdString());
        SDeviceType d;
        d.type = c.type;
        d.currentNumber = c.edition;
        d.imgName = QStringLiteral("kept");
        EXPECT_EQ(d.displayName(), c.name);
        EXPECT_EQ(d.imgName, QStringLiteral("kept")); // the lookup changes nothing
    }
    // Edition 2 extends the name of edition 0 with something of its own, and that addition must
    // not look like the bootloader suffix.
    EXPECT_FALSE(SDeviceType::displayNameFor(DeviceType::Corvat, 2).endsWith(QStringLiteral(" Boot")));
    EXPECT_TRUE(SDeviceType::displayNameFor(DeviceType::Corvat, 2)
                    .startsWith(SDeviceType::displayNameFor(DeviceType::Corvat, 0)));
}

// Every localised kind has an English text of its own (the keys are the
// Chinese names); the one literal Chinese name is shown as it stands.
TEST(SDeviceType, EveryKindIsTranslated)
{
    // The localizer is shared by the whole process, so the language is put back at the end for the
    // tests that run later.
    const QString before = Localizer::instance()->language();
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    const auto hasHan = [](const QString &text) {
        // Covers the main block of Chinese characters only; full-width punctuation, such as the
        // brackets in some keys, lies outside it and is not counted.
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    for (DeviceType t : allDeviceTypes()) {
        if (t == DeviceType::S_Fenlow)
            continue;
        // Includes the open editions, such as Mouse 7 and Corvat 2 and 3, whose names are built
        // apart from the table. Kinds with no name for an edition give an empty string, which
        // passes both checks.
        for (int edition : {0, 1, 2, 3, 7}) {
            const QString name = SDeviceType::displayNameFor(t, edition);
            EXPECT_FALSE(hasHan(name)) << name.toStdString();
            // A product name, never the kind's identifier.
            EXPECT_FALSE(name.startsWith(deviceTypeName(t)) && name.startsWith(QLatin1String("S_"))) << name.toStdString();
        }
    }
    // In Chinese the text equals its key, which shows that the names follow a language change at
    // run time and are not kept from the first lookup.
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(SDeviceType::displayNameFor(DeviceType::Keyboard, 0), QString::fromUtf8("键盘"));
    Localizer::instance()->setLanguage(before);
    // Both calls must return the same object, since state set through one has to be seen through
    // the other.
    EXPECT_EQ(&SDeviceType::shared(), &SDeviceType::shared());
}
