// The category dialog: a new category of incomes or expenses, or a new name and colour.
#include "core/network/api_result.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/cash_register/cash_register_controller.h"
#include "features/cash_register/cash_register_texts.h"
#include "features/cash_register/presentation/kassa_dialogs.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kassaCategoryDialogWidth = 400;
// Also the first entry of the palette, so the dialog for a new category opens with a circle
// checked. A value outside the palette would leave them all unchecked.
constexpr QRgb kassaNewCategoryColor = 0xFFFF5722;
// The order here is the order of the circles on screen. Entries need the full alpha byte, because
// showColor() compares whole QRgb values, alpha included.
constexpr QRgb kassaCategoryPalette[] = {0xFFFF5722, 0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF673AB7, 0xFF3F51B5,
                                         0xFF2196F3, 0xFF03A9F4, 0xFF00BCD4, 0xFF009688, 0xFF4CAF50, 0xFF8BC34A,
                                         0xFFCDDC39, 0xFFFFC107, 0xFFFF9800, 0xFF795548, 0xFF607D8B, 0xFF9E9E9E};

// One colour of the palette: a filled circle, with a white check while it is the chosen one.
class KassaColorCircle final : public QAbstractButton {
public:
    KassaColorCircle(QRgb color, QWidget* parent) : QAbstractButton(parent), color_(color) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
    }
    QRgb color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(color_));
        // The fill is inset by 2 pixels, 28 of the 32 across, which leaves the rim free for the
        // focus ring: a 2 pixel pen centred 1 pixel in covers just that rim.
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(rect().adjusted(1, 1, -1, -1));
        }
        if (!isChecked()) return;
        QFont font = theme::iconFont(18);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::check)));
    }

private:
    QRgb color_;
};

// Previews the chosen colour beside its hex text. It has no colour of its own until showColor()
// sets one at the end of the dialog's constructor, before the first paint.
class KassaSwatch final : public QWidget {
public:
    explicit KassaSwatch(QWidget* parent) : QWidget(parent) { setFixedSize(28, 20); }
    void setColor(QColor c) {
        color_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawRoundedRect(rect(), 6, 6);
    }

private:
    QColor color_;
};

// Holds the form and sends it. A successful save is written to saved_, which
// showKassaCategoryDialog() shares and reads after the dialog has finished, so the value does not
// depend on this widget still existing. A failed save leaves the dialog open with the input
// intact.
class KassaCategoryContent final : public DialogContent {
public:
    KassaCategoryContent(ProviderContainer& container, bool income, std::optional<KassaCategory> editing,
                         std::shared_ptr<std::optional<KassaCategory>> saved)
        : container_(container), income_(income), editing_(std::move(editing)), saved_(std::move(saved)) {
        setObjectName(u"kassaCategoryDialog"_s);
        setFixedWidth(kassaCategoryDialogWidth);
        // The stored colour is kept even when the palette lacks it, so changing only the name does
        // not change the colour.
        chosen_ = editing_ ? parseHexColor(editing_->color).rgba() : kassaNewCategoryColor;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        title_ = wrappedTextLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"kassaCategoryTitle"_s);
        column->addWidget(title_);

        name_ = new TextField(this);
        name_->edit()->setObjectName(u"kassaCategoryName"_s);
        if (editing_) name_->edit()->setText(editing_->name);
        // Return reaches save() without passing through the button, so disabling the button would
        // not be enough to stop a second save; busy_ is what does.
        connect(name_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });
        column->addWidget(name_);

        auto* colorRow = new QHBoxLayout;
        colorRow->setSpacing(8);
        colorLabel_ = plainLabel(u"inputLabel"_s, this);
        colorRow->addWidget(colorLabel_);
        swatch_ = new KassaSwatch(this);
        colorRow->addWidget(swatch_);
        hex_ = plainLabel(u"hint"_s, this);
        hex_->setObjectName(u"kassaCategoryHex"_s);
        colorRow->addWidget(hex_);
        colorRow->addStretch(1);
        column->addLayout(colorRow);

        auto* palette = new QWidget(this);
        auto* flow = new FlowLayout(palette, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QRgb c : kassaCategoryPalette) {
            auto* circle = new KassaColorCircle(c, palette);
            circle->setObjectName(u"kassaColor_"_s + colorToHex(QColor::fromRgba(c)).mid(1));
            connect(circle, &QAbstractButton::clicked, this, [this, c] {
                chosen_ = c;
                // A click on the circle already chosen has just unchecked it, since checkable
                // buttons toggle. Setting every circle again from chosen_ checks it once more.
                showColor();
            });
            flow->addWidget(circle);
            circles_.push_back(circle);
        }
        column->addWidget(palette);

        const DialogActionRow actions = dialogActionRow(this, u"kassaCategorySave"_s);
        cancel_ = actions.cancel;
        submit_ = actions.primary;
        submit_->setBusyMark(buttonSpinner());
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
        connect(submit_, &QPushButton::clicked, this, [this] { save(); });
        column->addLayout(actions.row);

        // Has to follow the loop above, because it checks the circles collected there. The labels
        // and buttons get their texts only in retranslate(), which therefore needs all of them
        // built.
        showColor();
        retranslate();
    }

    QWidget* firstField() const { return name_->edit(); }

private:
    void retranslate() override {
        title_->setText(editing_ ? cash_register_texts::editCategory() : cash_register_texts::newCategory());
        name_->setLabel(cash_register_texts::categoryName());
        colorLabel_->setText(cash_register_texts::color());
        cancel_->setText(cash_register_texts::cancelAction());
        submit_->setText(editing_ ? cash_register_texts::saveAction() : cash_register_texts::createAction());
    }

    // False also while the content still exists but its dialog has already finished, which a null
    // check on the content alone would miss.
    bool isOpen() const { return dialog() && !dialog()->isFinished(); }

    // The swatch, the hex text and the checks are all derived from chosen_, so code that changes
    // it must call this. A colour outside the palette matches no circle and leaves them all
    // unchecked.
    void showColor() {
        const QColor c = QColor::fromRgba(chosen_);
        swatch_->setColor(c);
        hex_->setText(colorToHex(c));
        for (KassaColorCircle* circle : circles_) circle->setChecked(circle->color() == chosen_);
    }

    // An empty or blank name, or a shop id of 0, ends here without a message and with the dialog
    // still open. An edit that changes nothing closes the dialog without a request, which the
    // caller sees as a cancel.
    void save() {
        if (busy_) return;
        const QString name = name_->text().trimmed();
        if (name.isEmpty() || container_.read(kassaShopIdProvider) == 0) return;
        const QString color = colorToHex(QColor::fromRgba(chosen_));
        if (editing_) {
            // The stored colour may come with or without '#' and in either case: "ff5722" and
            // "#FF5722" both compare as "#FF5722". A missing colour becomes a bare "#", which
            // matches nothing, so the save goes out even if the name is the same.
            QString stored = editing_->color.value_or(QString());
            if (stored.startsWith(u'#')) stored.remove(0, 1);
            if (name == editing_->name && color == u'#' + stored.toUpper()) {
                closeDialog(false);
                return;
            }
        }
        // Set before the task starts, so another Return cannot send the category twice. runSave()
        // lifts it together with the two button states.
        busy_ = true;
        cancel_->setEnabled(false);
        submit_->setBusy(true);
        spawn(runSave(name, color), this);
    }

    // Everything needed after the wait is copied into locals first, because the dialog can be
    // destroyed while the request runs. From then on members are reached only through self, once
    // it has been checked.
    QCoro::Task<void> runSave(QString name, QString color) {
        QPointer<KassaCategoryContent> self(this);
        ProviderContainer& container = container_;
        const bool income = income_;
        const std::optional<KassaCategory> editing = editing_;
        ApiResult<std::optional<KassaCategory>> result{std::optional<KassaCategory>()};
        if (editing) {
            auto updating = updateKassaCategory(container, editing->id, name, color, income);
            result = co_await std::move(updating);
        } else {
            auto creating = createKassaCategory(container, name, color, income);
            result = co_await std::move(creating);
        }
        // If the dialog went away during the request, the answer is dropped: saved_ stays empty
        // and no message is shown.
        if (!self || !self->isOpen()) co_return;
        self->busy_ = false;
        self->cancel_->setEnabled(true);
        self->submit_->setBusy(false);
        if (result.isFailure()) {
            showError(self, localizedMessage(result.failure()));
            co_return;
        }
        // A success may come without a category. The value is then built from what was sent, with
        // the old id for an edit and 0 for a new one, so the caller still learns of the save but
        // must not rely on the id being set.
        const std::optional<KassaCategory> answered = result.takeData();
        *self->saved_ = answered ? *answered : KassaCategory{editing ? editing->id : 0, name, color};
        // Fetched before closing, because the message has to hang on a widget other than the
        // closing content. After closeDialog() only locals are used, as self may no longer be
        // valid.
        QPointer<QWidget> anchor = self->anchor();
        self->closeDialog(true);
        if (editing) showSuccess(anchor, cash_register_texts::categoryUpdated());
    }

    ProviderContainer& container_;
    const bool income_;
    const std::optional<KassaCategory> editing_;
    std::shared_ptr<std::optional<KassaCategory>> saved_;
    QRgb chosen_ = kassaNewCategoryColor;
    bool busy_ = false;

    QLabel* title_ = nullptr;
    TextField* name_ = nullptr;
    QLabel* colorLabel_ = nullptr;
    KassaSwatch* swatch_ = nullptr;
    QLabel* hex_ = nullptr;
    std::vector<KassaColorCircle*> circles_;
    AppButton* cancel_ = nullptr;
    AppButton* submit_ = nullptr;
};

}  // namespace

// Completes with the saved category, or with nothing when there is no overlay host, the user
// cancels, or an edit changed nothing. The dialog's own result is ignored; only the shared slot
// decides.
QCoro::Task<std::optional<KassaCategory>> showKassaCategoryDialog(QWidget* context, ProviderContainer& container,
                                                                  bool isIncome, std::optional<KassaCategory> editing) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto saved = std::make_shared<std::optional<KassaCategory>>();
    auto* content = new KassaCategoryContent(container, isIncome, std::move(editing), saved);
    DialogOptions options;
    // The content has a fixed width, so the padding is added on both sides: a padding of 20 would
    // make the dialog 440 wide. The same maximum keeps it from growing.
    options.width = kassaCategoryDialogWidth + 2 * options.padding;
    options.maxWidth = options.width;
    options.initialFocus = content->firstField();
    OverlayDialog* dialog = host->open(content, options);
    (void)co_await dialog->result();
    co_return std::optional<KassaCategory>(*saved);
}
