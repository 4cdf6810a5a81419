#pragma once

#include <QString>

namespace shell {

// Where a location code puts a shortcut on this desktop, from the user's folders as the
// freedesktop user-directories file names them: 0 desktop, 3 and 6 the applications menu,
// 4 documents, 5 autostart. Codes without an equivalent here (1 quick launch, 2 send-to,
// 7 favourites, 8 and above) give an empty text.
QString shortcutFolder(quint8 location);

// The program file the desktop shortcut opens: MOTAVEK in the program's folder (".exe" only
// on Windows), whatever name this copy was started under.
QString programFile(const QString& programFolder);

// Writes "<target name>.lnk", a shell link to `target`, into the folder of `location`, replacing
// the one written before. Silent when the code has no folder or the folder does not exist or
// cannot be written: a shortcut is a convenience and must never stop the program.
void Kisayol_Olustur(const QString& target, quint8 location);

} // namespace shell
