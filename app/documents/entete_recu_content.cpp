/*
 * Builds the header content from the settings record: the texts are copied as they are, and the
 * images stay null for the caller to load.
 */
#include "app/documents/entete_recu_content.h"

#include "app/data/models/parametre_app.h"

namespace app {

EnteteRecuContent EnteteRecuContent::fromParametre(const ParametreApp &parametre)
{
    EnteteRecuContent content;
    if (parametre.enteteRecuStyle) {
        const EnteteRecuStyle stored = EnteteRecuStyle::fromVariant(QVariant(*parametre.enteteRecuStyle));
        // A stored style that does not apply leaves the default-constructed one in place.
        if (stored.appliesToDocument())
            content.style = stored;
    }
    content.titre = parametre.enteteRecuTitre;
    content.sousTitre = parametre.enteteRecuSousTitre;
    content.ligne3 = parametre.enteteRecuLigne3;
    content.ecole = parametre.nom;
    content.devise = parametre.devise;
    return content;
}

} // namespace app
