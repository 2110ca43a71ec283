#pragma once

#include <QIcon>
#include <QString>

#include <optional>

namespace kelo {

// The named status images menus may show ("NSImageNameStatusNone", ...) as small dots.
std::optional<QIcon> statusImage(const QString& name);

} // namespace kelo
