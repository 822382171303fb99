#pragma once
// Qt's own words (the file dialogs' buttons, a text field's context menu) in the program's
// language, where Qt ships them: Russian does; for Uzbek there is none, so Qt's English stays.

namespace l10n {

// Installs or removes Qt's translation to follow the language; cheap when nothing changes.
// False when Russian was asked for and the system holds no translation of Qt.
bool useQtTexts(bool russian);

}  // namespace l10n
