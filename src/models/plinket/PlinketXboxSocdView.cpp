#include "models/plinket/PlinketXboxSocdView.h"

#include "models/plinket/PlinketXboxProfile.h"

#include "gamepad/ChunkedTransfer.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/Hud.h"
#include "kit/SOCDCell.h"

#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

struct Row {
    const char *title;
    quint32 feature;
    SOCDCell::ImagePair upDown;    // what up + down becomes
    SOCDCell::ImagePair leftRight; // what left + right becomes
};

const Row &row(int i)
{
    static const Row rows[PlinketXboxSOCDView::rowCount] = {
        {"默认", 0, {"Null_Normal", "Null_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"向上优先", 0x10000, {"Up_Normal", "Up_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"后覆盖", 0x40000, {"Down_Normal", "Down_Selection"}, {"Right_Normal", "Right_Selection"}},
        {"前覆盖", 0x20000, {"Up_Normal", "Up_Selection"}, {"Left_Normal", "Left_Selection"}},
    };
    return rows[i];
}

const SOCDCell::ImagePair kUpDown{QStringLiteral("Up_Down"), QStringLiteral("Up_Down_High")};
const SOCDCell::ImagePair kLeftRight{QStringLiteral("Left_Right"), QStringLiteral("Left_Right_High")};

JoyTriggerSpecialFeatureStruct &record() { return KSaveGamepadData::shared().currentGamepadConfig.specialFeature; }

const bool registered = FunctionTabPages::registerTab(QStringLiteral("plinket"), FunctionType::SOCD,
                                                     [](QWidget *parent) -> FunctionTabPage * {
                                                         return new PlinketXboxSOCDView(nullptr, parent);
                                                     });

} // namespace

PlinketXboxSOCDView::PlinketXboxSOCDView(HIDManager *hub, QWidget *parent)
    : FunctionTabPage(parent), m_writer(PlinketXboxProfile::makeWriter(PlinketXboxProfile::featureFields(), hub, this))
{
    setObjectName(QStringLiteral("PlinketXboxSOCDView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("PlinketXboxSOCDView { background: #000000; }"));
    for (int i = 0; i < rowCount; ++i) {
        auto *cell = new SOCDCell(this);
        cell->setObjectName(QStringLiteral("socdRow_%1").arg(i));
        connect(cell, &SOCDCell::clicked, this, [this, i](SOCDCell *) { chooseRow(i); });
        cells << cell;
    }
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { reloadCells(); });
    refreshFromModel();
}

quint32 PlinketXboxSOCDView::featureOfRow(int r) { return r > 0 && r < rowCount ? row(r).feature : 0; }

int PlinketXboxSOCDView::rowOfFeature(quint32 feature)
{
    // The highest SOCD bit decides.
    int shown = 0;
    quint32 highest = 0;
    for (int r = 1; r < rowCount; ++r)
        if ((feature & row(r).feature) && row(r).feature > highest) {
            highest = row(r).feature;
            shown = r;
        }
    return shown;
}

void PlinketXboxSOCDView::refreshFromModel()
{
    selectRow = rowOfFeature(record().feature);
    reloadCells();
}

void PlinketXboxSOCDView::reloadCells()
{
    for (int i = 0; i < cells.size(); ++i) {
        const Row &r = row(i);
        cells[i]->configure(L(QString::fromUtf8(r.title)), {kUpDown, r.upDown, kLeftRight, r.leftRight},
                            i == selectRow);
    }
}

void PlinketXboxSOCDView::chooseRow(int r)
{
    if (r < 0 || r >= rowCount)
        return;
    if (!PlinketXboxProfile::sendsToController()) {
        const QString error = PlinketXboxProfile::badSlotText();
        Hud::shared()->showToast(L(error), window());
        emit writeEnded(std::unexpected(error));
        return;
    }
    const JoyTriggerSpecialFeatureStruct previous = record();
    const JoyTriggerSpecialFeatureStruct written{recordTag, (previous.feature & ~socdBits) | featureOfRow(r)};
    debugLog() << "Plinket SOCD mode" << r;
    selectRow = r;
    QPointer<PlinketXboxSOCDView> self(this);
    // The writer stores the word in the slot at once, then writes it.
    m_writer->writeFeatureBits(socdBits, featureOfRow(r), [self, previous, written](const SlotFieldWriter::Result &result) {
        // A failed word is taken back unless the slot changed again meanwhile.
        if (!result && record() == written)
            record() = previous;
        if (!self)
            return;
        if (!result) {
            self->refreshFromModel();
            if (result.error() != ChunkedTransfer::cancelledText())
                Hud::shared()->showToast(L(result.error()), self->window());
        }
        emit self->writeEnded(result);
    });
    reloadCells();
}

void PlinketXboxSOCDView::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    for (int i = 0; i < cells.size(); ++i)
        cells[i]->setGeometry(0, i * SOCDCell::rowHeight, width(), SOCDCell::rowHeight);
}
