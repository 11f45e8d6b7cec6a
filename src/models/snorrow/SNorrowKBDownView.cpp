/*
 * Builds the keyboard picture and supplies its data through the reply hub. Each request passes
 * through onKeyboard, which sends it to the pages' keyboard when pages were given. The hub is held
 * weakly, so methods that use it check it first and fall back to an empty result, an error or a
 * default.
 */
#include "SNorrowKBDownView.h"

#include "device/DeviceHub.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "platform/Scheduler.h"

namespace {

// The constant exists so that its initializer registers the maker during static initialization.
const bool registeredSNorrowKBDownView = [] {
    KeyPictureData::registerMaker([](DeviceHub *hub) -> std::unique_ptr<KeyPictureData> {
        return std::make_unique<SNorrowKeyPictureData>(SNorrowKBDataManager::of(hub));
    });
    return true;
}();

} // namespace

SNorrowKBDownView::SNorrowKBDownView(DeviceHub *hub, QWidget *parent)
    : KeyboardKeyPicture(hub, parent)
{
    setObjectName(QStringLiteral("SNorrowKBDownView"));
    // Called from this body, not the base constructor, so virtual calls reach this class's
    // overrides.
    build();
}

SNorrowKBDownView::SNorrowKBDownView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &pages)
    : KeyboardKeyPicture(std::make_unique<SNorrowKeyPictureData>(pages.dataOf(hub), pages.openedOn(hub)), pages.layout,
                         parent)
{
    setObjectName(pages.name + QStringLiteral("DownView"));
    build();
}

SNorrowKBDownView::~SNorrowKBDownView() = default;

SNorrowKeyPictureData::SNorrowKeyPictureData(SNorrowKBDataManager *data)
    : m_data(data)
{
}

SNorrowKeyPictureData::SNorrowKeyPictureData(SNorrowKBDataManager *data, const SNorrowKBPages &pages)
    : m_data(data), m_pages(pages)
{
}

void SNorrowKeyPictureData::onKeyboard(const std::function<void()> &work) const
{
    if (m_pages)
        m_pages->onKeyboard(m_data, work);
    else
        work();
}

QList<MacroDataModel> SNorrowKeyPictureData::macros() const
{
    QList<MacroDataModel> out;
    // The work fills a local by reference, so it must run before onKeyboard returns.
    onKeyboard([&] {
        if (m_data)
            out = SNorrowKBMacroManager::of(m_data)->macroArrs;
    });
    return out;
}

KeyPictureData::Records &SNorrowKeyPictureData::accessoryRecords() { return SNorrowKBManager::shared().quorlkeyData; }

std::function<void()> &SNorrowKeyPictureData::macroCompleteSlot()
{
    // The caller gets a reference, so the fallback is a member that outlives the call.
    std::function<void()> *slot = &m_noMacros;
    onKeyboard([&] {
        if (m_data)
            slot = &SNorrowKBMacroManager::of(m_data)->handleMacroComplete;
    });
    return *slot;
}

void SNorrowKeyPictureData::requestIndexes(const QList<quint32> &uuids,
                                           std::function<void(std::optional<QByteArray>)> done)
{
    if (!m_data)
        return done(std::nullopt);
    // The work moves done away, so it may run only once.
    onKeyboard([&] { m_data->requestQuorlConfigIndex(uuids, std::move(done)); });
}

void SNorrowKeyPictureData::readAccessoryBlock(std::function<void(std::optional<Records>, const QString &)> done)
{
    if (!m_data)
        return done(std::nullopt, SNorrowKBError::deviceNotConnected().domain);
    onKeyboard([&] {
        // Captures done by copy, so it stays valid after this method returns. An error with domain
        // ReadFailed and detail timeout is reported as "ReadFailed timeout".
        SNorrowQuorlKeyDataManager::of(m_data)->readAll([done](const SNorrowQuorlKeyDataManager::Result &result) {
            if (result)
                done(*result, QString());
            else
                done(std::nullopt, result.error().domain + u' ' + result.error().detail);
        });
    });
}

void SNorrowKeyPictureData::onAccessoryNotice(QObject *context, std::function<void(const QByteArray &)> fn)
{
    // Qt drops the connection when either the hub or context is destroyed.
    if (m_data)
        QObject::connect(m_data, &SNorrowKBDataManager::quorlInfoReported, context, std::move(fn));
}

Scheduler *SNorrowKeyPictureData::scheduler() const
{
    return m_data && m_data->hub() ? m_data->hub()->scheduler() : Scheduler::instance();
}
