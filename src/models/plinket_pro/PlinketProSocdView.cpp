#include "models/plinket_pro/PlinketProSocdView.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProRgbWriter.h"

#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/Hud.h"
#include "kit/SOCDCell.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

struct Row {
    const char *title;
    SOCDCell::ImagePair result1; // what up + down becomes
    SOCDCell::ImagePair result2; // what left + right becomes
};

const Row &row(int i)
{
    static const Row rows[PlinketProSOCDView::rowCount] = {
        {"默认", {"Null_Normal", "Null_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"向上优先", {"Up_Normal", "Up_Selection"}, {"Null_Normal", "Null_Selection"}},
        {"前覆盖", {"Up_Normal", "Up_Selection"}, {"Left_Normal", "Left_Selection"}},
        {"后覆盖", {"Down_Normal", "Down_Selection"}, {"Right_Normal", "Right_Selection"}},
    };
    return rows[i];
}

const SOCDCell::ImagePair kUpDown{QStringLiteral("Up_Down"), QStringLiteral("Up_Down_High")};
const SOCDCell::ImagePair kLeftRight{QStringLiteral("Left_Right"), QStringLiteral("Left_Right_High")};

const bool registered = FunctionTabPages::registerTab(PlinketProFunctionVC::family(), FunctionType::SOCD,
                                                     [](QWidget *parent) -> FunctionTabPage * {
                                                         return new PlinketProSOCDView(nullptr, parent);
                                                     });

} // namespace

PlinketProSOCDView::PlinketProSOCDView(PlinketProConfigManager *config, QWidget *parent)
    : FunctionTabPage(parent), m_config(config)
{
    setObjectName(QStringLiteral("PlinketProSOCDView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("PlinketProSOCDView { background: #000000; }"));
    for (int i = 0; i < rowCount; ++i) {
        auto *cell = new SOCDCell(this);
        cell->setObjectName(QStringLiteral("socdRow_%1").arg(i));
        connect(cell, &SOCDCell::clicked, this, [this, i](SOCDCell *) { chooseRow(i); });
        cells << cell;
    }
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { reloadCells(); });
    refreshFromModel();
}

PlinketProConfigManager &PlinketProSOCDView::config() const
{
    return m_config ? *m_config : PlinketProConfigManager::shared();
}

quint32 PlinketProSOCDView::featureOfRow(int r)
{
    switch (r) {
    case 1: return 0x10000;
    case 2: return 0x20000;
    case 3: return 0x40000;
    default: return 0;
    }
}

int PlinketProSOCDView::rowOfFeature(quint32 feature)
{
    if (feature & 0x40000)
        return 3;
    if (feature & 0x20000)
        return 2;
    if (feature & 0x10000)
        return 1;
    return 0;
}

std::optional<QByteArray> PlinketProSOCDView::featureWrite(int slot, quint32 feature)
{
    const auto offset = PlinketProConfigManager::offset(PlinketProModel::Field::joyTriggerSpecialFeature, slot);
    if (!offset)
        return std::nullopt;
    const QByteArray payload = JoyTriggerSpecialFeatureStruct{PlinketProWire::validFlag, feature}.toBytes();
    return PlinketProWire::header(PlinketProWire::writeDataCmd, 0, quint16(payload.size()),
                                  GlobalTool::crc16Modbus(payload), PlinketProWire::blockSize, quint32(*offset))
        + payload;
}

void PlinketProSOCDView::refreshFromModel()
{
    selectRow = rowOfFeature(KSaveGamepadData::shared().currentPlinketProConfig.specialFeature.feature);
    reloadCells();
}

void PlinketProSOCDView::reloadCells()
{
    for (int i = 0; i < cells.size(); ++i) {
        const Row &r = row(i);
        cells[i]->configure(L(QString::fromUtf8(r.title)), {kUpDown, r.result1, kLeftRight, r.result2},
                            i == selectRow);
    }
}

void PlinketProSOCDView::chooseRow(int r)
{
    if (r < 0 || r >= rowCount)
        return;
    JoyTriggerSpecialFeatureStruct &record = KSaveGamepadData::shared().currentPlinketProConfig.specialFeature;
    const JoyTriggerSpecialFeatureStruct previous = record;
    const JoyTriggerSpecialFeatureStruct written{PlinketProWire::validFlag,
                                                 (previous.feature & ~socdBits) | featureOfRow(r)};
    const int slot = int(GamepadManager::shared().currentSlot);
    const auto packet = featureWrite(slot, written.feature);
    if (!packet) {
        Hud::shared()->showToast(L(PlinketProRgbWriter::badSlotText()), window());
        emit writeEnded(PlinketProRgbWriter::badSlotText());
        return;
    }
    debugLog() << "SOCD mode" << r << "slot" << slot;
    record = written;
    selectRow = r;
    reloadCells();
    QPointer<PlinketProSOCDView> self(this);
    PlinketProConfigManager *manager = &config();
    const QByteArray write = *packet;
    m_writes.run([self, manager, write, previous, written](std::function<void()> finished) {
        manager->commit({write}, std::nullopt,
                        [self, previous, written, finished](const std::expected<void, QString> &result) {
                            if (result) {
                                if (self)
                                    emit self->writeEnded(QString());
                                return finished();
                            }
                            JoyTriggerSpecialFeatureStruct &now =
                                KSaveGamepadData::shared().currentPlinketProConfig.specialFeature;
                            if (now == written)
                                now = previous;
                            if (self) {
                                self->refreshFromModel();
                                Hud::shared()->showToast(L(result.error()), self->window());
                                emit self->writeEnded(result.error());
                            }
                            finished();
                        });
    });
}

void PlinketProSOCDView::resizeEvent(QResizeEvent *event)
{
    FunctionTabPage::resizeEvent(event);
    for (int i = 0; i < cells.size(); ++i)
        cells[i]->setGeometry(0, i * SOCDCell::rowHeight, width(), SOCDCell::rowHeight);
}
