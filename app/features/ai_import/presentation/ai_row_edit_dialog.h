#pragma once
// The editor of one proposed row: a field per column filled with the row's values, the skip
// switch, and a save that hands on only what changed ("1 500,5" under a price is 1500.5,
// letters stay text, an emptied field is cleared).
#include "features/ai_import/data/ai_import_models.h"
#include "shared/widgets/dialog_plumbing.h"

#include <functional>
#include <memory>

class AppButton;
class OverlayDialog;
class QLabel;
class SwitchRow;
class TextField;

namespace ai_import {

class AiRowEditDialog : public DialogContent {
    Q_OBJECT
public:
    static constexpr int contentWidth = 480;
    // fields: an object of the changed values, or none; skip: the new skip, or none.
    using SaveFn = std::function<void(std::shared_ptr<const Json> fields, std::optional<bool> skip)>;

    AiRowEditDialog(AiImportRow row, QList<AiImportColumn> columns, SaveFn save, QWidget* parent = nullptr);

    TextField* field(const QString& key) const;
    QLabel* uncertainHint(const QString& key) const;
    SwitchRow* skipSwitch() const { return skip_; }
    AppButton* saveButton() const { return save_; }
    AppButton* cancelButton() const { return cancel_; }
    QString title() const;

    void save();

protected:
    void retranslate() override;

private:
    void refresh();

    AiImportRow row_;
    QList<AiImportColumn> columns_;
    SaveFn saveFn_;
    bool skipOn_ = false;
    bool saved_ = false;
    QLabel* title_ = nullptr;
    QList<TextField*> fields_;
    QList<QLabel*> hints_;
    SwitchRow* skip_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// Opens the editor over context; null without an in-window layer.
OverlayDialog* openAiRowEditDialog(QWidget* context, AiImportRow row, QList<AiImportColumn> columns,
                                   AiRowEditDialog::SaveFn save);

}  // namespace ai_import
