#pragma once

namespace app {

// The two legal documents the settings page can show in place of its cards.
enum class LegalDocumentType { Privacy, Terms };

} // namespace app
