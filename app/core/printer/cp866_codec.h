#pragma once
// Text to the bytes of the receipt printers' code page 866. Uzbek Cyrillic letters the page
// lacks are written with Latin ones (Ғ as G'); anything else beyond the page becomes "?".
#include <QtCore/QByteArray>
#include <QtCore/QStringView>

namespace Cp866Codec {

QByteArray encode(QStringView text);

}  // namespace Cp866Codec

namespace printtext {

// What text from outside may still hold once it is printed: every C0 control character and DEL
// is dropped, except LF, and TAB becomes a space, so a name can never reach the printer as a
// command (ESC p opens the drawer, GS V cuts).
QString stripControls(QStringView text);

}  // namespace printtext
