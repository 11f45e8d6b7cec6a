#include "models/tobren2/Tobren2UpdateVC.h"

#include "device/GamepadDevice.h"
#include "device/HIDManager.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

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
    return L(QStringLiteral("当前固件版本")) + QStringLiteral(" ") + parts.join(QStringLiteral(" / "));
}

void Tobren2UpdateVC::queryVersion()
{
    detailLb->clear();
    // The exchange waits for the device's feature answer: it runs after the
    // page has been drawn, never from a layout or paint, once per refresh.
    const quint64 query = ++m_query;
    QPointer<Tobren2UpdateVC> self(this);
    Scheduler::instance()->schedule(0, [self, query] {
        if (!self || query != self->m_query)
            return;
        HIDManager *hub = HIDManager::shared();
        const std::shared_ptr<GamepadDevice> device = hub ? hub->connectedGamepadDevice : nullptr;
        if (!device || device->isRemoved())
            return;
        QString dg, bt;
        device->exchangeFeatureReport(dgVersionRequest(), [&dg](std::optional<QString> text) {
            if (text)
                dg = answerText(*text);
        });
        device->exchangeFeatureReport(btVersionRequest(), [&bt](std::optional<QString> text) {
            if (text)
                bt = answerText(*text);
        });
        if (self)
            self->detailLb->setText(versionLine(dg, bt));
    }, this);
}
