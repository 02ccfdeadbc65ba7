#pragma once

#include "app/services/config_app/picked_file.h"

#include <QByteArray>
#include <QString>

namespace app {

// Writes processed PNG bytes whole under `fileName` in the temporary folder
// and returns that file as picked (type image/png); throws when it cannot.
PickedFile persistProcessedPng(const QByteArray &bytes, const QString &fileName);

} // namespace app
