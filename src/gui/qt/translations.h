#pragma once
// Qt's own texts (the standard buttons of message boxes, the file dialog,
// the edit boxes' context menus) in Chinese, as the users' Windows shows them.

namespace vestrant::qt {

// Installs Qt's Simplified Chinese translations on the running application.
// False when they are not installed (Debian: qt6-translations-l10n).
bool InstallChineseTranslations();

}  // namespace vestrant::qt
