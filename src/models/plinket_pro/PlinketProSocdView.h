#pragma once

#include "models/plinket_pro/PlinketProMappingView.h"

#include "gamepad/views/SOCDTabPage.h"

#include <optional>

class PlinketProConfigManager;

// The SOCD tab of the PlinketPro function page: four rows, "默认",
// "向上优先", "前覆盖" and "后覆盖", saying what the controller reports when
// up and down, or left and right, are held together. The row in force is
// the highest SOCD bit (0x10000, 0x20000, 0x40000) of the edited slot's
// special-feature word; none gives "默认". The row is read again whenever
// the tab is shown or the slot changes.
//
// Clicking a row (also the one in force) writes the slot's special-feature
// record: the flag 0x20200911 and the word with its SOCD bits replaced by
// the row's (its other bits kept), with its CRC-16, at 136 (slot 0) or 144
// (slot 1) of the block; then the block flag and the save. The edited slot
// takes the new word at once; when the write fails the message is shown and
// the slot gets its previous word back (unless it changed again meanwhile).
// The write waits its turn in the configuration manager's write line and
// runs to its end whatever becomes of the tab; a failure that ends after the
// tab went is told over the page shown. A slot other than 0 or 1 sends
// nothing and says so. GUI thread.
class UnknownValueNote;

class PlinketProSOCDView : public SOCDTabPage
{
    Q_OBJECT
public:
    explicit PlinketProSOCDView(PlinketProConfigManager *config = nullptr, QWidget *parent = nullptr);

    // The SOCD bit of a row (0 for row 0) and the row a feature word shows.
    static quint32 featureOfRow(int row);
    static int rowOfFeature(quint32 feature);
    // The special-feature write of `slot` with `feature`; none outside 0..1.
    static std::optional<QByteArray> featureWrite(int slot, quint32 feature);

    // The click on a row.
    void chooseRow(int row) override;

signals:
    // A row's write chain ended (empty error: saved).
    void writeEnded(const QString &error);

protected:
    quint32 featureWord() const override;

private:
    PlinketProConfigManager &config() const;
    // Where the slot being edited keeps its feature word.
    static std::optional<quint32> featureOffset();
    // The feature word read at `offset` (its slot's) into the slot edited.
    static void takeHeldFeature(quint32 offset, const QByteArray &bytes);

    PlinketProConfigManager *m_config;
    // Says when what the controller holds of the SOCD mode is not known.
    UnknownValueNote *m_unknownNote;
};
