#include "device/DeviceType.h"
#include "device/SDeviceType.h"
#include "kit/KImageView.h"

#include <QPixmap>
#include <QSvgRenderer>

#include <gtest/gtest.h>

// Every picture name the device layer gives for a kind and edition resolves
// to a picture: its own file, or its family's.
TEST(DevicePictures, EveryDeviceKindHasAPicture)
{
    for (DeviceType kind : allDeviceTypes()) {
        for (int edition : {0, 1, 2, 3, 7}) {
            const QString name = SDeviceType::imageNameFor(kind, edition);
            if (name.isEmpty())
                continue; // kinds shown without a picture
            EXPECT_FALSE(kitImagePath(name).isEmpty())
                << name.toStdString() << " (kind " << int(kind) << ", edition " << edition << ")";
        }
    }
}

TEST(DevicePictures, FamilyFallbackOnlyForDevicePictures)
{
    const struct { const char *name; const char *family; } cases[] = {
        {"Cobbet-主页-2", "device_controller"},
        {"plinketPro_X_Home_white", "device_arcade"},
        {"norrowkb", "device_keyboard"},
        {"Mouse_Lumen", "device_mouse"},
        {"receiver_usbc", "device_receiver"},
        {"swendleBleAdapter", "device_bt_adapter"},
        {"ObrinDIY_OutLineSelection", "Merrow_OutLineSelection"},
        {"Nothing_Down_Normal", ""},
        {"no such picture", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(kitFamilyImageName(name), QString::fromUtf8(c.family));
        EXPECT_EQ(kitImagePath(name).isEmpty(), *c.family == '\0');
    }
    // A picture with its own file is never replaced by its family's.
    EXPECT_EQ(kitImagePath(QStringLiteral("JP_USBOutLineNormal")), QStringLiteral(":/images/JP_USBOutLineNormal.svg"));
}

// A view reads its picture when it is first measured or drawn; what it then
// shows is the picture named last, or the pixmap given last.
TEST(DevicePictures, AViewShowsWhatWasSetLast)
{
    const QSize arrow = QSvgRenderer(QStringLiteral(":/images/left.svg")).defaultSize();
    const QSize outline = QSvgRenderer(QStringLiteral(":/images/JP_USBOutLineNormal.svg")).defaultSize();
    ASSERT_FALSE(arrow.isEmpty());
    ASSERT_NE(arrow, outline);

    KImageView view;
    view.setImageName(QStringLiteral("left"));
    view.setImageName(QStringLiteral("JP_USBOutLineNormal"));
    EXPECT_EQ(view.imageSize(), outline);
    EXPECT_EQ(view.sizeHint(), outline);

    view.setImageName(QStringLiteral("no such picture"));
    EXPECT_FALSE(view.hasImage());
    EXPECT_EQ(view.imageSize(), QSize());

    view.setImageName(QStringLiteral("left"));
    QPixmap pixmap(7, 5);
    pixmap.fill(Qt::red);
    view.setPixmap(pixmap);
    EXPECT_TRUE(view.hasImage());
    EXPECT_EQ(view.imageSize(), QSize(7, 5));

    view.setImageName(QStringLiteral("left"));
    EXPECT_TRUE(view.hasImage());
    EXPECT_EQ(view.imageSize(), arrow);
}
