#pragma once

#include "app/translations/app_locale.h"

#include <QList>
#include <QString>

namespace app {

// The languages the application offers and their names.
class AppLanguages {
public:
    // fr_FR, en_US, nko_GN, in this order: the root's supported locales and
    // the language selector's menu.
    static QList<AppLocale> supportedLocales();

    // True when a supported locale has the same language code (countries
    // are not compared).
    static bool isSupported(const AppLocale &locale);

    // The language's own name: "Français", "English", "ߒߞߏ (N'ko)", else "Unknown".
    static QString getLanguageName(const AppLocale &locale);
    // Its name in French: "Français", "Anglais", "N'ko", else "Inconnu".
    static QString getLanguageNameInFrench(const AppLocale &locale);
};

} // namespace app
