// A device family as a new model adds it, in one folder and nothing else:
// its descriptor and its pages. It stands in for the program's Sowden
// family (whose descriptor has pages and rules of no interest here): it
// registers under that family's name, which replaces the family's
// descriptor, once the tests that use it install it.

#include "SampleModel.h"

#include "kit/BaseVC.h"
#include "device/DeviceHub.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"

QList<QByteArray> &sampleReports()
{
    static QList<QByteArray> r;
    return r;
}

namespace {

class SampleConfigPage : public BaseVC
{
public:
    SampleConfigPage() { setObjectName(QStringLiteral("SampleConfigPage")); }
};

using Page = ModelDescriptor::Page;

ModelDescriptor sampleDescriptor()
{
    return {
        .name = QStringLiteral("sowden"),
        .kinds = {DeviceType::S_Sowden},
        .configPage = ModelRegistry::always(Page{QStringLiteral("SampleConfigPage"), false, false, true}),
        .secondConfigPage = {},
        // The settings page asks the device first and stays closed when it
        // is silent.
        .settingPage = ModelRegistry::always(Page{.pageClass = QStringLiteral("SampleSettingPage"),
                                                  .open = [](const std::shared_ptr<PageOpening> &opening) {
                                                      opening->stay(QStringLiteral("设备没有响应，请重新连接后再试"));
                                                  }}),
        .updatePage = ModelRegistry::always(Page{QStringLiteral("SampleUpdatePage"), true, true, false}),
        .cardButtons =
            [](DeviceType, const HomeEntry &) {
                return QList<ModelDescriptor::CardButton>{
                    ModelRegistry::configButton(), ModelRegistry::firmwareButton(),
                    {ModelDescriptor::Button::Setting, QStringLiteral("Sample settings"), QStringLiteral("set_home")}};
            },
        .query =
            [](const std::shared_ptr<HomeQuery> &q) {
                q->showBatteryLevel(42, q->entry().isUSB());
                q->checkFirmwareUpdate(QStringLiteral("1.07"));
            },
        .titleStep = true,
        .registerPages =
            [] {
                PageFactory::registerPage(QStringLiteral("SampleConfigPage"), [] { return new SampleConfigPage; });
            },
        .attachToHub =
            [](DeviceHub &hub) {
                hub.registerDataManager(DataManagerFamily::Sowden,
                                        [](const QByteArray &report) { sampleReports().append(report); });
            },
        // A device in its bootloader naming product id 0x30F1 is the sample's.
        .bootAnswer = ModelDescriptor::BootAnswer{0x30F1, DeviceType::S_Sowden, QStringLiteral("Sample bootloader"),
                                                  QStringLiteral("firmware_home")},
    };
}

} // namespace

void installSampleModel()
{
    ModelRegistry::add(sampleDescriptor());
    PageFactory::registerPage(QStringLiteral("SampleConfigPage"), [] { return new SampleConfigPage; });
}
