#pragma once
// The system's file dialogs for choosing what to upload, modal to the window of parent and
// awaited without a nested event loop.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace uploads {

inline const QStringList audioExtensions{u"m4a"_qs, u"mp3"_qs, u"wav"_qs, u"ogg"_qs, u"aac"_qs, u"opus"_qs, u"webm"_qs};

// The chosen images' local paths in the dialog's order; empty when cancelled.
QCoro::Task<QStringList> pickImages(QWidget* parent, bool multiple = false);
// The first chosen file, or nothing when cancelled.
QCoro::Task<std::optional<QString>> pickAudio(QWidget* parent);
QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, QStringList extensions);
// Where to save a new file: the dialog starts on suggestedName and offers only extension; it gives
// a name without ".extension" that ending itself and asks before replacing a file of the final
// name. The chosen path, or nothing when cancelled.
QCoro::Task<std::optional<QString>> pickSavePath(QWidget* parent, QString suggestedName, QString extension);
// The same under a title of its own (the system's default title otherwise).
QCoro::Task<std::optional<QString>> pickSavePath(QWidget* parent, QString title, QString suggestedName,
                                                 QString extension);

}  // namespace uploads
