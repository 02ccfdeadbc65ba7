#pragma once

#include "app/services/http/http_request.h"

class QHttpMultiPart;

namespace app {

// The one builder of multipart/form-data bodies: Qt's own boundary, header
// values that cannot end early, file names reduced to their base name so
// that no folder of this machine is sent.
class MultipartBody {
public:
    // The caller owns the body (parent it to the reply that sends it).
    static QHttpMultiPart *build(const QList<MultipartPart> &parts);
    // "C:\\Users\\a\\reçu.pdf" and "/home/a/reçu.pdf" both give "reçu.pdf".
    static QString baseFileName(const QString &fileName);
};

} // namespace app
