// Qt's own words in the game's language: the buttons of message boxes ("OK", "Cancel"),
// the context menu of text boxes, the standard dialogs. The game's texts are Japanese
// whatever the desktop's locale, and English buttons under a Japanese question read as a
// half-translated game.
#pragma once

class QCoreApplication;
class QTranslator;

namespace torvan {

// Loads Qt's Japanese catalogue from Qt's translations folder and installs it in the
// application, which owns it. Returns it, or nullptr after one warning when the catalogue
// is not installed: Qt's words then stay English.
QTranslator* installQtTranslations(QCoreApplication& app);

}  // namespace torvan
