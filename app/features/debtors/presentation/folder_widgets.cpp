/*
 * Builds the client folder interface: a bar of chips that filters by folder, dialogs that edit,
 * reorder and fill folders, and a bar for the selected clients. State lives in the provider
 * container; widgets subscribe to it and redraw from it instead of passing changes to one another.
 * Writes are coroutines given to spawn, and a dialog locks its controls while one runs. The
 * callbacks hold a QPointer and do nothing once the dialog is finished or gone. Each show function
 * puts its content into an overlay host and waits until the dialog has a result.
 */
#include "features/debtors/presentation/folder_widgets.h"
#include "features/debtors/debtors_texts.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/debtors/debtors_controller.h"
#include "features/debtors/presentation/folder_order_list_model.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/icon_widget.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr char16_t folderLabelGlyph = 0xe892;

// The same sign opens folderIconPalette, so a folder without an icon looks like one that chose the
// first entry.
const QString& fallbackFolderIcon() {
    static const QString icon = u"📁"_s;
    return icon;
}

// A missing count gives no line at all, while a count of 0 is still written out.
std::optional<QString> clientsCountLine(const ClientFolder& f) {
    if (!f.clientsCount) return std::nullopt;
    return QString::number(*f.clientsCount) + u' ' + l10n::tr(u"клиентов", u"ta mijoz");
}

// The shop is read when a request is built, not when the dialog opens. With no shop selected the
// id is 0.
qint64 folderShopId(ProviderContainer& container) {
    return selectedShopId(container.read(selectedShopProvider)).value_or(0);
}

// Without a value this gives an empty list, so a caller cannot tell a list still loading from one
// with no folders. AssignContent reads the provider itself to make that difference.
QList<ClientFolder> loadedFolders(ProviderContainer& container) {
    const AsyncValue<QList<ClientFolder>> folders = container.read(clientFoldersProvider);
    return folders.valueOr({});
}

QString createFolderText() { return l10n::tr(u"Создать папку", u"Papka yaratish"); }
QString editFolderText() { return l10n::tr(u"Редактировать папку", u"Papkani tahrirlash"); }
QString deleteFolderText() { return l10n::tr(u"Удалить", u"O'chirish"); }
QString reorderFoldersText() { return l10n::tr(u"Порядок папок", u"Papkalar tartibi"); }
QString closeFolderDialogText() { return l10n::tr(u"Закрыть", u"Yopish"); }
QString noFoldersText() { return l10n::tr(u"Папки не найдены", u"Papkalar topilmadi"); }

// Like clearLayout, but what goes is hidden at once, so no stale row is seen or clicked before
// it is deleted.
void clearFolderRows(QLayout* layout) {
    // takeAt hands the item over, so it is deleted here. The widget has to wait for deleteLater,
    // because a rebuild can run inside the clicked signal of one of these very widgets. Only
    // direct widgets are reached, so a row must be a single widget and not a nested layout.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// A QPointer to destroyed content arrives here as null. The isFinished test covers the time in
// which the dialog has closed but its content still exists.
bool folderDialogOpen(const DialogContent* content) {
    return content && content->dialog() && !content->dialog()->isFinished();
}

// ---- the chips of the tab bar ----

// A rounded chip painted in the folder's own colour: filled faintly and outlined in it when
// selected, outlined in the divider colour otherwise.
class FolderChip final : public QAbstractButton {
public:
    // A chip does not change its own selection. A click sets the filter in the provider, and the
    // rebuild that follows makes new chips with the new value of selected.
    FolderChip(QString text, std::optional<QColor> color, bool selected, QWidget* parent)
        : QAbstractButton(parent), color_(color), selected_(selected) {
        setText(std::move(text));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    bool isSelected() const { return selected_; }
    std::function<void(QPoint)> onContextMenu;

    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        // The 28 is the 14 pixel inset on both sides that paintEvent gives the text, so a text 60
        // wide makes a chip of 88 by 34.
        return {fm.horizontalAdvance(text()) + 28, 34};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeColors& theme = AppTheme::colors();
        const QColor accent = color_.value_or(AppColors::primaryColor());
        // The half pixel inset puts a one pixel outline in the middle of the pixels and keeps it
        // inside the widget. At a height of 34 it leaves 33, and the radius of 16.5 turns both
        // ends into half circles.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = r.height() / 2;
        if (selected_) {
            p.setBrush(withAlpha(accent, 0.18));
            p.setPen(QPen(accent, 1.2));
        } else {
            // This fill depends on the repaints that enterEvent and leaveEvent ask for.
            p.setBrush(underMouse() ? theme.surfaceLowest : Qt::transparent);
            p.setPen(QPen(theme.outline, 1));
        }
        p.drawRoundedRect(r, radius, radius);
        p.setPen(theme.onSurface);
        p.drawText(rect().adjusted(14, 0, -14, 0), Qt::AlignCenter, text());
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The menu opens on the press itself. Accepting the event keeps it from travelling on to
        // the parent widget.
        if (event->button() == Qt::RightButton) {
            if (onContextMenu) onContextMenu(event->globalPosition().toPoint());
            event->accept();
            return;
        }
        QAbstractButton::mousePressEvent(event);
    }
    void enterEvent(QEnterEvent* event) override {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    std::optional<QColor> color_;
    bool selected_;
};

// A round colour swatch; the chosen one carries a white check mark.
class ColorSwatch final : public QAbstractButton {
public:
    ColorSwatch(QString value, QWidget* parent) : QAbstractButton(parent), value_(std::move(value)) {
        // The leading # is dropped, so the value #F04438 gives the name folderColor_F04438.
        setObjectName(u"folderColor_"_s + value_.mid(1));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
        setToolTip(value_);
    }
    const QString& value() const { return value_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(folderColor(value_).value_or(AppColors::primaryColor()));
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        if (isChecked()) {
            QPen pen(Qt::white, 2.4);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // The points are fixed for the 32 by 32 size set in the constructor and have to change
            // along with it.
            QPainterPath tick;
            tick.moveTo(10, 16.5);
            tick.lineTo(14.5, 21);
            tick.lineTo(22.5, 12);
            p.drawPath(tick);
        }
    }

private:
    QString value_;
};

// ---- the folder dialog ----

class FolderFormContent final : public DialogContent {
public:
    // A given folder makes this an edit of that folder, and none makes a new one. The title and
    // the id sent by save both follow from folder_.
    FolderFormContent(ProviderContainer& container, std::optional<ClientFolder> folder)
        : container_(container), folder_(std::move(folder)) {
        setObjectName(u"folderDialog"_s);
        if (folder_) {
            // An empty stored string becomes no value, so that "nothing chosen" has a single form
            // for refreshChoices and save.
            icon_ = folder_->icon && !folder_->icon->isEmpty() ? folder_->icon : std::nullopt;
            color_ = folder_->color && !folder_->color->isEmpty() ? folder_->color : std::nullopt;
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        title_->setObjectName(u"folderDialogTitle"_s);
        column->addWidget(title_);

        name_ = new TextField(this);
        name_->edit()->setObjectName(u"folderName"_s);
        // The limit is set before the text, so a longer stored name is cut to 50 characters as it
        // goes into the field.
        name_->edit()->setMaxLength(50);
        if (folder_) name_->edit()->setText(format::displayText(folder_->name.value_or(QString())));
        // Read back from the field, after displayText and the cut. In save, equal text then means
        // that the user left the name alone.
        shownName_ = name_->text();
        column->addWidget(name_);

        iconHeading_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(iconHeading_);
        auto* icons = new QGridLayout();
        icons->setSpacing(6);
        const QStringList& palette = folderIconPalette();
        for (qsizetype i = 0; i < palette.size(); ++i) {
            auto* chip = new AppButton(palette[i], AppButton::Variant::Chip, this);
            chip->setObjectName(u"folderIcon_"_s + QString::number(i));
            chip->setMinimumWidth(44);
            // A second click on the chosen icon takes the choice back. The lambda holds its own
            // copy of the text.
            connect(chip, &QAbstractButton::clicked, this, [this, value = palette[i]] {
                icon_ = icon_ == value ? std::nullopt : std::optional<QString>(value);
                refreshChoices();
            });
            iconChips_.push_back(chip);
            // Eight chips fill a row, so entry 10 lands in row 1, column 2.
            icons->addWidget(chip, int(i / 8), int(i % 8));
        }
        column->addLayout(icons);

        colorHeading_ = plainLabel(u"inputLabel"_s, this);
        column->addWidget(colorHeading_);
        auto* colors = new QHBoxLayout();
        colors->setSpacing(8);
        for (const QString& value : folderColorPalette()) {
            auto* swatch = new ColorSwatch(value, this);
            connect(swatch, &QAbstractButton::clicked, this, [this, value] {
                color_ = color_ == value ? std::nullopt : std::optional<QString>(value);
                refreshChoices();
            });
            swatches_.push_back(swatch);
            colors->addWidget(swatch);
        }
        colors->addStretch(1);
        column->addLayout(colors);

        error_ = plainLabel(u"error"_s, this, true);
        error_->setObjectName(u"folderError"_s);
        error_->hide();
        column->addWidget(error_);

        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);

        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        connect(name_->edit(), &QLineEdit::returnPressed, this, [this] {
            if (!saving_) save();
        });
        // Both calls touch the widgets made above, so they have to come after the last of them is
        // created.
        refreshChoices();
        retranslate();
    }

    QLineEdit* nameField() const { return name_->edit(); }

private:
    void retranslate() override {
        title_->setText(folder_ ? editFolderText() : createFolderText());
        name_->setLabel(l10n::tr(u"Название папки", u"Papka nomi"));
        iconHeading_->setText(l10n::tr(u"Выберите иконку", u"Belgini tanlang"));
        colorHeading_->setText(l10n::tr(u"Выберите цвет", u"Rangni tanlang"));
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    }

    // A swatch is checkable and flips itself on a click, so the marks are set again from icon_ and
    // color_, which also leaves at most one of each row of choices marked. The comparison is
    // exact: a stored #6938ef in small letters marks no swatch. Such a value outside the palette
    // is still kept and sent by save until the user picks another.
    void refreshChoices() {
        for (AppButton* chip : iconChips_) chip->setChecked(icon_ && chip->text() == *icon_);
        for (ColorSwatch* swatch : swatches_) swatch->setChecked(color_ && swatch->value() == *color_);
    }

    // An empty text hides the label, which is how save clears an earlier message.
    void setError(const QString& text) {
        error_->setText(text);
        error_->setVisible(!text.isEmpty());
    }

    // Enter in the name field can still reach save during a write, so saving_ has to guard it in
    // addition to the disabled buttons.
    void setSaving(bool saving) {
        saving_ = saving;
        cancel_->setEnabled(!saving);
        save_->setBusy(saving);
    }

    void save() {
        if (saving_) return;
        // A long name is shown cut; left as shown, the stored one is kept.
        const QString typed = name_->text();
        const QString name = (folder_ && typed == shownName_ ? folder_->name.value_or(QString()) : typed).trimmed();
        // Trimming comes first, so a name made of spaces counts as empty. Returning before
        // setSaving leaves the dialog open for typing.
        if (name.isEmpty()) {
            setError(l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart."));
            return;
        }
        setSaving(true);
        setError({});
        // No id tells saveClientFolder that the folder is new.
        const std::optional<qint64> folderId = folder_ ? std::optional<qint64>(folder_->id) : std::nullopt;
        QCoro::Task<DebtorsWriteOutcome<>> saving =
            saveClientFolder(container_, folderId, name, icon_, color_, folderShopId(container_), this);
        // The write can outlast the dialog, so the callback goes through this pointer and not
        // through this.
        QPointer<FolderFormContent> self(this);
        spawn(std::move(saving), this, [self](DebtorsWriteOutcome<> result) {
            if (!folderDialogOpen(self)) return;
            // On a failure the dialog is unlocked with its input intact, so the user can try
            // again. On success it closes while still locked, which leaves no moment for a second
            // save.
            if (result.failure) {
                self->setSaving(false);
                self->setError(result.failure->message);
                return;
            }
            self->closeDialog(true);
        });
    }

    ProviderContainer& container_;
    std::optional<ClientFolder> folder_;
    QString shownName_;
    std::optional<QString> icon_;
    std::optional<QString> color_;
    bool saving_ = false;
    QLabel* title_ = nullptr;
    TextField* name_ = nullptr;
    QLabel* iconHeading_ = nullptr;
    QLabel* colorHeading_ = nullptr;
    QList<AppButton*> iconChips_;
    QList<ColorSwatch*> swatches_;
    QLabel* error_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// ---- the reorder dialog ----

class ReorderContent final : public DialogContent {
public:
    // The dialog works on the folders as they were when it opened. It does not listen to the
    // provider, so a reload cannot disturb an order that is being dragged.
    ReorderContent(ProviderContainer& container, QList<ClientFolder> folders) : container_(container) {
        setObjectName(u"reorderFoldersDialog"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        model_ = new FolderOrderModel(std::move(folders), this);
        list_ = new QListView(this);
        list_->setObjectName(u"folderOrderList"_s);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setModel(model_);
        // InternalMove accepts only drags that began in this list. The model then changes the
        // order through moveRows or dropMimeData.
        list_->setDragDropMode(QAbstractItemView::InternalMove);
        list_->setDefaultDropAction(Qt::MoveAction);
        list_->setDragEnabled(true);
        list_->setDropIndicatorShown(true);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setMovement(QListView::Snap);
        list_->setSpacing(2);
        list_->setCursor(Qt::OpenHandCursor);
        // The list asks for at least three and at most eight rows of 40: two folders give 120,
        // five give 200 and twelve give 320, with the rest reached by scrolling.
        list_->setMinimumHeight(std::min(8, std::max(3, model_->rowCount())) * 40);
        column->addWidget(list_, 1);
        const DialogActionRow actions = dialogActionRow(this, u"saveButton"_s);
        cancel_ = actions.cancel;
        save_ = actions.primary;
        column->addLayout(actions.row);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        retranslate();
    }

private:
    void retranslate() override {
        title_->setText(reorderFoldersText());
        cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
        save_->setText(l10n::tr(u"Сохранить", u"Saqlash"));
    }

    void setSaving(bool saving) {
        saving_ = saving;
        cancel_->setEnabled(!saving);
        save_->setBusy(saving);
    }

    void save() {
        if (saving_) return;
        setSaving(true);
        QList<qint64> ids;
        // The whole list of ids is sent, first to last, so the position in it carries the order.
        for (const ClientFolder& f : model_->folders()) ids.push_back(f.id);
        QPointer<ReorderContent> self(this);
        spawn(reorderClientFolders(container_, ids, folderShopId(container_), this), this,
              [self](DebtorsWriteOutcome<> r) {
                  if (!folderDialogOpen(self)) return;
                  // A failed write keeps the dialog and the dragged order, ready for another save.
                  if (r.failure) {
                      self->setSaving(false);
                      showError(self, r.failure->message);
                      return;
                  }
                  self->closeDialog(true);
              });
    }

    ProviderContainer& container_;
    bool saving_ = false;
    FolderOrderModel* model_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* title_ = nullptr;
    AppButton* cancel_ = nullptr;
    AppButton* save_ = nullptr;
};

// ---- the membership dialogs ----

// A folder's icon, name and clients count, as both membership dialogs list it.
QWidget* membershipFolderTexts(const ClientFolder& f, QWidget* parent) {
    auto* box = new QWidget(parent);
    // Clicks pass through the texts to the widget behind them. In the assign dialog that is the
    // AssignRow button, which would otherwise not receive a click on its own label.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* icon = plainLabel(u"flag"_s, box);
    icon->setText(folderIconOf(f));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    QLabel* name = plainLabel(u"body"_s, box);
    name->setText(format::displayText(f.name.value_or(QString())));
    texts->addWidget(name);
    if (const std::optional<QString> count = clientsCountLine(f)) {
        QLabel* line = plainLabel(u"caption"_s, box);
        line->setText(*count);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    return box;
}

// What both membership dialogs share: the title with a hint line, a body that follows the
// folder list, and the create and close buttons.
class MembershipContent : public DialogContent {
public:
    // The titles and the body are left empty here. They come from virtual methods whose derived
    // class is not yet constructed at this point, so each derived constructor calls retranslate
    // itself.
    explicit MembershipContent(ProviderContainer& container) : container_(container) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        title_ = plainLabel(u"dialogTitle"_s, this);
        column->addWidget(title_);
        hint_ = plainLabel(u"hint"_s, this);
        hint_->setObjectName(u"membershipHint"_s);
        column->addWidget(hint_);
        column->addSpacing(4);
        body_ = new QWidget(this);
        bodyLayout_ = new QVBoxLayout(body_);
        bodyLayout_->setContentsMargins(0, 0, 0, 0);
        bodyLayout_->setSpacing(2);
        scroll_ = new QScrollArea(this);
        scroll_->setProperty("role", u"clearScroll"_s);
        scroll_->setWidgetResizable(true);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidget(body_);
        scroll_->setMinimumHeight(200);
        column->addWidget(scroll_, 1);
        auto* actions = new QHBoxLayout();
        create_ = new AppButton(AppButton::Variant::Text, this);
        create_->setObjectName(u"createFolderButton"_s);
        close_ = new AppButton(AppButton::Variant::Text, this);
        close_->setObjectName(u"closeButton"_s);
        actions->addWidget(create_);
        actions->addStretch(1);
        actions->addWidget(close_);
        column->addLayout(actions);
        // The folder dialog opens from within this one and its outcome is not looked at. A changed
        // folder list arrives through the subscription below and redraws the body.
        connect(create_, &QPushButton::clicked, this, [this] { spawn(showFolderDialog(this, container_), this); });
        subscriptions_ += container_.listen(clientFoldersProvider, [this] { rebuild(); });
    }

protected:
    void retranslateCommon() {
        create_->setText(createFolderText());
        close_->setText(closeFolderDialogText());
    }
    // Called again for each change of folders, language or running write, so an implementation
    // must empty bodyLayout_ before it fills it.
    virtual void rebuild() = 0;

    // Expects a body that has just been cleared. The stretch at the end keeps the label at the
    // top.
    void showMessage(const QString& text) {
        QLabel* label = plainLabel(u"secondary"_s, body_, true);
        label->setObjectName(u"membershipMessage"_s);
        label->setText(text);
        label->setAlignment(Qt::AlignCenter);
        bodyLayout_->addWidget(label);
        bodyLayout_->addStretch(1);
    }
    void showProgress() {
        bodyLayout_->addWidget(new Spinner(32, 3, {}, body_), 0, Qt::AlignCenter);
        bodyLayout_->addStretch(1);
    }

    ProviderContainer& container_;
    Subscriptions subscriptions_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    AppButton* create_ = nullptr;
    AppButton* close_ = nullptr;
};

class AddToFolderContent final : public MembershipContent {
public:
    AddToFolderContent(ProviderContainer& container, qint64 clientId, QString clientName)
        : MembershipContent(container), clientId_(clientId), clientName_(std::move(clientName)) {
        setObjectName(u"addToFolderDialog"_s);
        // Set once and not in retranslate, since a client's name does not depend on the language.
        // Without a name the line is hidden.
        hint_->setText(format::displayText(clientName_));
        hint_->setVisible(!clientName_.isEmpty());
        retranslate();
        load();
    }

private:
    void retranslate() override {
        title_->setText(debtors_texts::addToFolder());
        retranslateCommon();
        rebuild();
    }

    // Until the membership has loaded, no checkbox can be changed: a failed load shows its
    // message with a retry rather than every folder unticked.
    void load() {
        // With both values gone, rebuild falls through to the spinner. A retry therefore looks
        // just like the first load.
        membership_.reset();
        loadError_.reset();
        rebuild();
        QPointer<AddToFolderContent> self(this);
        spawn(fetchClientFolderIds(container_, clientId_, folderShopId(container_)), this,
              [self](ApiResult<QList<qint64>> r) {
                  if (!folderDialogOpen(self)) return;
                  // Exactly one of the two is set here, and that choice is what rebuild draws
                  // from.
                  if (r.isFailure())
                      self->loadError_ = r.failure().message;
                  else
                      self->membership_ = r.takeData();
                  self->rebuild();
              });
    }

    void rebuild() override {
        clearFolderRows(bodyLayout_);
        // The old boxes have just been scheduled for deletion, so the pointers to them must go
        // too.
        boxes_.clear();
        // The error is tested before the missing membership. A failed load leaves membership_
        // unset, so in the other order it would show a spinner that never ends.
        if (loadError_) {
            QLabel* message = plainLabel(u"error"_s, body_, true);
            message->setObjectName(u"membershipError"_s);
            message->setText(*loadError_);
            message->setAlignment(Qt::AlignCenter);
            bodyLayout_->addWidget(message);
            auto* retry = new AppButton(l10n::tr(u"Повторить", u"Qayta urinish"), AppButton::Variant::Text, body_);
            retry->setObjectName(u"retryButton"_s);
            connect(retry, &QPushButton::clicked, this, [this] { load(); });
            bodyLayout_->addWidget(retry, 0, Qt::AlignCenter);
            bodyLayout_->addStretch(1);
            return;
        }
        if (!membership_) {
            showProgress();
            return;
        }
        const QList<ClientFolder> folders = loadedFolders(container_);
        if (folders.isEmpty()) {
            showMessage(noFoldersText());
            return;
        }
        for (const ClientFolder& f : folders) {
            auto* row = new QWidget(body_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(4, 6, 4, 6);
            line->setSpacing(10);
            auto* box = new QCheckBox(row);
            box->setObjectName(u"folderCheck_"_s + QString::number(f.id));
            box->setChecked(membership_->contains(f.id));
            // One write at a time: during it every box is locked, and only the row concerned gets
            // a spinner.
            box->setEnabled(!inFlight_);
            const qint64 id = f.id;
            // The clicked signal comes from the user alone. The setChecked call above does not
            // send it, so a rebuild cannot start a write.
            connect(box, &QAbstractButton::clicked, this, [this, id] { toggle(id); });
            line->addWidget(box);
            line->addWidget(membershipFolderTexts(f, row), 1);
            if (inFlight_ == f.id) line->addWidget(new Spinner(18, 2, {}, row));
            bodyLayout_->addWidget(row);
            boxes_.push_back(box);
        }
        bodyLayout_->addStretch(1);
    }

    void toggle(qint64 folderId) {
        // The clicked box has already flipped itself, so the rebuild puts back the state that
        // membership_ holds.
        if (inFlight_ || !membership_) {
            rebuild();
            return;
        }
        // The direction is fixed before the write and carried into the callback. For a client in
        // folders 3 and 7, a click on 7 asks for removal. Success leaves only 3 in the list, while
        // a failure leaves both and the box is drawn ticked again.
        const bool wasMember = membership_->contains(folderId);
        inFlight_ = folderId;
        // Drawn before the request starts, with inFlight_ already set, so a second click finds the
        // boxes locked.
        rebuild();
        QCoro::Task<DebtorsWriteOutcome<>> call =
            setClientsInFolder(container_, {clientId_}, folderId, !wasMember, folderShopId(container_), this);
        QPointer<AddToFolderContent> self(this);
        spawn(std::move(call), this, [self, folderId, wasMember](DebtorsWriteOutcome<> r) {
            if (!folderDialogOpen(self)) return;
            // Reset before the rebuild, which would otherwise draw the boxes locked once more.
            self->inFlight_.reset();
            if (r.failure) {
                self->rebuild();
                showError(self, r.failure->message);
                return;
            }
            // membership_ still has a value here. Only load clears it, and load runs from the
            // constructor or from the retry button, which is drawn only after a failed load.
            if (wasMember)
                self->membership_->removeAll(folderId);
            else
                self->membership_->push_back(folderId);
            self->rebuild();
            showSuccess(self, wasMember ? l10n::tr(u"Клиент удалён из папки", u"Mijoz papkadan chiqarildi")
                                        : l10n::tr(u"Клиент добавлен в папку", u"Mijoz papkaga qo'shildi"));
        });
    }

    qint64 clientId_;
    QString clientName_;
    // No value means not loaded yet, while an empty list means the client is in no folder.
    std::optional<QList<qint64>> membership_;
    std::optional<QString> loadError_;
    // The id of the folder whose write is running. It serves both as the lock and as the place of
    // the spinner.
    std::optional<qint64> inFlight_;
    QList<QCheckBox*> boxes_;
};

// A folder row of the assign dialog: one tap puts every given client into it.
class AssignRow final : public QAbstractButton {
public:
    AssignRow(const ClientFolder& f, bool busy, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(u"assignFolder_"_s + QString::number(f.id));
        setCursor(Qt::PointingHandCursor);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(8, 8, 8, 8);
        line->addWidget(membershipFolderTexts(f, this), 1);
        if (busy)
            line->addWidget(new Spinner(18, 2, {}, this));
        else
            line->addWidget(new IconWidget(
                icons::chevronRight, 20, [] { return AppTheme::colors().secondaryText; }, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The children draw the content, so nothing but the hover background is painted here. A
        // disabled row gets none, and thus does not look clickable during a write.
        if (!underMouse() || !isEnabled()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::colors().surfaceLowest);
        p.drawRoundedRect(rect(), 8, 8);
    }
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

class AssignContent final : public MembershipContent {
public:
    AssignContent(ProviderContainer& container, QList<qint64> clientIds)
        : MembershipContent(container), clientIds_(std::move(clientIds)) {
        setObjectName(u"assignClientsDialog"_s);
        retranslate();
    }

private:
    void retranslate() override {
        title_->setText(debtors_texts::addToCategory());
        const QString n = QString::number(clientIds_.size());
        hint_->setText(debtors_texts::clientsCount(n));
        retranslateCommon();
        rebuild();
    }

    void rebuild() override {
        clearFolderRows(bodyLayout_);
        const AsyncValue<QList<ClientFolder>> state = container_.read(clientFoldersProvider);
        // The spinner is for the first load only. During a later reload the earlier value is still
        // there, and its rows stay in view.
        if (state.isLoading() && !state.hasValue()) {
            showProgress();
            return;
        }
        const QList<ClientFolder> folders = state.valueOr({});
        if (folders.isEmpty()) {
            showMessage(noFoldersText());
            return;
        }
        for (const ClientFolder& f : folders) {
            auto* row = new AssignRow(f, inFlight_ == f.id, body_);
            row->setEnabled(!inFlight_);
            // The lambda copies the folder, as the local list ends with this method while the row
            // lives on.
            connect(row, &QAbstractButton::clicked, this, [this, f] { assign(f); });
            bodyLayout_->addWidget(row);
        }
        bodyLayout_->addStretch(1);
    }

    void assign(const ClientFolder& folder) {
        if (inFlight_) return;
        // The folder argument is the copy held by the clicked row's connection. The rebuild below
        // only schedules that row for deletion, so the reference stays valid to the end of this
        // method.
        inFlight_ = folder.id;
        rebuild();
        QPointer<AssignContent> self(this);
        const QString name = folder.name.value_or(QString());
        const QString n = QString::number(clientIds_.size());
        spawn(setClientsInFolder(container_, clientIds_, folder.id, true, folderShopId(container_), this), this,
              [self, name, n](DebtorsWriteOutcome<> r) {
                  if (!folderDialogOpen(self)) return;
                  self->inFlight_.reset();
                  if (r.failure) {
                      self->rebuild();
                      showError(self, r.failure->message);
                      return;
                  }
                  // The success message outlives the dialog, so it is shown on the anchor widget.
                  // The anchor is fetched before closeDialog, while the content is certain to
                  // exist, and is checked afterwards in case closing took it away.
                  QPointer<QWidget> where(self->anchor());
                  // The true becomes the result of showAssignClientsToFolderDialog and lets the
                  // selection bar clear the selection.
                  self->closeDialog(true);
                  if (where) showSuccess(where, debtors_texts::clientsAddedToFolder(format::displayText(name), n));
              });
    }

    QList<qint64> clientIds_;
    std::optional<qint64> inFlight_;
};

}  // namespace

// ---- palettes and colours ----

const QStringList& folderIconPalette() {
    // Sixteen entries fill two rows of eight in the folder dialog. A chip is named after its
    // index, so a new order changes those names. A stored icon is matched by its exact text, and
    // for the heart that includes the variation selector U+FE0F.
    static const QStringList icons{u"📁"_s, u"⭐"_s,    u"🔥"_s, u"💰"_s, u"🏪"_s, u"👥"_s, u"📌"_s, u"🎯"_s,
                                   u"💎"_s, u"🛒"_s, u"📊"_s, u"🏠"_s, u"🚀"_s, u"💼"_s, u"🔔"_s, u"\u2764\uFE0F"_s};
    return icons;
}

const QStringList& folderColorPalette() {
    // Each value needs its leading #, because ColorSwatch cuts off the first character to form its
    // name.
    static const QStringList colors{u"#6938EF"_s, u"#F04438"_s, u"#17B26A"_s, u"#F79009"_s,
                                    u"#2E90FA"_s, u"#EE46BC"_s, u"#667085"_s, u"#0BA5EC"_s};
    return colors;
}

QString folderIconOf(const ClientFolder& f) {
    return f.icon && !f.icon->isEmpty() ? format::displayText(*f.icon) : fallbackFolderIcon();
}

// Takes six hex digits with or without the #. For #F04438 the number is 0xF04438, and shifting by
// 16 and 8 bits gives red 240, green 68 and blue 56. Other lengths, such as three digits, and text
// that is not hex give no colour, and the chips and swatches then use the primary colour.
std::optional<QColor> folderColor(const std::optional<QString>& text) {
    QString hex = text.value_or(QString());
    hex.remove(u'#');
    if (hex.size() != 6) return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// ---- the tab bar ----

void FolderTabsBar::setCompact(bool compact) {
    // A chip is 34 high in both modes. With its margins it takes 38 of the 42 pixels when compact
    // and 42 of the 48 otherwise.
    scroll_->setFixedHeight(compact ? 42 : 48);
    chips_->setContentsMargins(0, compact ? 2 : 4, 0, compact ? 2 : 4);
}

FolderTabsBar::FolderTabsBar(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(u"folderTabsBar"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* scroll = new QScrollArea(this);
    scroll->setProperty("role", u"clearScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(48);
    scroll_ = scroll;
    strip_ = new QWidget(scroll);
    chips_ = new QHBoxLayout(strip_);
    chips_->setContentsMargins(0, 4, 0, 4);
    chips_->setSpacing(8);
    scroll->setWidget(strip_);
    row->addWidget(scroll, 1);
    create_ = iconButton(icons::add, u"createFolderButton"_s, this);
    reorder_ = iconButton(icons::swapVert, u"reorderFoldersButton"_s, this);
    menu_ = iconButton(icons::moreVert, u"folderMenuButton"_s, this);
    row->addWidget(create_);
    row->addWidget(reorder_);
    row->addWidget(menu_);
    connect(create_, &QToolButton::clicked, this, [this] { spawn(showFolderDialog(this, container_), this); });
    connect(reorder_, &QToolButton::clicked, this,
            [this] { spawn(showReorderFoldersDialog(this, container_, loadedFolders(container_)), this); });
    connect(menu_, &QToolButton::clicked, this, [this] {
        // The button acts on the folder currently filtered by, and without one it does nothing.
        // The menu hangs from the button's lower left corner.
        if (const std::optional<qint64> id = container_.read(debtorsQueryProvider).folderId)
            openMenu(*id, menu_->mapToGlobal(QPoint(0, menu_->height())));
    });
    subscriptions_ += container_.listen(clientFoldersProvider, [this] { rebuild(); });
    // Only the folder id is watched, so changes to other parts of the query leave the chips alone.
    subscriptions_ += container_.listen(debtorsQueryProvider.select([](const DebtorsQuery& q) { return q.folderId; }),
                                        [this] { rebuild(); });
    rebuild();
}

FolderTabsBar::~FolderTabsBar() = default;

void FolderTabsBar::setTotal(std::optional<int> total) {
    // A rebuild replaces all chips, and with them hover and keyboard focus, so an unchanged total
    // is not worth one.
    if (total_ == total) return;
    total_ = total;
    rebuild();
}

void FolderTabsBar::changeEvent(QEvent* event) {
    // Chip texts are put together in rebuild, so a new language needs new chips.
    if (event->type() == QEvent::LanguageChange) rebuild();
    QWidget::changeEvent(event);
}

void FolderTabsBar::rebuild() {
    clearFolderRows(chips_);
    const QList<ClientFolder> folders = loadedFolders(container_);
    const std::optional<qint64> selected = container_.read(debtorsQueryProvider).folderId;
    QString all = l10n::tr(u"Все", u"Barchasi");
    // The total is added only when known; a total of 25 appends (25) to the word.
    if (total_) all += u" ("_s + QString::number(*total_) + u')';
    auto* allChip = new FolderChip(all, std::nullopt, !selected, strip_);
    allChip->setObjectName(u"allClientsChip"_s);
    connect(allChip, &QAbstractButton::clicked, this,
            [this] { container_.notifier(debtorsQueryProvider).setFolder(std::nullopt); });
    chips_->addWidget(allChip);
    // The filter can name a folder that is not in the loaded list. No chip is then marked, and the
    // menu button is hidden, since editing would find no folder to open.
    bool selectedLoaded = false;
    for (const ClientFolder& f : folders) {
        QString label = format::displayText(f.name.value_or(QString()));
        // The fallback sign of folderIconOf is not used here, so a folder without an icon shows
        // just its name.
        if (f.icon && !f.icon->isEmpty()) label = format::displayText(*f.icon) + u' ' + label;
        if (f.clientsCount) label += u" ("_s + QString::number(*f.clientsCount) + u')';
        const bool isSelected = selected == f.id;
        selectedLoaded = selectedLoaded || isSelected;
        auto* chip = new FolderChip(label, folderColor(f.color), isSelected, strip_);
        chip->setObjectName(u"folderChip_"_s + QString::number(f.id));
        const qint64 id = f.id;
        connect(chip, &QAbstractButton::clicked, this,
                [this, id] { container_.notifier(debtorsQueryProvider).setFolder(id); });
        chip->onContextMenu = [this, id](QPoint at) { openMenu(id, at); };
        chips_->addWidget(chip);
    }
    chips_->addStretch(1);
    create_->setToolTip(createFolderText());
    reorder_->setToolTip(reorderFoldersText());
    // Fewer than two folders have no order to change.
    reorder_->setVisible(folders.size() >= 2);
    menu_->setVisible(selected && selectedLoaded);
}

void FolderTabsBar::openMenu(qint64 folderId, const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"folderMenu"_s);
    // popup returns at once, so the menu cannot live on the stack. It deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(glyphIcon(icons::edit, AppTheme::colors().onSurface), editFolderText());
    edit->setObjectName(u"editFolderAction"_s);
    QAction* remove = menu->addAction(glyphIcon(icons::deleteOutline, AppColors::errorColor()), deleteFolderText());
    remove->setObjectName(u"deleteFolderAction"_s);
    // The menu stays open while the program runs on, so its actions carry the folder's id and no
    // pointer to a chip, which a rebuild may have replaced by then.
    QPointer<FolderTabsBar> self(this);
    connect(edit, &QAction::triggered, this, [self, folderId] {
        if (self) self->editFolder(folderId);
    });
    connect(remove, &QAction::triggered, this, [self, folderId] {
        if (self) self->deleteFolder(folderId);
    });
    menu->popup(globalPos);
}

void FolderTabsBar::editFolder(qint64 folderId) {
    // The folder is looked up when the action fires, so the dialog starts from its present data,
    // and nothing opens if it has gone. The dialog takes its own copy, which matters because the
    // coroutine outlives this loop.
    for (const ClientFolder& f : loadedFolders(container_))
        if (f.id == folderId) spawn(showFolderDialog(this, container_, f), this);
}

void FolderTabsBar::deleteFolder(qint64 folderId) {
    // The lambda captures nothing on purpose: it is gone when deleteFolder returns, while the
    // coroutine is still waiting. Parameters are copied into the coroutine and stay with it.
    auto run = [](QPointer<FolderTabsBar> self, ProviderContainer* container, qint64 folderId) -> QCoro::Task<void> {
        const bool yes = co_await confirm(self, l10n::tr(u"Удалить", u"O'chirish"),
                                          l10n::tr(u"Вы уверены, что хотите удалить папку? Клиенты будут удалены из "
                                                   u"папки, но не удалены.",
                                                   u"Papkani o'chirishni tasdiqlaysizmi? Mijozlar papkadan "
                                                   u"chiqariladi, lekin o'chirilmaydi."),
                                          l10n::tr(u"Да", u"Ha"), true);
        // The bar can be destroyed during a co_await, so self is tested after each one before it
        // is used.
        if (!yes || !self) co_return;
        QCoro::Task<DebtorsWriteOutcome<>> deleting =
            deleteClientFolder(*container, folderId, folderShopId(*container), self.data());
        const DebtorsWriteOutcome<> r = co_await withLoading(self.data(), std::move(deleting));
        // A closed outcome ends without a message.
        if (r.status == DebtorsWriteResult::closed || !self) co_return;
        if (r.failure) showError(self, r.failure->message);
    };
    spawn(run(QPointer<FolderTabsBar>(this), &container_, folderId), this);
}

// ---- dialogs ----

QCoro::Task<void> showFolderDialog(QWidget* context, ProviderContainer& container, std::optional<ClientFolder> folder) {
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host there is nowhere to show the dialog, and the coroutine ends at once.
    if (!host) co_return;
    auto* content = new FolderFormContent(container, std::move(folder));
    DialogOptions o;
    o.width = 440 + 48;
    o.maxWidth = 440 + 48;
    o.initialFocus = content->nameField();
    QPointer<OverlayDialog> dialog = host->open(content, o);
    // The coroutine stays suspended until the dialog has a result, so a caller can wait for the
    // closing. The result itself is not passed on.
    if (dialog) co_await dialog->result();
}

QCoro::Task<void> showReorderFoldersDialog(QWidget* context, ProviderContainer& container,
                                           QList<ClientFolder> folders) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    DialogOptions o;
    o.width = 400 + 48;
    o.maxWidth = 400 + 48;
    QPointer<OverlayDialog> dialog = host->open(new ReorderContent(container, std::move(folders)), o);
    if (dialog) co_await dialog->result();
}

QCoro::Task<void> showAddToFolderDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                        QString clientName) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return;
    DialogOptions o;
    o.width = 420 + 48;
    o.maxWidth = 420 + 48;
    QPointer<OverlayDialog> dialog = host->open(new AddToFolderContent(container, clientId, std::move(clientName)), o);
    if (dialog) co_await dialog->result();
}

QCoro::Task<bool> showAssignClientsToFolderDialog(QWidget* context, ProviderContainer& container,
                                                  QList<qint64> clientIds) {
    OverlayHost* host = OverlayHost::of(context);
    // Here false covers a missing host, a dialog that did not open and one closed without an
    // assignment.
    if (!host) co_return false;
    DialogOptions o;
    o.width = 420 + 48;
    o.maxWidth = 420 + 48;
    QPointer<OverlayDialog> dialog = host->open(new AssignContent(container, std::move(clientIds)), o);
    if (!dialog) co_return false;
    // Only the success path of AssignContent closes with true. An empty result converts to false.
    const QVariant result = co_await dialog->result();
    co_return result.toBool();
}

// ---- the selection bar ----

DebtorsSelectionBar::DebtorsSelectionBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(u"debtorsSelectionBar"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    count_ = plainLabel(u"strong"_s, this);
    count_->setObjectName(u"selectionCount"_s);
    row->addWidget(count_);
    clear_ = new AppButton(AppButton::Variant::Text, this);
    clear_->setObjectName(u"clearSelectionButton"_s);
    row->addWidget(clear_);
    row->addStretch(1);
    assign_ = new AppButton(AppButton::Variant::Outlined, this);
    assign_->setObjectName(u"assignSelectionButton"_s);
    assign_->setProperty("role", u"leadingIcon"_s);
    // The glyph gets a layout of its own inside the button, held to the left by the stretch after
    // it.
    auto* inner = new QHBoxLayout(assign_);
    inner->setContentsMargins(10, 0, 0, 0);
    inner->addWidget(new IconWidget(
                         folderLabelGlyph, 18, [] { return AppColors::primaryColor(); }, assign_),
                     0, Qt::AlignVCenter);
    inner->addStretch(1);
    row->addWidget(assign_);
    connect(clear_, &QPushButton::clicked, this, [this] { container_.notifier(debtorSelectionProvider).clear(); });
    connect(assign_, &QPushButton::clicked, this, [this] { assign(); });
    // Refreshing the count means writing the texts again, so a changed selection and a changed
    // language share one method.
    subscriptions_ += container_.listen(debtorSelectionProvider, [this] { retranslate(); });
    retranslate();
}

DebtorsSelectionBar::~DebtorsSelectionBar() = default;

void DebtorsSelectionBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void DebtorsSelectionBar::retranslate() {
    const QString n = QString::number(container_.read(debtorSelectionProvider).size());
    count_->setText(debtors_texts::selectedClientsCount(n));
    clear_->setText(l10n::tr(u"Снять выбор", u"Bekor qilish"));
    assign_->setText(debtors_texts::addToCategory());
}

void DebtorsSelectionBar::assign() {
    auto run = [](QPointer<DebtorsSelectionBar> self, ProviderContainer* container) -> QCoro::Task<void> {
        // The ids are taken once, before the dialog opens, so it assigns the clients that were
        // selected at the click. As in deleteFolder, the coroutine works from parameters and not
        // from captures.
        const QList<qint64> ids = container->read(debtorSelectionProvider);
        const bool assigned = co_await showAssignClientsToFolderDialog(self, *container, ids);
        // The selection is kept when the dialog is cancelled, so the user does not have to pick
        // the clients again.
        if (assigned && self) container->notifier(debtorSelectionProvider).clear();
    };
    spawn(run(QPointer<DebtorsSelectionBar>(this), &container_), this);
}
