// Gallery sections of the arcade controllers' key views and their macro
// recorder.
#include "Gallery.h"

#include "models/plinket/PlinketKeyViews.h"
#include "macro/ControllerMacroCacheManager.h"
#include "models/plinket/PlinketMacroRecorder.h"
#include "models/plinket/PlinketMacroSteps.h"

#include <QLabel>

namespace {

// Shows the arcade controllers' key pictures in each listed state, and their macro recorder loaded
// with a short sample. Both picture loops walk a table of captions and states, set the widget's
// public fields, and call updateImage once the fields are complete. The recorder section turns its
// steps into records for one controller mode before loading them.
GallerySection keyViews(QStringLiteral("Plinket: button and key pictures"), [] {
    auto *page = new GalleryPage(4);
    using K = PlinketXboxKeyType;
    const std::pair<const char *, PlinketXboxKeyStatus> states[] = {
        {"hidden", PlinketXboxKeyStatus::Normal},
        {"hovered", PlinketXboxKeyStatus::Enter},
        {"being changed", PlinketXboxKeyStatus::Select},
        {"being changed, hovered", PlinketXboxKeyStatus::SelectHigh},
    };
    for (const auto &[caption, status] : states) {
        const auto info = PlinketXboxKeys::layoutInfo(K::Key_A, GamepadMode::dinputMode);
        auto *b = new PlinketButtonView(info.imageName, K::Key_A);
        b->status = status;
        // The flag is derived from the status, so the two cannot disagree: it is true for Select
        // and SelectHigh, and false for Normal and Enter.
        b->isChangeKey = status == PlinketXboxKeyStatus::Select || status == PlinketXboxKeyStatus::SelectHigh;
        b->updateImage();
        page->add(QStringLiteral("Button A, ") + QLatin1String(caption), b, QSize(34, 34));
    }
    // The number goes straight into currentState, so its value matters and not its position in the
    // table.
    const std::pair<const char *, int> tiles[] = {{"normal", 0}, {"hovered", 1}, {"chosen", 2}, {"macro", 3}};
    for (const auto &[caption, state] : tiles) {
        auto *t = new PlinketCustomImageView(K::Key_L2);
        t->baseImageName = QStringLiteral("mapping_L2_");
        t->baseMacroImageName = QStringLiteral("mapping_Null_Normal");
        t->currentState = quint8(state);
        t->showLb->setText(PlinketXboxKeys::layoutInfo(K::Key_L2, GamepadMode::switchMode).title);
        // The label's text is filled in for every tile, but it is visible just for state 3, the
        // macro one.
        t->showLb->setVisible(state == 3);
        t->updateImage();
        // The hover call comes after updateImage, so the plain refresh cannot replace what the
        // hover shows.
        if (state == 1)
            t->hoverEnter();
        page->add(QStringLiteral("Key L2, ") + QLatin1String(caption), t, QSize(80, 60));
    }
    return page;
});

GallerySection galleryRecorder(QStringLiteral("Plinket: macro recorder"), [] {
    auto *rec = PlinketMacroRecorder::make(ControllerMacroCacheManager::plinket());
    ControllerMacroDataModel m;
    m.model.setNameText(QStringLiteral("Hadouken"));
    m.model.cyclesNum = 1;
    using S = PavlinKeyStatusEnum;
    // Down is held across two delays of 16, so it overlaps Right and is released after 32. The
    // release, the stick and X then follow with no delay between them, which puts several changes
    // at one moment. The mode is passed because this conversion depends on it.
    m.lundenDatas = PlinketMacroSteps::macroRecords(
        {{S::KeyDown, 0, 0, QStringLiteral("Down")}, PavlinMacroKeyModel::delay(QStringLiteral("16")),
         {S::KeyDown, 0, 0, QStringLiteral("Right")}, PavlinMacroKeyModel::delay(QStringLiteral("16")),
         {S::KeyUp, 0, 0, QStringLiteral("Down")}, {S::KeyDown, 0, 0, QStringLiteral("JoyLRight")},
         {S::KeyDown, 0, 0, QStringLiteral("X")}, PavlinMacroKeyModel::delay(QStringLiteral("30"))},
        GamepadMode::switchMode);
    rec->loadMacro(m);
    rec->titleLb->setText(m.model.nameText());
    // As with the title, the loop mode is set after loading, so that loadMacro cannot replace it.
    rec->setLoopMode(0);
    rec->setMinimumSize(1000, 600);
    return rec;
});

} // namespace
