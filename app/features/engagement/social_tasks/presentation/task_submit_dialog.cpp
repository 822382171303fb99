/*
 * Builds the dialog that collects proof for one task, with an optional handle, a note and
 * screenshots, and sends it. The picked paths in images_ decide which tiles exist: renderTiles()
 * brings the widgets in line with them and ends in render(), which applies busy_ and error_ to the
 * controls. submit() checks the input and sets busy_ before runSubmit() sends; a failure returns
 * the form to the user, a success closes the dialog with true. openTaskSubmitDialog() puts the
 * dialog into the overlay host, and showTaskSubmitDialog() waits for its result as a bool.
 */
#include "features/engagement/social_tasks/presentation/task_submit_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "core/uploads/file_pickers.h"
#include "features/engagement/social_tasks/presentation/social_task_widgets.h"
#include "features/engagement/social_tasks/social_tasks_controller.h"
#include "features/engagement/social_tasks/social_tasks_texts.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/glyph_icon.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_lines.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace socialtasks {

// runPick() reads the picker from the container on each pick instead of calling the upload code
// itself, so the function the container supplies decides where the paths come from.
const Provider<TaskProofPicker> taskProofPickerProvider([](Ref) {
    return TaskProofPicker{[](QWidget* parent) { return uploads::pickImages(parent, true); }};
});

namespace {

// FitScroll measures the form's height at this width, and openTaskSubmitDialog() derives the
// dialog's width from it, so both follow a change here.
constexpr int contentWidth = 520;
constexpr int tileSize = 88;

// The dark round cross in a picture's corner.
class RemoveButton : public QAbstractButton {
public:
    explicit RemoveButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the cross, but a mouse click on it doesn't take the focus away from the
        // field being edited.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(hasFocus() ? QPen(AppColors::primaryColor(), 2) : Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, isEnabled() ? 138 : 70));
        // The 1 px inset leaves room for the outer half of the 2 px focus ring, which the widget's
        // edge would otherwise cut off.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        p.setFont(theme::iconFont(16));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::close)));
    }
};

// One picked screenshot, cropped to fill the tile.
class ImageTile : public QWidget {
public:
    ImageTile(const QString& path, QWidget* parent) : QWidget(parent), path_(path) {
        setObjectName(u"proofTile"_s);
        setFixedSize(tileSize, tileSize);
        setToolTip(path);
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Decodes to just cover twice the tile size, so the tile doesn't keep a full-size
        // screenshot in memory: 4000 x 3000 becomes 234 x 176. The bound is square, so a rotation
        // by the auto transform still leaves both sides large enough. If the size can't be read
        // beforehand, the picture is decoded unscaled.
        if (size.isValid())
            reader.setScaledSize(size.scaled(QSize(tileSize, tileSize) * 2, Qt::KeepAspectRatioByExpanding));
        image_ = reader.read();
        remove = new RemoveButton(this);
        remove->setObjectName(u"proofRemove"_s);
        remove->move(tileSize - 24 - 4, 4);
    }
    QString path() const { return path_; }
    RemoveButton* remove;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        p.setClipPath(clip);
        // A file that could not be decoded leaves a null image; its tile shows a glyph and can
        // still be removed.
        if (image_.isNull()) {
            p.fillRect(rect(), AppTheme::colors().surfaceLowest);
            p.setFont(theme::iconFont(32));
            p.setPen(AppColors::muted());
            p.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::image)));
            return;
        }
        // Scales the picture to cover the tile and centres it, and the clip cuts off the overhang.
        // A 234 x 176 image is drawn at 117 x 88 with its left edge at -14.
        const QSize scaled = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        p.drawImage(target, image_);
    }

private:
    QString path_;
    QImage image_;
};

// The outlined tile that adds pictures.
class AddTile : public QAbstractButton {
public:
    // Painted in two lines under the glyph; not the button's text, which would ask for one line.
    void setLabel(const QString& label) {
        label_ = label;
        // The button's own text stays empty, so the accessible name is what carries the label to
        // screen readers.
        setAccessibleName(label);
        setToolTip(label);
        update();
    }
    QString label() const { return label_; }

    explicit AddTile(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(u"proofAddTile"_s);
        setFixedSize(tileSize, tileSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Return and Enter click the tile and stop here; other keys, Space among them, go to
        // QAbstractButton.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeColors& colors = AppTheme::colors();
        const QColor ink = isEnabled() ? AppColors::primaryColor() : colors.secondaryText;
        p.setPen(QPen(hasFocus() ? AppColors::primaryColor() : colors.outline, hasFocus() ? 2 : 1));
        p.setBrush(underMouse() && isEnabled() ? withAlpha(AppColors::primaryColor(), 0.05) : QColor(Qt::transparent));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        p.setFont(theme::iconFont(26));
        p.setPen(ink);
        p.drawText(QRect(0, 12, width(), 30), Qt::AlignCenter, QString(QChar(icons::addPhoto)));
        p.setFont(theme::uiFont(11, QFont::Medium));
        p.drawText(QRect(4, 44, width() - 8, height() - 48), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   label_);
    }

private:
    QString label_;
};

// A scrolled column as tall as its content, up to what the window leaves.
class FitScroll : public QScrollArea {
public:
    explicit FitScroll(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::NoFocus);
        setProperty("role", u"clearScroll"_s);
    }
    QSize sizeHint() const override {
        QWidget* body = widget();
        if (!body) return QScrollArea::sizeHint();
        // Wrapped labels and flowing tiles need more height the narrower they get, so the body is
        // asked for its height at the dialog's content width rather than for a plain hint.
        const int h = body->hasHeightForWidth() ? body->heightForWidth(contentWidth) : body->sizeHint().height();
        return {contentWidth, h};
    }
    // The low minimum lets the surrounding layout squeeze the column below its content height on a
    // small window, and the rest is then scrolled.
    QSize minimumSizeHint() const override { return {contentWidth, 120}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The body gets a layout request when its content changes, for example when the tiles wrap
        // or the error appears. Passing it on makes the layout above ask sizeHint() again, so the
        // column follows its content.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

}  // namespace

// Creates the widgets in display order but leaves the translated texts to retranslate(). The
// reward chip, description, link buttons and handle field exist only when the arguments call for
// them, so other methods must test those pointers before use.
TaskSubmitDialog::TaskSubmitDialog(ProviderContainer& container, TaskSubmitArgs args, QWidget* parent)
    : DialogContent(parent), container_(container), args_(std::move(args)) {
    setObjectName(u"taskSubmitDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* head = new QHBoxLayout();
    head->setSpacing(12);
    title_ = wrappedTextLabel(u"dialogTitle"_s, this);
    title_->setObjectName(u"taskSubmitTitle"_s);
    title_->setText(args_.title);
    head->addWidget(title_, 1);
    if (args_.rewardAmount > 0) {
        reward_ = new TintChip(this);
        reward_->setObjectName(u"taskSubmitReward"_s);
        reward_->set(rewardText(args_.rewardAmount), rewardGreen());
        head->addWidget(reward_, 0, Qt::AlignTop);
    }
    column->addLayout(head);

    auto* scroll = new FitScroll(this);
    scroll_ = scroll;
    auto* body = new QWidget(scroll);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    if (const QString text = args_.description.value_or(QString()); !text.isEmpty()) {
        description_ = wrappedTextLabel(u"secondaryBody"_s, body);
        description_->setObjectName(u"taskSubmitDescription"_s);
        description_->setText(text);
        form->addWidget(description_);
        form->addSpacing(12);
    }
    const QString target = args_.targetUrl.value_or(QString());
    const QString video = args_.howToVideoUrl.value_or(QString());
    // The row is built only if there is at least one link to show. Each button's handler keeps its
    // own copy of the address.
    if (!target.isEmpty() || !video.isEmpty()) {
        auto* links = new QWidget(body);
        auto* row = new FlowLayout(links, 8, 8);
        row->setContentsMargins(0, 0, 0, 0);
        if (!target.isEmpty()) {
            doAction_ = new AppButton(AppButton::Variant::Filled, links);
            doAction_->setObjectName(u"taskSubmitDoAction"_s);
            doAction_->setIcon(glyphIcon(icons::openInNew, AppColors::primaryColor(), 18));
            styleTonalIn(doAction_, AppColors::primaryColor());
            connect(doAction_, &QPushButton::clicked, this, [this, target] { openTaskLink(this, container_, target); });
            row->addWidget(doAction_);
        }
        if (!video.isEmpty()) {
            video_ = new AppButton(AppButton::Variant::Outlined, links);
            video_->setObjectName(u"taskSubmitVideo"_s);
            video_->setIcon(glyphIcon(icons::play, AppColors::primaryColor(), 18));
            connect(video_, &QPushButton::clicked, this, [this, video] { openTaskLink(this, container_, video); });
            row->addWidget(video_);
        }
        form->addWidget(links);
    }
    form->addSpacing(16);
    // submit() reads handle_ under this same flag without testing the pointer, so the two
    // conditions must stay the same.
    if (args_.requireHandle) {
        handle_ = new TextField(body);
        handle_->setObjectName(u"taskSubmitHandle"_s);
        handle_->prefixEdit()->setPrefix(u"@"_s);
        handle_->setPlaceholder(u"username"_s);
        handle_->edit()->setObjectName(u"taskSubmitHandleEdit"_s);
        form->addWidget(handle_);
        form->addSpacing(12);
    }
    noteLabel_ = plainLabel(u"inputLabel"_s, body);
    form->addWidget(noteLabel_);
    form->addSpacing(6);
    note_ = new QPlainTextEdit(body);
    note_->setObjectName(u"taskSubmitNote"_s);
    // Tab moves on to the next control instead of typing a tab character into the note.
    note_->setTabChangesFocus(true);
    fitTextLines(note_, 3);
    form->addWidget(note_);
    form->addSpacing(12);
    tilesBox_ = new QWidget(body);
    tilesBox_->setObjectName(u"taskSubmitTiles"_s);
    auto* tiles = new FlowLayout(tilesBox_, 8, 8);
    tiles->setContentsMargins(0, 0, 0, 0);
    auto* add = new AddTile(tilesBox_);
    connect(add, &QAbstractButton::clicked, this, [this] { pickImages(); });
    addTile_ = add;
    tiles->addWidget(addTile_);
    form->addWidget(tilesBox_);
    errorLabel_ = wrappedTextLabel(u"error"_s, body);
    errorLabel_->setObjectName(u"taskSubmitError"_s);
    form->addSpacing(12);
    form->addWidget(errorLabel_);
    form->addStretch(1);
    scroll->setWidget(body);
    body->installEventFilter(scroll);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    actions->addStretch(1);
    cancel_ = new AppButton(AppButton::Variant::Text, this);
    cancel_->setObjectName(u"taskSubmitCancel"_s);
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(false); });
    actions->addWidget(cancel_);
    send_ = new AppButton(AppButton::Variant::Filled, this);
    send_->setObjectName(u"taskSubmitSend"_s);
    send_->setIcon(glyphIcon(icons::upload, Qt::white, 18));
    send_->setMinimumWidth(132);
    connect(send_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(send_);
    column->addLayout(actions);

    // Has to come last: it fills in the texts and calls render(), and both use the note, tiles,
    // error label and buttons without a null check.
    retranslate();
}

QList<QWidget*> TaskSubmitDialog::imageTiles() const { return tiles_; }

void TaskSubmitDialog::retranslate() {
    const TasksText t;
    if (doAction_) doAction_->setText(t.doAction());
    if (video_) video_->setText(t.howToVideo());
    if (handle_) {
        handle_->setLabel(t.usernameLabel());
        handle_->setHelp(t.usernameHelper());
    }
    noteLabel_->setText(t.noteLabel());
    note_->setPlaceholderText(t.noteHint());
    // The cast holds because the constructor stores nothing but an AddTile in addTile_.
    static_cast<AddTile*>(addTile_)->setLabel(t.addImage());
    cancel_->setText(l10n::tr(u"Отмена", u"Bekor qilish"));
    send_->setText(t.submit());
    render();
}

void TaskSubmitDialog::keyPressEvent(QKeyEvent* event) {
    // A click outside never closes the proof; Esc does, as Cancel, unless a send runs.
    if (event->key() == Qt::Key_Escape) {
        if (!busy_) closeDialog(false);
        // Accepted even while a send runs and nothing closes, so the key doesn't travel on to a
        // parent widget.
        event->accept();
        return;
    }
    DialogContent::keyPressEvent(event);
}

void TaskSubmitDialog::render() {
    // Must be worked out before the label is changed, since it compares against the text on
    // screen. Pressing send twice without pictures scrolls to the message once, while a send that
    // starts hides the label first, so the same failure after it counts as new.
    const bool newError = error_.has_value() && (errorLabel_->isHidden() || errorLabel_->text() != *error_);
    errorLabel_->setText(error_.value_or(QString()));
    errorLabel_->setVisible(error_.has_value());
    // On a low window the message sits below the fold: bring it up once laid out.
    if (newError)
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<TaskSubmitDialog>(this)] {
                // This runs later from the event loop, when the dialog may be gone or the error
                // already cleared, so both are checked again.
                if (self && !self->errorLabel_->isHidden())
                    self->scroll_->ensureWidgetVisible(self->errorLabel_, 0, 12);
            },
            Qt::QueuedConnection);
    if (handle_) handle_->edit()->setEnabled(!busy_);
    note_->setEnabled(!busy_);
    addTile_->setEnabled(!busy_);
    // At the limit the tile for adding disappears, and it returns once a picture is removed.
    addTile_->setVisible(images_.size() < maxProofImages);
    for (QWidget* tile : std::as_const(tiles_)) static_cast<ImageTile*>(tile)->remove->setEnabled(!busy_);
    cancel_->setEnabled(!busy_);
    send_->setBusy(busy_);
}

// Rebuilds the tile row from images_, reusing tiles whose path is still listed so their pictures
// aren't decoded again. Removing b from a, b, c keeps the widgets of a and c, drops that of b and
// lays out a, c and the add tile.
void TaskSubmitDialog::renderTiles() {
    auto* layout = static_cast<FlowLayout*>(tilesBox_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    QList<QWidget*> kept;
    for (QWidget* tile : std::as_const(tiles_)) {
        if (images_.contains(static_cast<ImageTile*>(tile)->path()))
            kept << tile;
        else
            tile->deleteLater();
    }
    tiles_.clear();
    for (const QString& path : std::as_const(images_)) {
        ImageTile* tile = nullptr;
        for (QWidget* w : std::as_const(kept))
            if (static_cast<ImageTile*>(w)->path() == path) tile = static_cast<ImageTile*>(w);
        if (!tile) {
            tile = new ImageTile(path, tilesBox_);
            connect(tile->remove, &QAbstractButton::clicked, this, [this, path] { removeImage(path); });
            tile->show();
        }
        layout->addWidget(tile);
        tiles_ << tile;
    }
    // Added after the pictures to stay at the end of the row. render() follows because new tiles
    // need the current busy state and the limit may have been reached or left.
    layout->addWidget(addTile_);
    render();
}

void TaskSubmitDialog::pickImages() {
    if (busy_) return;
    if (images_.size() >= maxProofImages) {
        error_ = TasksText().maxImages();
        render();
        return;
    }
    spawn(runPick(), this);
}

QCoro::Task<void> TaskSubmitDialog::runPick() {
    // The dialog can be destroyed while the picker is open, so after the wait this pointer is
    // tested before a member is touched.
    QPointer<TaskSubmitDialog> self(this);
    const TaskProofPicker picker = container_.read(taskProofPickerProvider);
    auto picking = picker.pick(this);
    const QStringList picked = co_await std::move(picking);
    // The order matters: hasClosed() may only be called on a living dialog. An empty list leaves
    // the pictures and any message as they were.
    if (!self || hasClosed() || picked.isEmpty()) co_return;
    for (const QString& path : picked) {
        // Checked for each path, so a large selection is taken in part: with one place free and
        // three new paths, the first is added, the second sets the message and the loop ends.
        if (images_.size() >= maxProofImages) {
            error_ = TasksText().maxImages();
            break;
        }
        // Paths stay unique in images_. renderTiles() relies on this, as it finds tiles by path
        // and a repeated one would put the same widget into the row twice.
        if (!images_.contains(path)) images_ << path;
    }
    renderTiles();
}

void TaskSubmitDialog::removeImage(const QString& path) {
    // An unknown path changes nothing and skips the rebuild.
    if (busy_ || !images_.removeOne(path)) return;
    renderTiles();
}

// Checks the handle first, then the pictures, and stops at the first problem, so one message shows
// at a time. The note is optional and is trimmed before sending.
void TaskSubmitDialog::submit() {
    if (busy_) return;
    const TasksText t;
    // Stays without a value when the task needs no handle, which differs from an empty handle:
    // that one is refused below.
    std::optional<QString> handle;
    if (args_.requireHandle) {
        handle = normalizedHandle(handle_->text());
        if (handle->isEmpty()) {
            error_ = t.usernameRequired();
            render();
            return;
        }
    }
    if (images_.isEmpty()) {
        error_ = t.proofsRequired();
        render();
        return;
    }
    // Set before the coroutine starts, so a second click finds busy_ and returns. render() then
    // locks the fields and removes the previous error.
    busy_ = true;
    error_.reset();
    render();
    spawn(runSubmit(std::move(handle), note_->toPlainText().trimmed()), this);
}

QCoro::Task<void> TaskSubmitDialog::runSubmit(std::optional<QString> handle, QString note) {
    QPointer<TaskSubmitDialog> self(this);
    auto sending = submitProof(container_, args_.taskId, std::move(handle), std::move(note), images_);
    const ApiResult<std::optional<SocialTaskSubmission>> result = co_await std::move(sending);
    // The dialog may have been closed or destroyed during the send; the result is then dropped
    // without a message.
    if (!self || hasClosed()) co_return;
    if (result.isFailure()) {
        // The handle, note and pictures are left in place, so unlocking the form is enough for the
        // user to try again.
        busy_ = false;
        error_ = result.failure().message;
        render();
        co_return;
    }
    // Taken before closing, because the success message has to appear on a widget that outlives
    // this dialog.
    QWidget* below = anchor();
    closeDialog(true);
    if (below) showSuccess(below, TasksText().submitted());
}

// Returns null when the context has no overlay host; the check comes before the dialog is created,
// so nothing is left to clean up.
TaskSubmitDialog* openTaskSubmitDialog(QWidget* context, ProviderContainer& container, TaskSubmitArgs args) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* content = new TaskSubmitDialog(container, std::move(args));
    // The handle field gets the initial focus if the task asks for one; otherwise no widget is
    // named.
    host->open(content, {.dismissible = false,
                         .width = contentWidth + 48,
                         .maxWidth = contentWidth + 48,
                         .initialFocus = content->handleField() ? content->handleField()->edit() : nullptr});
    return content;
}

// Finishes when the dialog closes. The value given to closeDialog() arrives as the result: true
// after an accepted send, false after Cancel or Esc. A dialog that could not be opened, or a close
// without a value, also counts as false.
QCoro::Task<bool> showTaskSubmitDialog(QWidget* context, ProviderContainer& container, TaskSubmitArgs args) {
    TaskSubmitDialog* content = openTaskSubmitDialog(context, container, std::move(args));
    if (!content) co_return false;
    OverlayDialog* dialog = content->dialog();
    if (!dialog) co_return false;
    const QVariant result = co_await dialog->result();
    co_return result.isValid() && result.toBool();
}

// Not a coroutine itself: it moves the offer into the arguments and returns the other function's
// task. With requireHandle false, no handle field is shown and the proof goes out without a
// handle.
QCoro::Task<bool> offerTaskProof(QWidget* context, ProviderContainer& container, TaskProofOffer offer) {
    return showTaskSubmitDialog(context, container,
                                TaskSubmitArgs{.taskId = offer.taskId,
                                               .title = std::move(offer.title),
                                               .description = std::move(offer.description),
                                               .targetUrl = std::move(offer.targetUrl),
                                               .howToVideoUrl = std::move(offer.howToVideoUrl),
                                               .rewardAmount = offer.rewardAmount,
                                               .requireHandle = false});
}

}  // namespace socialtasks
