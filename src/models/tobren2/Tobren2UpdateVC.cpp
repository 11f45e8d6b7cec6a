#include "models/tobren2/Tobren2UpdateVC.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"

#include <QPointer>

Tobren2UpdateVC::Tobren2UpdateVC(QWidget *parent)
    : UnavailableUpdatePage({DeviceType::S_Tobren2, DeviceType::S_Tobren2Receiver}, parent)
{
    // The receiver's English name is long: a smaller title keeps it whole.
    QFont f = titleLb->font();
    f.setPixelSize(20);
    titleLb->setFont(f);
}

void Tobren2UpdateVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("Tobren2UpdateVC"), [] { return new Tobren2UpdateVC; });
}

QByteArray Tobren2UpdateVC::dgVersionRequest() { return QByteArray::fromHex("0708") + QByteArray("AT+DGVER"); }
QByteArray Tobren2UpdateVC::btVersionRequest() { return QByteArray::fromHex("0708") + QByteArray("AT+BTVER"); }

QString Tobren2UpdateVC::answerText(const QString &answer)
{
    QString text;
    for (qsizetype i = 1; i < answer.size() && text.size() < maxTextLength; ++i) {
        const QChar c = answer.at(i);
        if (c.isNull())
            break;
        if (c.isPrint())
            text.append(c);
    }
    return text;
}

QString Tobren2UpdateVC::versionLine(const QString &dg, const QString &bt)
{
    QStringList parts;
    if (!dg.isEmpty())
        parts << dg;
    if (!bt.isEmpty())
        parts << bt;
    if (parts.isEmpty())
        return {};
    return L(QStringLiteral("当前固件版本")) + parts.join(QStringLiteral(" / "));
}

void Tobren2UpdateVC::queryVersion()
{
    detailLb->clear();
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> device = hub ? hub->connectedGamepadDevice : nullptr;
    if (!device || device->isRemoved())
        return;
    // The two exchanges run one after the other on the backend's device
    // thread; each answer (or its failure or time-out) comes back here.
    // A refresh meanwhile makes the answers of the earlier one stale.
    const quint64 query = ++m_query;
    QPointer<Tobren2UpdateVC> self(this);
    std::weak_ptr<GamepadDevice> weak = device;
    device->exchangeFeatureReport(dgVersionRequest(), [self, query, weak](std::optional<QString> dg) {
        if (!self || query != self->m_query)
            return;
        const QString dgText = dg ? answerText(*dg) : QString();
        const auto device = weak.lock();
        if (!device) {
            self->versionsAnswered(dgText, {});
            return;
        }
        device->exchangeFeatureReport(btVersionRequest(), [self, query, dgText](std::optional<QString> bt) {
            if (self && query == self->m_query)
                self->versionsAnswered(dgText, bt ? answerText(*bt) : QString());
        });
    });
}

void Tobren2UpdateVC::versionsAnswered(const QString &dg, const QString &bt)
{
    const QString line = versionLine(dg, bt);
    // Neither version: the device did not answer (or not readably).
    detailLb->setText(line.isEmpty() ? L(noAnswerKey()) : line);
    emit versionsRead(!line.isEmpty());
}
