#pragma once
// The other business proposed a return in lines of its own documents; here the viewing shop
// says which line of which of its own documents each one is, in which unit it counts the
// quantity, and how much. It only builds the mapping body; the linked return page sends it.
//
//   std::optional<Json> body = co_await showLinkedReturnMappingDialog(page, request);
//   if (body) ... mutateGuarded(u"/linked/" + id + u"/mapping", *body)
#include "features/returns/presentation/return_widgets.h"
#include "shared/models/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppButton;
class QComboBox;
class QLabel;
class QScrollArea;
class TextField;

class LinkedReturnMappingDialog : public DialogContent {
    Q_OBJECT
public:
    explicit LinkedReturnMappingDialog(const Json& request, QWidget* parent = nullptr);
    ~LinkedReturnMappingDialog() override;

    // {"documents": [...]} once confirmed; null before.
    std::shared_ptr<const Json> result() const { return outcome_->body; }
    std::shared_ptr<ReturnDialogOutcome> outcome() const { return outcome_; }

    int lineCount() const { return int(lines_.size()); }
    int optionCount() const { return int(options_.size()); }
    // The option text as listed: "#number · product".
    QString optionText(int option) const;
    QComboBox* sourceBox(int line) const { return lines_.at(line).source; }
    QComboBox* unitBox(int line) const { return lines_.at(line).unit; }
    TextField* quantityField(int line) const { return lines_.at(line).quantity; }
    QLabel* remainingLabel(int line) const { return lines_.at(line).remaining; }
    QString sourceError(int line) const;
    QString quantityError(int line) const;
    // Why the lines could not be grouped into documents (empty: they could, or were not tried).
    QString buildError() const;
    QLabel* emptyLabel() const { return empty_; }
    AppButton* cancelButton() const { return cancel_; }
    AppButton* previewButton() const { return preview_; }

    // Picks an option (by its index in the flattened list) for a line, as the drop-down does.
    void choose(int line, int option);
    // Checks every field; when all pass and the lines group, keeps the body and closes with true.
    void submit();

    QSize sizeHint() const override;

protected:
    void retranslate() override;

private:
    // Both point into request_, which is never changed.
    struct Option {
        const Json* source = nullptr;
        const Json* line = nullptr;
    };
    struct Line {
        const Json* item = nullptr;
        std::optional<int> option;
        bool sourceFailed = false;
        bool quantityFailed = false;
        QLabel* title = nullptr;
        QLabel* sourceLabel = nullptr;
        QComboBox* source = nullptr;
        QLabel* sourceError = nullptr;
        QLabel* remaining = nullptr;
        QComboBox* unit = nullptr;
        TextField* quantity = nullptr;
        QLabel* quantityError = nullptr;  // under the row: the field is too narrow for the text
    };
    void refreshLine(int index);
    bool validate();

    std::shared_ptr<const Json> request_;
    const Json* snapshot_ = nullptr;
    QList<Option> options_;
    QList<Line> lines_;
    std::shared_ptr<ReturnDialogOutcome> outcome_ = std::make_shared<ReturnDialogOutcome>();

    QLabel* title_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* buildError_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* preview_ = nullptr;
};

// Opens the dialog in the window's layer; none when closed without a result (or no layer).
QCoro::Task<std::optional<Json>> showLinkedReturnMappingDialog(QWidget* context, Json request);
