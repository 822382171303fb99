#include "features/todo/presentation/todo_edit_dialog.h"

#include "features/todo/todo_texts.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace todo {
namespace {

class TodoEditContent : public DialogContent {
public:
    explicit TodoEditContent(const QString& title, QWidget* parent = nullptr) : DialogContent(parent) {
        setObjectName(u"todoEditDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        heading_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(heading_);
        edit_ = new QLineEdit(this);
        edit_->setObjectName(u"todoEditField"_s);
        edit_->setFixedWidth(todoEditFieldWidth);
        edit_->setText(title);
        column->addWidget(edit_);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        cancel_->setObjectName(u"todoEditCancel"_s);
        save_ = new AppButton(AppButton::Variant::Filled, this);
        save_->setObjectName(u"todoEditSave"_s);
        buttons->addWidget(cancel_);
        buttons->addWidget(save_);
        column->addLayout(buttons);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        // The text goes out as typed, neither trimmed nor checked, so that is left to the caller.
        connect(save_, &QPushButton::clicked, this, [this] { closeDialog(edit_->text()); });
        connect(edit_, &QLineEdit::returnPressed, this, [this] { closeDialog(edit_->text()); });
        // Sets the texts the constructor has left out. It comes last because it touches the
        // heading, the field and both buttons, which must exist by then.
        retranslate();
    }
    QLineEdit* edit() const { return edit_; }

protected:
    void retranslate() override {
        heading_->setText(todo_texts::edit());
        edit_->setPlaceholderText(todo_texts::titleHint());
        cancel_->setText(todo_texts::cancel());
        save_->setText(todo_texts::save());
    }

private:
    QLabel* heading_;
    QLineEdit* edit_;
    AppButton* cancel_;
    AppButton* save_;
};

}  // namespace

QCoro::Task<std::optional<QString>> showTodoEditDialog(QWidget* context, QString title) {
    OverlayHost* host = OverlayHost::of(context);
    // With no host to show it in, the answer is the same as for a cancelled dialog.
    if (!host) co_return std::nullopt;
    auto* content = new TodoEditContent(title);
    OverlayDialog* dialog = host->open(content, {.initialFocus = content->edit()});
    const QVariant result = co_await dialog->result();
    // An invalid QVariant means closed without a value. An emptied field still answers an empty
    // text, which is not a cancel.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toString();
}

}  // namespace todo
