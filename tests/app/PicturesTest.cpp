#include "PicturePlaces.h"

#include "device/DeviceType.h"
#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionTabPage.h"
#include "keyboard/KeyboardEdition.h"
#include "kit/KImageView.h"
#include "models/corvat/CorvatProfile.h"
#include "models/gassin/SGassinFieldProfile.h"
#include "models/gassin/SGassinMacroKeys.h"
#include "models/lunden/LundenKeyCatalogue.h"
#include "models/plinket/PlinketXboxMacroView.h"
#include "models/plinket_pro/PlinketProMacroView.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"
#include "gamepad/views/FunctionPageParts.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/CircleView.h"
#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TabScroll.h"
#include "kit/CircleRingView.h"
#include "kit/KTextButtons.h"
#include "kit/LineViews.h"
#include "models/corvat/CorvatLightDownView.h"
#include "models/corvat/CorvatLightView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>


#include <QSet>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

// Every picture a card or page can name is drawn: its own file in the
// resources, a valid drawing. Walks the names the catalogue, the keyboard
// editions, the function tabs and the controllers' key tables give, and
// builds every registered tab page of every family on every platform.
namespace {

void expectDrawn(const QString &name, const std::string &where)
{
    // The file of `name` itself, not a family's stand-in.
    const QString path = functionImagePath(name);
    ASSERT_FALSE(path.isEmpty()) << "no picture \"" << name.toStdString() << "\" (" << where << ")";
    if (path.endsWith(QLatin1String(".svg"))) {
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << path.toStdString();
    }
}

const GamepadMode kPlatforms[] = {GamepadMode::switchMode, GamepadMode::dinputMode, GamepadMode::macMode,
                                  GamepadMode::xinputMode, GamepadMode::xMode_s, GamepadMode::xMode_w};

} // namespace

TEST(Pictures, EveryDeviceCardHasItsOwnPicture)
{
    for (DeviceType kind : allDeviceTypes()) {
        for (int edition = 0; edition <= 9; ++edition) {
            const QString name = SDeviceType::imageNameFor(kind, edition);
            if (!name.isEmpty())
                expectDrawn(name, deviceTypeName(kind).toStdString() + " edition " + std::to_string(edition));
        }
    }
}

TEST(Pictures, EveryKeyboardEditionHasItsPictures)
{
    const PavlinType kept = KeyBoardType::shared().type;
    for (int code : {0, 2, 3, 4, 5, 6, 7, 8, 119, KeyBoardType::ukDeviceCode, KeyBoardType::germanDeviceCode,
                     KeyBoardType::tamskDeviceCode, KeyBoardType::norrowDeviceCodeBase,
                     KeyBoardType::norrowDeviceCodeBase + 1}) {
        KeyBoardType::shared().configure(code);
        expectDrawn(KeyBoardType::shared().imgName, "keyboard edition " + std::to_string(code));
        expectDrawn(KeyBoardType::shared().abxyImg, "keyboard edition " + std::to_string(code) + " face buttons");
    }
    KeyBoardType::shared().configure(0);
    KeyBoardType::shared().type = kept;
}

TEST(Pictures, EveryFunctionTabHasItsIcons)
{
    for (int t = 0; t <= int(FunctionType::FileManager); ++t) {
        const FunctionDisplayInfo info = functionDisplayInfo(FunctionType(t));
        expectDrawn(info.normalImage, "tab " + std::to_string(t));
        expectDrawn(info.selectedImage, "tab " + std::to_string(t) + " selected");
    }
}

// A key tile is drawn in three states from one stem ("mapping_A_" +
// Normal, Enter, Selection); the n-th bound macro marks keys with
// "mapping_m<n>_Selection".
TEST(Pictures, EveryControllerKeyTileHasItsThreeStates)
{
    const std::pair<const char *, const ControllerKeyCatalogue *> catalogues[] = {
        {"lunden", &LundenKeyCatalogue::catalogue()},
        {"corvat", &CorvatProfile::catalogue()},
        {"gassin fields", &SGassinFieldProfile::catalogue()},
        {"gassin macro", &SGassinMacroKeys::catalogue()},
        {"plinket", &PlinketXboxMacroView::catalogue()},
        {"plinket pro", &PlinketProMacroView::catalogue()},
    };
    for (const auto &[family, keys] : catalogues) {
        for (GamepadMode platform : {GamepadMode::xinputMode, GamepadMode::switchMode}) {
            for (int key = 0; key < keys->keyCount; ++key) {
                const KeyConfigInfo info = keys->keyConfig(key, platform);
                if (info.imageName.isEmpty() || info.placement == KeyPlacement::hidden)
                    continue;
                const std::string where = std::string(family) + " " + keys->keyName(key).toStdString() + " on platform "
                                          + std::to_string(int(platform));
                expectDrawn(info.imageName, where);
                QString stem = info.imageName;
                if (!stem.endsWith(QLatin1String("_Normal")))
                    continue;
                stem.chop(int(qstrlen("Normal")));
                expectDrawn(stem + QStringLiteral("Enter"), where);
                expectDrawn(stem + QStringLiteral("Selection"), where);
            }
        }
    }
    for (int n = 1; n <= 5; ++n)
        expectDrawn(QStringLiteral("mapping_m%1_Selection").arg(n), "macro mark");
}

// Every tab page a family registers, built and shown on every platform,
// asks for no picture the resources lack.
class TabPictures : public VirtualTimeTest
{
};

TEST_F(TabPictures, EveryRegisteredTabDrawsOnlyExistingPictures)
{
    const GamepadMode kept = GamepadManager::shared().currentPlatform;
    for (const auto &[family, type] : FunctionTabPages::registered()) {
        for (GamepadMode platform : {GamepadMode::xinputMode, GamepadMode::switchMode}) {
            SCOPED_TRACE(family.toStdString() + " tab " + std::to_string(int(type)) + " platform "
                         + std::to_string(int(platform)));
            kitForgetMissingImageNames();
            GamepadManager::shared().currentPlatform = platform;
            QWidget host;
            host.resize(1100, 640);
            std::unique_ptr<FunctionTabPage> page(FunctionTabPages::make(family, type, &host));
            ASSERT_NE(page, nullptr);
            page->setGeometry(host.rect());
            host.show();
            page->show();
            page->refreshFromModel();
            scheduler.advance(50);
            EXPECT_TRUE(kitMissingImageNames().isEmpty())
                << "pictures missing: " << kitMissingImageNames().join(QStringLiteral(", ")).toStdString();
        }
    }
    GamepadManager::shared().currentPlatform = kept;
}

// A label that names a control (its buddy) draws a lone "&" of its text as
// an underline under the next letter: no tab's label says "&" in either
// language.
TEST_F(TabPictures, NoLabelOfAControlLosesAnAmpersandToAnUnderline)
{
    const auto restore = qScopeGuard([] { Localizer::instance()->setLanguage(QStringLiteral("en")); });
    for (const QString &language : Localizer::languages()) {
        Localizer::instance()->setLanguage(language);
        for (const auto &[family, type] : FunctionTabPages::registered()) {
            SCOPED_TRACE(language.toStdString() + " " + family.toStdString() + " tab " + std::to_string(int(type)));
            QWidget host;
            host.resize(1100, 640);
            std::unique_ptr<FunctionTabPage> page(FunctionTabPages::make(family, type, &host));
            ASSERT_NE(page, nullptr);
            for (const QLabel *label : page->findChildren<QLabel *>()) {
                const QString text = QString(label->text()).remove(QStringLiteral("&&"));
                EXPECT_FALSE(label->buddy() && text.contains(QLatin1Char('&')))
                    << "\"" << label->text().toStdString() << "\" is drawn with an underline for its \"&\"";
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Every mark drawn over a picture lies on what it marks, as the picture is
// drawn: the lighting tabs' rings over the sticks, the mapping and macro
// tabs' key pictures beside the picture (none over another, each legend
// inside its key) and their connector lines, whole, from their key to a
// point of the picture. Checked from the widgets' geometry and in a grab of
// the window, in the smallest window, a full-HD one and at 150 %.


namespace {

// How a page is looked at: the window's size and the desktop's scale.
struct Looking {
    const char *name;
    QSize window;
    qreal scale;
};
const Looking kLookings[] = {{"1024x640", {1024, 640}, 1.0},
                             {"1920x1080", {1920, 1080}, 1.0},
                             {"1920x1050", {1920, 1050}, 1.0},
                             {"1024x640 at 150 %", {1024, 640}, 1.5}};
// The window's menu bar above the function page.
constexpr int kMenuBarHeight = 20;

QColor pixelAt(const QImage &image, QPointF at)
{
    const QPoint p = (at * image.devicePixelRatio()).toPoint();
    return image.rect().contains(p) ? image.pixelColor(p) : QColor();
}

int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QRectF onWindow(const QWidget *w, const QRectF &r)
{
    return r.translated(QPointF(w->mapTo(w->window(), QPoint(0, 0))));
}

std::string str(const QRectF &r)
{
    return std::to_string(int(r.x())) + "," + std::to_string(int(r.y())) + " " + std::to_string(int(r.width())) + "x"
           + std::to_string(int(r.height()));
}

// The picture `name` alone, drawn in `drawn` on a clear `size` image.
QImage pictureAlone(const QString &name, const QSize &size, const QRectF &drawn)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString path = functionImagePath(name);
    QPainter p(&image);
    if (path.endsWith(QLatin1String(".svg")))
        QSvgRenderer(path).render(&p, drawn);
    else
        p.drawPixmap(drawn, QPixmap(path), QRectF(QPixmap(path).rect()));
    return image;
}

// The picture's body (anything drawn, not the clear ground) at `at`.
bool onBody(const QImage &alone, QPointF at)
{
    const QPoint p = at.toPoint();
    return alone.rect().contains(p) && alone.pixelColor(p).alpha() > 128;
}

// How far the stick under `centre` reaches each way on the picture alone:
// the distance to the first point that differs in colour from the centre's
// (left, right, up, down). A ring centred on the stick sees it alike on
// both sides.
std::array<int, 4> stickReach(const QImage &alone, QPointF centre)
{
    const QColor c = alone.pixelColor(centre.toPoint());
    std::array<int, 4> reach{};
    const QPoint steps[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        int d = 1;
        for (; d < 200; ++d) {
            const QPoint p = centre.toPoint() + steps[i] * d;
            if (!alone.rect().contains(p) || distance(alone.pixelColor(p), c) > 60 || alone.pixelColor(p).alpha() < 128)
                break;
        }
        reach[size_t(i)] = d;
    }
    return reach;
}

void expectRingsOnTheSticks(CorvatLightView *tab, const QImage &grab)
{
    CorvatFunctionLightDownView *down = tab->downView();
    const QRectF drawn = down->pictureDrawnRect();
    ASSERT_FALSE(drawn.isEmpty());
    const QImage alone = pictureAlone(down->pictureImageName(), down->size(), drawn);
    for (CircleRingView *ring : {down->leftRingView, down->rightRingView}) {
        SCOPED_TRACE(ring->accessibleName().toStdString());
        ASSERT_TRUE(ring->isVisible());
        const QPointF centre = QRectF(ring->geometry()).center();
        const double outer = ring->outerRadius();
        const QRectF box(centre - QPointF(outer, outer), QSizeF(2 * outer, 2 * outer));
        EXPECT_TRUE(drawn.contains(box)) << "ring " << str(box) << " outside the picture drawn at " << str(drawn);
        // Centred on the stick the picture draws.
        const auto reach = stickReach(alone, centre);
        EXPECT_LE(std::abs(reach[0] - reach[1]), 3) << "the stick reaches " << reach[0] << " left, " << reach[1] << " right";
        EXPECT_LE(std::abs(reach[2] - reach[3]), 3) << "the stick reaches " << reach[2] << " up, " << reach[3] << " down";
        // All round, the ring is drawn on the controller's body, in its
        // colour, where the window shows it.
        const double middle = (ring->innerRadius() + outer) / 2;
        for (int a = 0; a < 360; a += 45) {
            const double rad = a * std::numbers::pi / 180;
            const QPointF at = centre + QPointF(std::cos(rad), std::sin(rad)) * middle;
            EXPECT_TRUE(onBody(alone, at)) << "at " << a << " degrees the ring lies off the controller";
            const QColor shown = pixelAt(grab, onWindow(down, QRectF(at, QSizeF())).topLeft());
            EXPECT_LE(distance(shown, ring->ringColor()), 90)
                << "at " << a << " degrees the window shows " << shown.name().toStdString() << ", the ring is "
                << ring->ringColor().name().toStdString();
        }
    }
}

// The controller picture of a mapping or macro tab: its largest picture that
// is not a key's.
KImageView *controllerPicture(QWidget *tab)
{
    KImageView *best = nullptr;
    for (KImageView *v : tab->findChildren<KImageView *>()) {
        if (!v->isVisible() || qobject_cast<KeyImageView *>(v->parentWidget()))
            continue;
        if (!best || v->width() * v->height() > best->width() * best->height())
            best = v;
    }
    return best;
}

// `partsNamed`: the picture names the keys' parts, and each line ends on
// its key's part as the picture is drawn.
void expectKeysAndLinesInPlace(FunctionTabPage *tab, double scale, bool partsNamed)
{
    const QImage grab = grabAt(tab->window(), scale);
    KImageView *picture = controllerPicture(tab);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->hasImage()) << picture->imageName().toStdString();
    const QRectF drawn = picture->drawnRect().translated(QPointF(picture->pos()));
    const PictureParts parts(picture->imageName());
    // What the tab lays out, scrolled or not.
    int contentHeight = tab->height();
    if (auto *bar = tab->findChild<QScrollBar *>(QStringLiteral("tabScroll")); bar && bar->isVisible())
        contentHeight += bar->maximum();
    const int scrolled = [&] {
        auto *bar = tab->findChild<QScrollBar *>(QStringLiteral("tabScroll"));
        return bar && bar->isVisible() ? bar->value() : 0;
    }();
    const QRect content(0, -scrolled, tab->width(), contentHeight);

    QList<KeyImageView *> keys;
    for (KeyImageView *k : tab->findChildren<KeyImageView *>())
        if (k->isVisible() && k->parentWidget() == tab)
            keys << k;
    ASSERT_FALSE(keys.isEmpty());
    const auto name = [](const KeyImageView *k) {
        return (k->accessibleName().isEmpty() ? k->objectName() : k->accessibleName()).toStdString() + " at "
               + str(k->geometry());
    };
    for (int i = 0; i < keys.size(); ++i) {
        const KeyImageView *k = keys[i];
        EXPECT_TRUE(content.contains(k->geometry())) << name(k) << " outside the tab " << str(content);
        for (int j = i + 1; j < keys.size(); ++j)
            EXPECT_FALSE(k->geometry().intersects(keys[j]->geometry())) << name(k) << " over " << name(keys[j]);
        if (k->showsTitle()) {
            const auto *legend = k->findChild<QLabel *>();
            ASSERT_NE(legend, nullptr);
            const_cast<QLabel *>(legend)->ensurePolished();
            // Clear of the key's rounded edge: 2 points each side.
            EXPECT_LE(legend->fontMetrics().horizontalAdvance(legend->text()), k->width() - 4)
                << "\"" << legend->text().toStdString() << "\" spills out of " << name(k);
        }
        // The key is drawn where it lies: its picture differs from the
        // tab's ground.
        const QRectF at = onWindow(tab, QRectF(k->geometry()));
        if (!QRectF(grab.rect()).contains(QRectF(at.topLeft() * grab.devicePixelRatio(), at.size() * grab.devicePixelRatio())))
            continue;
        const QColor ground = pixelAt(grab, at.topLeft() - QPointF(3, 3));
        int drawnPixels = 0;
        for (int y = 4; y < k->height() - 4; y += 2)
            for (int x = 4; x < k->width() - 4; x += 2)
                drawnPixels += distance(pixelAt(grab, at.topLeft() + QPointF(x, y)), ground) > 40;
        EXPECT_GT(drawnPixels, 20) << name(k) << " is not drawn in the window";
        if (k->showsTitle()) {
            // No stroke of the white legend beside its key.
            int spilt = 0;
            for (int y = 0; y < k->height(); ++y)
                for (int x : {-5, -4, -3, -2, -1, k->width(), k->width() + 1, k->width() + 2, k->width() + 3, k->width() + 4})
                    spilt += pixelAt(grab, at.topLeft() + QPointF(x + 0.5, y + 0.5)).lightness() > 200;
            EXPECT_EQ(spilt, 0) << "the legend of " << name(k) << " is drawn beside its key";
        }
    }

    QList<KLineView *> lines;
    for (KLineView *line : tab->findChildren<KLineView *>())
        if (line->isVisible() && !line->linePoints().isEmpty())
            lines << line;
    // The window without its lines, to see where each is drawn.
    for (KLineView *line : lines)
        line->hide();
    const QImage bare = grabAt(tab->window(), scale);
    for (KLineView *line : lines)
        line->show();
    for (KLineView *line : lines) {
        const QList<QPointF> points = line->linePoints();
        SCOPED_TRACE("line from " + std::to_string(int(points.first().x())) + "," + std::to_string(int(points.first().y())));
        for (const QPointF &p : points) {
            const QPointF onTab = p + QPointF(line->pos());
            EXPECT_TRUE(QRectF(line->rect()).contains(p) && QRectF(content).contains(onTab))
                << "the line is cut at " << int(onTab.x()) << "," << int(onTab.y());
        }
        // It starts at a key's side and ends on the picture as drawn.
        const QPointF start = points.first() + QPointF(line->pos());
        const bool atKey = std::ranges::any_of(keys, [&](const KeyImageView *k) {
            const QRectF r = QRectF(k->geometry()).adjusted(-24, 0, 24, 0);
            return r.contains(start);
        });
        EXPECT_TRUE(atKey) << "no key at the line's start";
        const QPointF end = points.last() + QPointF(line->pos());
        // (A line may end on the picture's edge, its width over it.)
        EXPECT_TRUE(drawn.adjusted(-2, -2, 2, 2).contains(end)) << "the line ends at " << int(end.x()) << "," << int(end.y())
                                         << ", off the picture drawn at " << str(drawn);
        // The window shows the line up to its end...
        const QPointF endOnWindow = onWindow(tab, QRectF(end, QSizeF())).topLeft();
        bool shown = false;
        for (int dy = -2; dy <= 2 && !shown; ++dy)
            for (int dx = -2; dx <= 2 && !shown; ++dx)
                shown = distance(pixelAt(grab, endOnWindow + QPointF(dx, dy)), pixelAt(bare, endOnWindow + QPointF(dx, dy))) > 30;
        EXPECT_TRUE(shown) << "the window shows no line at its end " << int(end.x()) << "," << int(end.y());
        if (!partsNamed)
            continue;
        // ... and it ends on its key's part of the picture.
        const QString part = line->objectName().mid(QStringLiteral("KLineView_").size());
        if (!parts.has(part)) {
            ADD_FAILURE() << picture->imageName().toStdString() << " draws no part \"" << part.toStdString() << "\"";
            continue;
        }
        const double pictureScale = drawn.width() / parts.size().width();
        const QPointF onPicture = (end - drawn.topLeft()) / pictureScale;
        EXPECT_TRUE(parts.drawnNear(part, onPicture, 2.5))
            << "the line of " << part.toStdString() << " ends at " << int(onPicture.x()) << "," << int(onPicture.y())
            << " on " << picture->imageName().toStdString() << ", off its part about "
            << int(parts.centre(part).x()) << "," << int(parts.centre(part).y());
    }
}

// The front and back buttons under a mapping or macro picture.
QList<KTitleBackGroundButton *> sideButtons(QWidget *tab)
{
    QList<KTitleBackGroundButton *> out;
    for (auto *b : tab->findChildren<KTitleBackGroundButton *>())
        if (b->parentWidget() == tab && b->isVisible())
            out << b;
    return out;
}

} // namespace

class PicturePlaces : public VirtualTimeTest
{
};

TEST_F(PicturePlaces, EveryMarkLiesOnItsPictureAsDrawn)
{
    const GamepadMode kept = GamepadManager::shared().currentPlatform;
    const FunctionType pictureTabs[] = {FunctionType::light, FunctionType::lundenMapping, FunctionType::lundenMacro,
                                        FunctionType::macro};
    const int keptVariant = CorvatProfile::variant();
    const auto restoreVariant = qScopeGuard([&] { CorvatProfile::setVariant(keptVariant); });
    int lightTabs = 0, keyTabs = 0;
    for (const auto &[family, type] : FunctionTabPages::registered()) {
        if (std::ranges::find(pictureTabs, type) == std::end(pictureTabs))
            continue;
        // Every Corvat variant has pictures of its own, and a Bluetooth
        // back on the D-input platform.
        const bool corvat = family == QLatin1String("corvat");
        std::vector<GamepadMode> platforms{GamepadMode::xinputMode, GamepadMode::switchMode};
        if (corvat)
            platforms.push_back(GamepadMode::dinputMode);
        for (const int variant : corvat ? std::vector<int>{1, 2, 3} : std::vector<int>{1})
        for (GamepadMode platform : platforms) {
            GamepadManager::shared().currentPlatform = platform;
            CorvatProfile::setVariant(variant);
            for (const Looking &looking : kLookings) {
                // The other variants' pictures in the smallest window.
                if (variant != 1 && &looking != &kLookings[0])
                    continue;
                SCOPED_TRACE(family.toStdString() + " tab " + std::to_string(int(type)) + " platform "
                             + std::to_string(int(platform)) + " variant " + std::to_string(variant) + " in "
                             + looking.name);
                QWidget window;
                window.resize(looking.window.width(), looking.window.height() - kMenuBarHeight);
                std::unique_ptr<FunctionTabPage> tab(FunctionTabPages::make(family, type, &window));
                ASSERT_NE(tab, nullptr);
                tab->setGeometry(FunctionPage::contentRect(window.size()));
                window.show();
                tab->show();
                tab->tabShown();
                tab->refreshFromModel();
                scheduler.advance(50);
                // Leaves the controller's key reports as they were.
                const auto hide = qScopeGuard([&] { tab->tabHidden(); });
                if (auto *light = qobject_cast<CorvatLightView *>(tab.get())) {
                    ++lightTabs;
                    // A chase: both rings shown, in the effect's colour.
                    light->rgbtype = RGBType::dynamic;
                    light->updateViews();
                    scheduler.advance(50);
                    expectRingsOnTheSticks(light, grabAt(&window, looking.scale));
                    continue;
                }
                const QStringList off = hoverAreasOffTheirPictures(&window);
                EXPECT_TRUE(off.isEmpty()) << off.join(QLatin1Char('\n')).toStdString();
                if (tab->findChildren<KeyImageView *>().isEmpty())
                    continue;
                ++keyTabs;
                const QList<KTitleBackGroundButton *> sides = sideButtons(tab.get());
                for (int side = 0; side < std::max<qsizetype>(1, sides.size()); ++side) {
                    SCOPED_TRACE(side == 0 ? "front" : "back");
                    if (side < sides.size()) {
                        QTest::mouseClick(sides[side], Qt::LeftButton);
                        scheduler.advance(50);
                    }
                    const int failedBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
                    // The S_Gassin and Corvat pictures name their parts.
                    const bool partsNamed = family == QLatin1String("gassin") || family == QLatin1String("corvat");
                    expectKeysAndLinesInPlace(tab.get(), looking.scale, partsNamed);
                    // For a person to look at what went wrong.
                    if (::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failedBefore) {
                        grabAt(&window, looking.scale).save(QDir(testOutputDir()).filePath(
                            QStringLiteral("places-%1-%2-%3-%4.png").arg(family).arg(int(type)).arg(int(platform)).arg(side)));
                    }
                }
            }
        }
    }
    EXPECT_GE(lightTabs, 2);
    EXPECT_GE(keyTabs, 6);
    GamepadManager::shared().currentPlatform = kept;
}

// The stick tab's range rings lie on the sticks of every controller's
// picture, as drawn: each ring's centre is its stick's (the stick as the
// picture's drawing places it, scaled and moved as the picture is drawn),
// and the window draws the ring's disc all round the stick up to its edge
// and nothing beyond.
TEST_F(PicturePlaces, StickRingsLieOnTheirSticksAsDrawn)
{
    const int keptVariant = CorvatProfile::variant();
    const int keptEdition = SDeviceType::shared().currentNumber;
    const auto restore = qScopeGuard([&] {
        CorvatProfile::setVariant(keptVariant);
        SDeviceType::shared().currentNumber = keptEdition;
    });
    struct Controller {
        const char *family;
        int corvatVariant;
        int edition;
    };
    const Controller controllers[] = {{"lunden", 1, 0}, {"lunden", 1, 1}, {"gassin", 1, 0},
                                      {"corvat", 1, 0}, {"corvat", 2, 0}, {"corvat", 3, 0}};
    for (const Controller &c : controllers) {
        CorvatProfile::setVariant(c.corvatVariant);
        SDeviceType::shared().currentNumber = c.edition;
        for (const Looking &looking : kLookings) {
            SCOPED_TRACE(std::string(c.family) + " variant " + std::to_string(c.corvatVariant) + " edition "
                         + std::to_string(c.edition) + " in " + looking.name);
            QWidget window;
            window.resize(looking.window.width(), looking.window.height() - kMenuBarHeight);
            std::unique_ptr<FunctionTabPage> tab(
                FunctionTabPages::make(QString::fromLatin1(c.family), FunctionType::lundenJoy, &window));
            auto *sticks = qobject_cast<StickTabPage *>(tab.get());
            ASSERT_NE(sticks, nullptr);
            tab->setGeometry(FunctionPage::contentRect(window.size()));
            window.show();
            tab->show();
            tab->refreshFromModel();
            scheduler.advance(50);

            KImageView *picture = sticks->controllerImg;
            const PictureParts parts(picture->imageName());
            ASSERT_TRUE(picture->hasImage()) << picture->imageName().toStdString();
            const QRectF drawn = picture->drawnRect();
            const double scale = drawn.width() / parts.size().width();
            sticks->leftCircleView->hide();
            sticks->rightCircleView->hide();
            const QImage bare = grabAt(&window, looking.scale);
            sticks->leftCircleView->show();
            sticks->rightCircleView->show();
            const QImage shown = grabAt(&window, looking.scale);
            const std::pair<CircleView *, QString> rings[] = {{sticks->leftCircleView, QStringLiteral("Key_LeftJoy")},
                                                              {sticks->rightCircleView, QStringLiteral("Key_RightJoy")}};
            for (const auto &[ring, stick] : rings) {
                SCOPED_TRACE(stick.toStdString());
                ASSERT_TRUE(parts.has(stick)) << picture->imageName().toStdString() << " draws no " << stick.toStdString();
                const QPointF centre = drawn.topLeft() + parts.centre(stick) * scale;
                const QPointF ringCentre = QRectF(ring->geometry()).center();
                EXPECT_LE(QLineF(centre, ringCentre).length(), 1.5)
                    << "the ring's centre " << int(ringCentre.x()) << "," << int(ringCentre.y()) << " is off the stick at "
                    << int(centre.x()) << "," << int(centre.y()) << " on the picture drawn at " << str(drawn);
                const QPointF onWindowCentre = QPointF(picture->mapTo(&window, QPoint(0, 0))) + centre;
                const double radius = ring->width() / 2.0;
                for (int a = 0; a < 360; a += 30) {
                    const QPointF way(std::cos(a * std::numbers::pi / 180), std::sin(a * std::numbers::pi / 180));
                    const QPointF in = onWindowCentre + way * (radius - 5);
                    const QPointF out = onWindowCentre + way * (radius + 4);
                    if (!QRectF(QPointF(), QSizeF(window.size())).contains(out))
                        continue;
                    EXPECT_GT(distance(pixelAt(shown, in), pixelAt(bare, in)), 8)
                        << "at " << a << " degrees, " << radius - 5 << " from the stick, the window shows no ring";
                    EXPECT_LE(distance(pixelAt(shown, out), pixelAt(bare, out)), 8)
                        << "at " << a << " degrees, " << radius + 4 << " from the stick, the window shows the ring";
                }
            }
            if (HasFailure())
                shown.save(QDir(testOutputDir()).filePath(QStringLiteral("rings-%1-%2-%3.png")
                                                              .arg(QString::fromLatin1(c.family))
                                                              .arg(c.corvatVariant)
                                                              .arg(QString::fromLatin1(looking.name).replace(QLatin1Char(' '), QLatin1Char('_')))));
        }
    }
}
