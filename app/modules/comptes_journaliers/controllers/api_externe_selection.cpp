/*
 * Keeps the ticked ids and the default among them consistent: toggle, setDefault and reset each
 * leave a default that is either ticked or absent.
 */
#include "app/modules/comptes_journaliers/controllers/api_externe_selection.h"

namespace app {

void ApiExterneSelection::toggle(qint64 id)
{
    if (m_ticked.removeOne(id)) {
        // With 4, 7 and 9 ticked and 4 the default, unticking 4 makes 7 the default; unticking the
        // last one leaves none.
        if (m_default == id)
            m_default = m_ticked.isEmpty() ? std::nullopt : std::optional<qint64>(m_ticked.first());
        return;
    }
    m_ticked.append(id);
    if (m_ticked.size() == 1)
        m_default = id;
}

void ApiExterneSelection::setDefault(qint64 id)
{
    if (m_ticked.contains(id))
        m_default = id;
}

void ApiExterneSelection::reset(QList<qint64> ticked, std::optional<qint64> defaultId)
{
    m_ticked = std::move(ticked);
    // A default outside the list is dropped, not replaced: reset({4, 7}, 9) keeps both ticks and
    // no default.
    m_default = defaultId && m_ticked.contains(*defaultId) ? defaultId : std::nullopt;
}

} // namespace app
