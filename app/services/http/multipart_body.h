#pragma once

#include "app/services/http/http_request.h"

#include <QByteArray>

namespace app {

// The one builder of multipart/form-data bodies: Qt's own boundary, header
// values that cannot end early, file names reduced to their base name so
// that no folder of this machine is sent.
class MultipartBody {
public:
    struct Encoded {
        QByteArray contentType; // "multipart/form-data; boundary=..."
        QByteArray bytes;
    };
    // The whole body in memory, so that it can be sent as a write that the
    // transport cannot replay (see HttpClient).
    static Encoded encode(const QList<MultipartPart> &parts);
    // "C:\\Users\\a\\reçu.pdf" and "/home/a/reçu.pdf" both give "reçu.pdf".
    static QString baseFileName(const QString &fileName);
};

} // namespace app
