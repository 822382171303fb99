/*
 * Puts up the product folder dialogs and fills the chip strip that filters by folder. The dialogs
 * are contents opened on the overlay host of the given widget: a coroutine waits for the dialog's
 * result and turns an invalid variant into "none", while the manage dialog is opened without
 * waiting. Creation runs through createProductFolder for both the picker and the manage dialog, so
 * the name prompt, the write and the error message live in one place. Both of these redraw their
 * folders from productFoldersProvider when it changes. The strip keeps no folder data of its own
 * and is rebuilt by each setFolders call.
 */
#include "features/sklad/presentation/product_folder_widgets.h"

#include "core/shop/shop_providers.h"
#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/sklad/presentation/sklad_dialog_title.h"
#include "features/sklad/sklad_controller.h"
#include "features/sklad/sklad_texts.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/long_press.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/text_field.h"
#include "theme/icons.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Asks for one folder name. The same content serves creating and renaming: an empty initial name
// picks the "new" title, any other the "rename" title. It closes with a non-empty trimmed string,
// or without a value on cancel.
class FolderNameContent : public DialogContent {
public:
    FolderNameContent(const QString& initial, QWidget* parent = nullptr) : DialogContent(parent), initial_(initial) {
        auto* column = new QVBoxLayout(this);
        column->setSpacing(14);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        field_ = new TextField(this);
        field_->setFixedWidth(400);
        // The limit is set before the text, so a longer name is cut as it goes in.
        field_->edit()->setMaxLength(100);
        field_->edit()->setText(format::displayText(initial));
        // Read back from the field rather than taken from the display text, so it holds what the
        // line edit really kept. submit() compares against this to tell an untouched field from an
        // edited one.
        shown_ = field_->text();
        column->addWidget(field_);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        save_ = new AppButton(AppButton::Variant::Filled, this);
        save_->setObjectName(u"folderNameSave"_s);
        buttons->addWidget(cancel_);
        buttons->addWidget(save_);
        column->addLayout(buttons);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        connect(save_, &QPushButton::clicked, this, [this] { submit(); });
        connect(field_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
        // Comes last, because it writes to the title, the field and both buttons. Called from the
        // constructor, it runs this class's version.
        retranslate();
    }
    QLineEdit* edit() const { return field_->edit(); }

protected:
    void retranslate() override {
        title_->setTexts(initial_.isEmpty() ? l10n::uzRu(u"Yangi kategoriya", u"Новая категория")
                                            : l10n::uzRu(u"Nomini o‘zgartirish", u"Переименовать"));
        field_->setLabel(l10n::uzRu(u"Kategoriya nomi", u"Название категории"));
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        save_->setText(l10n::uzRu(u"Saqlash", u"Сохранить"));
    }

private:
    // Both the save button and the Enter key end here. A stored name of 130 characters shows at
    // most 100; saved untouched, the field still equals shown_, so initial_ goes out instead of
    // the cut text. Once edited, the field's own text is used.
    void submit() {
        // A long name is shown cut; left as shown, the stored one is kept.
        const QString name = (field_->text() == shown_ ? initial_ : field_->text()).trimmed();
        // A name of nothing but spaces trims to empty and leaves the dialog open, so callers never
        // receive an empty name.
        if (!name.isEmpty()) closeDialog(name);
    }
    QString initial_;
    QString shown_;
    SkladDialogTitle* title_;
    TextField* field_;
    AppButton* cancel_;
    AppButton* save_;
};

// Falls back to a general text when the failure carries no message, so an error never shows blank.
// Mind the argument order: tr() takes Russian first here, while uzRu() takes Uzbek first.
QString folderFailureText(const ApiFailure& f) {
    return f.message.isEmpty() ? l10n::tr(u"Не удалось сохранить категорию", u"Kategoriyani saqlab bo‘lmadi")
                               : localizedMessage(f);
}

// Lets the user tick several folders. The choice lives in chosen_ and not in the chips, since the
// chips are thrown away and redrawn whenever the folder list or the language changes. Nothing is
// written to the shop on save: the ids are simply handed back to the caller.
class FolderPickerContent : public DialogContent {
public:
    FolderPickerContent(ProviderContainer& container, QList<qint64> chosen, QString subtitle, QWidget* parent = nullptr)
        : DialogContent(parent), container_(container), chosen_(std::move(chosen)), subtitle_(std::move(subtitle)) {
        setFixedWidth(460);
        auto* column = new QVBoxLayout(this);
        column->setSpacing(14);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        chipsBox_ = new QWidget(this);
        // Chips wrap by their width: long folder names take a line of their own instead of
        // being squeezed four to a row.
        chips_ = new FlowLayout(chipsBox_, 8, 8);
        column->addWidget(chipsBox_);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        cancel_ = new AppButton(AppButton::Variant::Text, this);
        save_ = new AppButton(AppButton::Variant::Filled, this);
        save_->setObjectName(u"folderPickerSave"_s);
        buttons->addWidget(cancel_);
        buttons->addWidget(save_);
        column->addLayout(buttons);
        connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
        // chosen_ is read at the moment of the click, so folders created from inside the dialog
        // are included. An empty list is still a valid variant and so differs from a cancel.
        connect(save_, &QPushButton::clicked, this, [this] { closeDialog(QVariant::fromValue(chosen_)); });
        // Subscribed once chipsBox_ and chips_ exist, because an immediate call goes straight into
        // rebuild(), which uses both.
        subs_ += container_.listen(productFoldersProvider, [this] { rebuild(); }, {.fireImmediately = true});
        retranslate();
    }

protected:
    void retranslate() override {
        title_->setTexts(l10n::uzRu(u"Kategoriya tanlash", u"Выбрать категории"), subtitle_);
        cancel_->setText(l10n::uzRu(u"Bekor qilish", u"Отмена"));
        save_->setText(l10n::uzRu(u"Saqlash", u"Сохранить"));
        // The create button's text is set in rebuild(), so a language change has to redraw the
        // chips too.
        rebuild();
    }

private:
    void rebuild() {
        // takeAt() only detaches the item. The widget belongs to chipsBox_ and the item to no one,
        // so both are deleted here.
        while (QLayoutItem* item = chips_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const AsyncValue<QList<ProductFolder>> folders = container_.read(productFoldersProvider);
        const auto add = [&](QWidget* w) { chips_->addWidget(w); };
        // Without a value no folder chips are drawn, but the create button below is still added.
        if (const QList<ProductFolder>* list = folders.valueIf())
            for (const ProductFolder& f : *list) {
                auto* chip = new AppButton(u'#' + format::displayText(f.name), AppButton::Variant::Chip, chipsBox_);
                // Set before toggled is connected, so drawing the stored choice doesn't run the
                // handler that edits it.
                chip->setChecked(chosen_.contains(f.id));
                // The id is copied because f refers into a list that is gone when rebuild()
                // returns, while the handler runs later.
                const qint64 id = f.id;
                connect(chip, &QPushButton::toggled, this, [this, id](bool on) {
                    // Keeps ids from being added twice and appends in click order. With 3 and 7
                    // chosen, ticking 5 gives 3, 7, 5; unticking 7 then leaves 3, 5.
                    if (on && !chosen_.contains(id)) chosen_ << id;
                    if (!on) chosen_.removeAll(id);
                });
                add(chip);
            }
        auto* create = new AppButton(u"+ "_s + l10n::uzRu(u"Yangi kategoriya", u"Новая категория"),
                                     AppButton::Variant::Outlined, chipsBox_);
        create->setObjectName(u"folderPickerCreate"_s);
        connect(create, &QPushButton::clicked, this, [this] { spawn(createHere(), this); });
        add(create);
    }

    // Creates a folder from within the picker and ticks it at once. The picker may be closed while
    // the name prompt or the write is pending, so the guarded pointer is checked before any member
    // is touched.
    QCoro::Task<> createHere() {
        QPointer<FolderPickerContent> self(this);
        std::optional<ProductFolder> folder = co_await createProductFolder(container_, this);
        if (!self || !folder) co_return;
        if (!chosen_.contains(folder->id)) chosen_ << folder->id;
        // The provider may already have redrawn the list with the new folder, at a time when its
        // id was not in chosen_. Drawing again shows it ticked.
        rebuild();
    }

    // Held by reference: the container has to outlive the dialog.
    ProviderContainer& container_;
    QList<qint64> chosen_;
    QString subtitle_;
    SkladDialogTitle* title_;
    QWidget* chipsBox_;
    FlowLayout* chips_;
    AppButton* cancel_;
    AppButton* save_;
    // Declared last and therefore destroyed first, while the members that rebuild() reads are
    // still there.
    Subscriptions subs_;
};
// As tall as its list asks, so that a short list needs no scrolling; squeezed by the dialog's
// height, it scrolls.
class FolderListScroll : public QScrollArea {
public:
    explicit FolderListScroll(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
    }
    // Asks for the full height of the list plus the frame above and below it, so the dialog grows
    // with the number of rows.
    QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return {inner.width(), inner.height() + 2 * frameWidth()};
    }
    // The lower bound for squeezing: a list that asks for 300 may shrink to 120 and scroll, one
    // that asks for 60 stays at 60. Width 0 lets the dialog decide the width.
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), 120)}; }
};

// Lists the folders with rename and delete buttons. The actions don't touch the rows themselves: a
// new value of productFoldersProvider redraws them through the listener, so the list shows what
// the provider holds and not what was asked for.
class FolderManageContent : public DialogContent {
public:
    FolderManageContent(ProviderContainer& container, QWidget* parent = nullptr)
        : DialogContent(parent), container_(container) {
        setFixedWidth(432);
        auto* column = new QVBoxLayout(this);
        column->setSpacing(12);
        title_ = new SkladDialogTitle(this);
        column->addWidget(title_);
        // Many folders scroll inside the dialog: its button stays in sight.
        auto* scroll = new FolderListScroll(this);
        auto* listBox = new QWidget(scroll);
        list_ = new QVBoxLayout(listBox);
        list_->setContentsMargins(0, 0, 0, 0);
        list_->setSpacing(4);
        scroll->setWidget(listBox);
        listBox->setAutoFillBackground(false);  // setWidget turned it on: the dialog's colour shows through
        // Stretch 1 gives the list the spare height; the empty text and the button row take what
        // they need.
        column->addWidget(scroll, 1);
        empty_ = new QLabel(this);
        empty_->setTextFormat(Qt::PlainText);
        empty_->setWordWrap(true);
        empty_->setAlignment(Qt::AlignCenter);
        empty_->setProperty("role", u"secondaryBody"_s);
        column->addWidget(empty_);
        auto* bottom = new QHBoxLayout();
        bottom->addStretch(1);
        create_ = new AppButton(AppButton::Variant::Filled, this);
        create_->setObjectName(u"folderManageCreate"_s);
        bottom->addWidget(create_);
        column->addLayout(bottom);
        connect(create_, &QPushButton::clicked, this, [this] { spawn(createHere(), this); });
        subs_ += container_.listen(productFoldersProvider, [this] { rebuild(); }, {.fireImmediately = true});
        retranslate();
    }

protected:
    void retranslate() override {
        title_->setTexts(l10n::uzRu(u"Kategoriyalarni sozlash", u"Настроить категории"));
        create_->setText(u"+ "_s + l10n::uzRu(u"Yangi kategoriya", u"Новая категория"));
        empty_->setText(l10n::uzRu(u"Hali kategoriya yo‘q. Mahsulotlarni guruhlash uchun birinchisini yarating.",
                                   u"Категорий пока нет. Создайте первую, чтобы сгруппировать товары."));
        // Row tooltips and product counts are worded in rebuild(), so they are renewed together
        // with the fixed texts.
        rebuild();
    }

private:
    void rebuild() {
        while (QLayoutItem* item = list_->takeAt(0)) {
            // Deleted later rather than at once, since a redraw may be reached from a click on a
            // button in that very row, and the button must live until its signal has returned.
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        const AsyncValue<QList<ProductFolder>> value = container_.read(productFoldersProvider);
        const QList<ProductFolder> folders = value.valueIf() ? *value.valueIf() : QList<ProductFolder>();
        empty_->setVisible(folders.isEmpty());
        for (const ProductFolder& f : folders) {
            auto* row = new QWidget(this);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            auto* texts = new QVBoxLayout();
            auto* name = new QLabel(format::displayText(f.name), row);
            // Names are typed by users: plain text keeps anything that looks like markup from
            // being rendered as such.
            name->setTextFormat(Qt::PlainText);
            name->setProperty("role", u"body"_s);
            auto* count = new QLabel(sklad_texts::statProductsCount(f.productsCount), row);
            count->setProperty("role", u"caption"_s);
            texts->addWidget(name);
            texts->addWidget(count);
            line->addLayout(texts, 1);
            auto* rename = iconButton(u'\ue3c9', u"folderRename"_s, row);
            rename->setToolTip(l10n::uzRu(u"Nomini o‘zgartirish", u"Переименовать"));
            auto* remove = iconButton(u'\ue872', u"folderDelete"_s, row, IconButtonTone::destructive);
            remove->setToolTip(l10n::uzRu(u"O'chirish", u"Удалить"));
            line->addWidget(rename);
            line->addWidget(remove);
            // A copy for the handlers. The loop's reference points into a local list that ends
            // with this call.
            const ProductFolder folder = f;
            connect(rename, &QToolButton::clicked, this, [this, folder] { spawn(renameFolder(folder), this); });
            connect(remove, &QToolButton::clicked, this, [this, folder] { spawn(deleteFolder(folder), this); });
            list_->addWidget(row);
        }
    }

    // The created folder is not needed here, as the new row comes through the provider's listener.
    // Failures are shown by createProductFolder itself.
    QCoro::Task<> createHere() { co_await createProductFolder(container_, this); }

    // Takes the folder by value, so it is kept in the coroutine's frame. A redraw during the wait
    // deletes the row and, with it, the copy held by the click handler.
    QCoro::Task<> renameFolder(ProductFolder folder) {
        // The shop is read before the prompt opens, so the rename goes to the shop in which it was
        // started even if the selection changes meanwhile.
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!shopId) co_return;
        QPointer<FolderManageContent> self(this);
        const std::optional<QString> name = co_await showProductFolderNameDialog(this, folder.name);
        // An unchanged name sends nothing. This works for long names too, because the name dialog
        // returns the stored one when the field was left alone.
        if (!self || !name || *name == folder.name) co_return;
        auto renaming = renameProductFolder(container_, *shopId, folder.id, *name, this);
        const SkladWriteOutcome<> renamed = co_await std::move(renaming);
        // Checked before anything of this object is used: after the write there is no second look
        // at self, and the closed status ends the coroutine without a message.
        if (renamed.status == SkladWriteResult::closed) co_return;
        if (renamed.failure) showError(anchor(), folderFailureText(*renamed.failure));
    }

    // Follows the same steps as renameFolder, with a confirmation in place of the name prompt:
    // shop first, then the question, then the write, then the closed check ahead of the error
    // message.
    QCoro::Task<> deleteFolder(ProductFolder folder) {
        const std::optional<qint64> shopId = selectedShopId(container_.read(selectedShopProvider));
        if (!shopId) co_return;
        QPointer<FolderManageContent> self(this);
        const bool yes = co_await confirm(this, l10n::uzRu(u"Kategoriyalarni sozlash", u"Настроить категории"),
                                          sklad_texts::productFolderDeleteConfirm(format::displayText(folder.name)),
                                          l10n::uzRu(u"O'chirish", u"Удалить"), true);
        if (!yes || !self) co_return;
        auto removing = removeProductFolder(container_, *shopId, folder.id, this);
        const SkladWriteOutcome<> removed = co_await std::move(removing);
        if (removed.status == SkladWriteResult::closed) co_return;
        if (removed.failure) showError(anchor(), folderFailureText(*removed.failure));
    }

    ProviderContainer& container_;
    SkladDialogTitle* title_;
    QVBoxLayout* list_;
    QLabel* empty_;
    AppButton* create_;
    Subscriptions subs_;
};

// A mouse wheel turns only up and down, and the strip of folders has no scroll bar: the turn
// moves the strip sideways, so that folders past its edge can be reached with the mouse.
class SidewaysWheel : public QObject {
public:
    // The bar is kept as a plain pointer, so it must live as long as the filter. The strip makes
    // its scroll area the parent of the filter, which ties the two together.
    SidewaysWheel(QScrollBar* bar, QObject* parent) : QObject(parent), bar_(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            const QPoint turn = static_cast<QWheelEvent*>(event)->angleDelta();
            // Turns with a sideways part are left to the scroll area. With nothing to scroll, the
            // event also goes on as usual.
            if (turn.x() == 0 && turn.y() != 0 && bar_->maximum() > 0) {
                // One notch of a common mouse wheel is 120. At position 200 a notch towards the
                // user (-120) moves to 320, a notch away to 80; the bar itself clamps the value to
                // its range.
                bar_->setValue(bar_->value() - turn.y());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollBar* bar_;
};

}  // namespace

void showProductFolderManageDialog(ProviderContainer& container, QWidget* context) {
    // Without an overlay host around the context nothing opens. The dialog's changes reach others
    // through the provider, so there is no result to wait for.
    if (OverlayHost* host = OverlayHost::of(context))
        host->open(new FolderManageContent(container), {.width = 480, .maxWidth = 480});
}

// The initial name is taken by value so that it survives in the coroutine's frame. The context is
// used only to find the host, before the wait, and is not touched afterwards.
QCoro::Task<std::optional<QString>> showProductFolderNameDialog(QWidget* context, QString initialName) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new FolderNameContent(initialName);
    OverlayDialog* dialog = host->open(content, {.initialFocus = content->edit()});
    const QVariant result = co_await dialog->result();
    // An invalid variant means the dialog closed without a name. submit() always passes a
    // non-empty string, so the two can't be confused.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toString();
}

// The whole creation flow: take the shop, ask for the name, write, report a failure. A caller gets
// a folder only when the write succeeded, and needn't show errors itself.
QCoro::Task<std::optional<ProductFolder>> createProductFolder(ProviderContainer& container, QWidget* context) {
    const std::optional<qint64> shopId = selectedShopId(container.read(selectedShopProvider));
    if (!shopId) co_return std::nullopt;
    // Tells after the prompt whether the asking widget still exists. If it is gone, nothing is
    // written, even though a name was entered.
    QPointer<QWidget> view(context);
    const std::optional<QString> name = co_await showProductFolderNameDialog(context);
    if (!name || !view) co_return std::nullopt;
    auto creating = addProductFolder(container, *shopId, *name, view.data());
    const SkladWriteOutcome<ProductFolder> created = co_await std::move(creating);
    if (created.status == SkladWriteResult::closed) co_return std::nullopt;
    if (created.failure) {
        showError(view, folderFailureText(*created.failure));
        co_return std::nullopt;
    }
    co_return created.value;
}

QCoro::Task<std::optional<QList<qint64>>> showProductFolderPickerDialog(ProviderContainer& container, QWidget* context,
                                                                        QList<qint64> preselected, QString subtitle) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) co_return std::nullopt;
    auto* content = new FolderPickerContent(container, std::move(preselected), std::move(subtitle));
    OverlayDialog* dialog = host->open(content, {.width = 508, .maxWidth = 560});
    const QVariant result = co_await dialog->result();
    // Tests validity, not emptiness: saving with nothing ticked gives a valid empty list, which a
    // caller may take as "remove from all folders", while a cancel gives none.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.value<QList<qint64>>();
}

ProductFolderBar::ProductFolderBar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), clock_(container.read(clockProvider)) {
    setObjectName(u"productFolderBar"_s);
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* strip = new QWidget(scroll);
    line_ = new QHBoxLayout(strip);
    line_->setContentsMargins(0, 0, 0, 0);
    line_->setSpacing(8);
    // This stretch stays the last item of the line and pushes the chips to the left. setFolders
    // counts on it when it works out where to insert.
    line_->addStretch(1);
    scroll->setWidget(strip);
    // The filter sits on the viewport, where wheel events arrive. Installed after the scroll
    // area's own filter, it sees them first.
    scroll->viewport()->installEventFilter(new SidewaysWheel(scroll->horizontalScrollBar(), scroll));
    row->addWidget(scroll, 1);
    settings_ = iconButton(icons::tune, u"folderSettings"_s, this);
    row->addWidget(settings_);
    connect(settings_, &QToolButton::clicked, this, &ProductFolderBar::settingsRequested);
}

// Replaces all chips with ones for the given state. The texts and the tooltip are also set here,
// so after a language change the strip needs another call.
void ProductFolderBar::setFolders(const QList<ProductFolder>& folders, std::optional<qint64> selected, bool mayManage) {
    // A chip may be the sender of the click that led here. A hidden chip with the focus would
    // hand it on to the next one, and the strip would scroll to that one, cutting off the first.
    const bool hadFocus = std::any_of(chips_.begin(), chips_.end(), [](AppButton* c) { return c->hasFocus(); });
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    for (AppButton* chip : chips_) {
        chip->hide();
        // Taking the old chips out leaves just the stretch in the line, so the new ones start at
        // index 0.
        line_->removeWidget(chip);
        chip->deleteLater();
    }
    chips_.clear();
    // With the manage right the strip shows even without folders, because its settings button
    // leads to creating the first one.
    setVisible(!folders.isEmpty() || mayManage);
    settings_->setVisible(mayManage);
    settings_->setToolTip(l10n::uzRu(u"Kategoriyalarni sozlash", u"Настроить категории"));
    const auto add = [this, mayManage](const QString& text, bool checked, std::optional<qint64> id) {
        auto* chip = new AppButton(text, AppButton::Variant::Chip, line_->parentWidget());
        chip->setChecked(checked);
        if (mayManage) {
            // Holding a chip opens the folder settings, as the settings button does.
            auto* hold = new LongPress(clock_, chip);
            connect(hold, &LongPress::held, this, &ProductFolderBar::settingsRequested);
        }
        // Bound to clicked and not to toggled, so the setChecked calls here don't emit a choice.
        // The id is sent alike for a selected and an unselected chip; the receiver decides what a
        // repeated click means.
        connect(chip, &QPushButton::clicked, this, [this, chip, id] {
            // A receiver may call setFolders at once and retire this chip. deleteLater keeps it
            // alive for the line that follows.
            emit folderChosen(id);
            chip->setChecked(!chip->isChecked());  // the query decides; the strip is rebuilt from it
        });
        // Inserts in front of the stretch: with the stretch alone count() is 1 and the chip goes
        // to index 0, the next one to index 1.
        line_->insertWidget(line_->count() - 1, chip);
        chips_ << chip;
    };
    // The chip for all products carries no id and is checked when no folder is selected.
    add(l10n::uzRu(u"Barchasi", u"Все"), !selected, std::nullopt);
    for (const ProductFolder& f : folders)
        add(format::displayText(f.name) + u" · "_s + QString::number(f.productsCount), selected == f.id, f.id);
    // Gives the focus back to the checked chip. If the selected folder is no longer in the list,
    // no chip is checked and the strip itself keeps the focus.
    if (hadFocus)
        for (AppButton* chip : chips_)
            if (chip->isChecked()) chip->setFocus(Qt::OtherFocusReason);
}
