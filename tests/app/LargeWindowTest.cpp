// Pages in a large window (1920 x 1080): what works in the usual window
// works there too.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "kit/KImageButtons.h"
#include "kit/KeyPictureButtons.h"
#include "kit/KTextButtons.h"
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProKeyPicker.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/PlinketProMappingView.h"

#include <QTest>

// The PlinketPro mapping tab: a hover over a key says what it does, and a
// click opens the key chooser, with the window at 1920 x 1080.
TEST_P(Screenshots, PlinketProMappingInALargeWindow)
{
    ModelRegistry::registerPages();
    EmulatedDevice *d = h->makeDevice(QStringLiteral("plinketpro"));
    ASSERT_NE(d, nullptr);
    auto list = h->backend.matchingList();
    list.append({d->info().vendorId, d->info().productId});
    h->backend.setMatchingList(list);
    h->plug(d);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_PlinketPro));
    h->window()->resize(1920, 1080);
    h->settle();
    QTest::mouseClick(home()->configView->configBtn, Qt::LeftButton);
    h->settle(5000);
    auto *page = qobject_cast<PlinketProFunctionVC *>(home()->currentChildViewController.data());
    ASSERT_NE(page, nullptr);
    auto *mapping = qobject_cast<PlinketProMappingView *>(page->currentTab());
    ASSERT_NE(mapping, nullptr);
    PlinketProButtonView *key = mapping->button(PlinketProKeyType::Key_L1);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->isVisible());
    // The key is where the window shows it: inside the window, not under
    // another widget.
    const QPoint middle = key->mapTo(h->window(), key->rect().center());
    EXPECT_TRUE(h->window()->rect().contains(middle));
    QWidget *under = h->window()->childAt(middle);
    EXPECT_TRUE(under == key || key->isAncestorOf(under))
        << (under ? under->metaObject()->className() : "nothing");

    // As the window delivers them: to the widget under the pointer.
    QTest::mouseMove(h->window(), middle);
    h->settle(300);
    EXPECT_TRUE(mapping->tooltipView->isVisible()) << "a hover says what the key does";
    saveInEveryWindowSize(QStringLiteral("plinketpro-function-mapping-hover"));

    QTest::mouseClick(h->window()->childAt(middle), Qt::LeftButton, {}, h->window()->childAt(middle)->mapFrom(h->window(), middle));
    h->settle(300);
    ASSERT_NE(mapping->picker(), nullptr) << "a click opens the key chooser";
    EXPECT_TRUE(mapping->picker()->isVisible());
    mapping->picker()->dismiss();
    page->back();
    h->settle();
}
