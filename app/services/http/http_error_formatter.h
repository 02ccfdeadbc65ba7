#pragma once

#include <QString>

#include <functional>

namespace app {

struct HttpError;

// Looks up a translation key in the current language.
using Translator = std::function<QString(const QString &key)>;

// The message shown to the user for a failed request of the session client.
class HttpErrorFormatter {
public:
    // The French texts of the four keys used here, for when no table is
    // loaded; other keys come back as they are.
    static QString frenchText(const QString &key);

    // `translate` unset: the application's tables in the current language.
    static QString format(const HttpError &error, const QString &baseUrl, const Translator &translate = {});
};

} // namespace app
