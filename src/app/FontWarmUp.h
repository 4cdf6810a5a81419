#pragma once

namespace app {

// Reads the system's font configuration on a second thread while the database opens. That
// reading (fontconfig's FcInit: parsing /etc/fonts and the font caches) is the largest single
// cost before the first window shows, and the first text drawn waits for it.
// Start it before QApplication; `waitForFonts()` before the first widget is made. Without a
// start, waiting does nothing.
void startFontWarmUp();
void waitForFonts();

} // namespace app
