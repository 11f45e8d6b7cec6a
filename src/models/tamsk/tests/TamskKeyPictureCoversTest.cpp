// The key picture's Fn covers dim the Fn keys of the picture shown and lie
// over no other key: the SNorrow's 68-key picture and the Tamsk keyboard's
// compact one (whose FN sits at the top right and which has no second Fn).

#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBPages.h"
#include "models/tamsk/STamskPages.h"

#include "keyboard/KeyLayouts.h"
#include "kit/KeyPictureButtons.h"

#include <gtest/gtest.h>

namespace {

TEST(TamskKeyPictureCovers, CoverOnlyTheFnKeys)
{
    struct Case {
        const char *picture;
        SNorrowKBPages pages;
        bool fn2Shown;
    };
    const Case cases[] = {
        {"SNorrow", SNorrowKBPages::sNorrow(), true},
        {"Tamsk", STamskPages::pages(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture);
        SNorrowKBDownView view(nullptr, nullptr, c.pages);
        view.resize(view.sizeHint());
        view.show();
        // Where the picture draws a key (the covers and keys share a parent).
        const auto drawnKey = [&c](KNorrowKBCustomButton *key) {
            const KeyFrame f = keyLayoutInfo(c.pages.layout, KeyConfig(key->type)).frame;
            return QRect(int(f.x), int(f.y), int(f.width), int(f.height));
        };
        ASSERT_TRUE(view.fnCover()->isVisibleTo(&view));
        EXPECT_EQ(view.fn2Cover()->isVisibleTo(&view), c.fn2Shown);
        for (QWidget *cover : {view.fnCover(), view.fn2Cover()}) {
            if (!cover->isVisibleTo(&view))
                continue;
            const QRect covered = cover->geometry();
            for (KNorrowKBCustomButton *key : view.keyButtons())
                EXPECT_FALSE(covered.intersects(drawnKey(key)))
                    << "a cover lies over " << key->accessibleName().toStdString();
        }
        // The cover of the Fn key lies over where the picture draws it.
        const KeyFrame fn = keyLayoutInfo(c.pages.layout, KeyConfig::k_Fn).frame;
        const QPoint fnCentre = view.fnCover()->mapTo(view.fnCover()->parentWidget(), view.fnCover()->rect().center());
        EXPECT_LT(std::abs(fnCentre.x() - int(fn.x + fn.width / 2)), 6);
        EXPECT_LT(std::abs(fnCentre.y() - int(fn.y + fn.height / 2)), 6);
    }
}

} // namespace
