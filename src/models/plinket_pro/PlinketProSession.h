#pragma once

#include "models/plinket_pro/PlinketProModel.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

class PlinketProConfigManager;
class PlinketProDataManager;

// Opening and closing the PlinketPro's configuration from the home page.
namespace PlinketProSession {

// Reads the block; when it parses: the app's platform from its mode word
// (100: none, an unknown word: X-input), the model becomes the app's
// PlinketPro configuration, slot 0 the edited slot, the controller is
// switched into its advanced configuration (sent, not awaited) and `done`
// hears success. A failed read or a block that does not parse changes
// nothing and `done` hears why.
void open(std::function<void(const std::expected<void, QString> &)> done,
          PlinketProConfigManager *config = nullptr);
// Switches the advanced configuration off again (the function page closed),
// in the configuration manager's write line (`config` nullptr: the shared
// one): after the writes out, before those asked later.
void close(PlinketProDataManager *transport = nullptr, PlinketProConfigManager *config = nullptr);
// Takes a parsed model into the app (the part of open() after the read):
// the edited slot record is now `device`'s (none: no stick's).
void apply(const PlinketProModel &model, const std::shared_ptr<GamepadDevice> &device = nullptr);
// The platform a mode word stands for.
GamepadMode platformOf(quint16 modeWord);
// The controller's edition from its 26-byte version record.
std::optional<quint32> editionFromInfo(const QByteArray &info);

QByteArray advancedConfigPacket(bool on);
QString unreadableText();

} // namespace PlinketProSession
