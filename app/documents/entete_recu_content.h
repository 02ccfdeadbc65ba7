#pragma once

#include "app/data/models/entete_recu_style.h"

#include <QImage>
#include <QString>

#include <optional>

namespace app {

struct ParametreApp;

// What the establishment header of a document is drawn from: the header
// style records, the images (loaded by the caller) and the texts of the
// older five-line form.
struct EnteteRecuContent {
    EnteteRecuStyle style;
    QImage logo; // the image slots whose source is "logo"
    QImage leftImage; // the left slot when its source is "custom"
    QImage rightImage; // the right slot when its source is "custom"
    QImage banner; // mode "image"
    std::optional<QString> titre;
    std::optional<QString> sousTitre;
    std::optional<QString> ligne3;
    std::optional<QString> ecole;
    std::optional<QString> devise;

    // The establishment's stored style when it is in use for receipts,
    // else the default one (logo on the left, the five lines centred); the
    // texts from its settings (title, subtitle, third line, name, motto).
    static EnteteRecuContent fromParametre(const ParametreApp &parametre);
};

} // namespace app
