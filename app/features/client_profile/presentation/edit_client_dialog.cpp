/*
 * Builds the form for one client's card, looks up whether a typed phone is taken, and saves the
 * result. The constructor fills the fields; from then on render() derives the changing parts from
 * three pieces of state: the duplicate's name, the chosen point and the saving flag. Code that
 * changes one of them calls render() afterwards. Phone edits pass through a timer to an
 * asynchronous lookup, and submit() validates before it starts an asynchronous save. Both answers
 * arrive later, so a counter drops outdated lookups and the saving flag stops a second save.
 */
#include "features/client_profile/presentation/edit_client_dialog.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/client_profile/client_profile_controller.h"
#include "features/client_profile/presentation/location_picker.h"
#include "shared/format/display_text.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/feedback.h"
#include "shared/widgets/labels.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/prefix_line_edit.h"
#include "shared/widgets/profile_widgets.h"
#include "theme/app_colors.h"
#include "theme/fonts.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "theme/icons.h"

using namespace Qt::StringLiterals;

namespace {
namespace editclient {

// Compared with QString::size(), which counts UTF-16 units, so a character outside the basic
// plane, such as most emoji, uses up two.
constexpr int aboutLimit = 2000;
constexpr char16_t addLocationGlyph = 0xe567;

QString digitsOf(const QString& text) {
    QString out;
    for (const QChar c : text)
        if (c.isDigit()) out += c;
    return out;
}

// QFrame has no clicked signal, so the row takes a callback. That also spares this local class a
// Q_OBJECT macro and its moc output.
class LocationRow : public QFrame {
public:
    using QFrame::QFrame;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QFrame::mouseReleaseEvent(event);
        // The onClick test matters because calling an empty std::function throws.
        if (event->button() == Qt::LeftButton && isEnabled() && onClick) onClick();
    }
};

}  // namespace editclient
}  // namespace

// "+998901234567" gives 12 digits starting with 998 and becomes "901234567", which fits behind the
// field's fixed "+998 ". Digits of any other length come back whole, and a missing phone gives an
// empty text.
QString localClientPhone(const std::optional<QString>& phone) {
    const QString digits = editclient::digitsOf(phone.value_or(QString()));
    if (digits.size() == 12 && digits.startsWith(u"998"_s)) return digits.mid(3);
    return digits;
}

QString reformatClientPhone(const QString& text) {
    QString t = text;
    t.remove(u'-').remove(u'(').remove(u')');
    t.remove(QRegularExpression(u"\\s"_s));
    // Measured while a plus is still in the text: "+998 (90) 123-45-67" shrinks to 13 characters
    // here and takes the first branch, while its bare form has 12 digits. "901234567" measures 9
    // and gets the country code.
    const qsizetype n = t.size();
    QString bare = t;
    bare.remove(u'+');
    if (n >= 12) return u"+"_s + bare;
    if (n < 9) return bare;
    return u"+998"_s + bare;
}

// info_ is declared before the coordinates and so is initialised first. They must read info_, not
// the parameter, which has been moved from by then.
EditClientDialog::EditClientDialog(ProviderContainer& container, qint64 clientId, ClientInfo info, QWidget* parent)
    : DialogContent(parent),
      container_(container),
      clientId_(clientId),
      info_(std::move(info)),
      latitude_(info_.latitude),
      longitude_(info_.longitude) {
    setObjectName(u"editClientDialog"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_ = plainLabel(u"dialogTitle"_s, this);
    column->addWidget(title_);
    warningLabel_ = plainLabel({}, nullptr, true);
    warning_ = new NoteBox(warningLabel_, AppColors::errorColor(), icons::warningFilled, this);
    warning_->setObjectName(u"duplicateWarning"_s);
    column->addWidget(warning_);

    nameLabel_ = plainLabel(u"inputLabel"_s, this);
    name_ = new QLineEdit(this);
    name_->setObjectName(u"clientName"_s);
    name_->setText(format::displayText(info_.name.value_or(QString())));
    column->addWidget(nameLabel_);
    column->addWidget(name_);

    phoneLabel_ = plainLabel(u"inputLabel"_s, this);
    phone_ = new PrefixLineEdit(this);
    phone_->setObjectName(u"clientPhone"_s);
    phone_->setPrefix(u"+998 "_s);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Set before textChanged is connected, so opening the dialog schedules no duplicate lookup.
    phone_->setText(localClientPhone(info_.phone));
    phone_->setEnabled(!isPhoneLocked());
    connect(phone_, &QLineEdit::textChanged, this, [this] {
        PhoneField::normalise(phone_, 12, false);
        onPhoneChanged();
    });
    phoneHelp_ = plainLabel(u"caption"_s, this, true);
    phoneHelp_->setMaximumHeight(phoneHelp_->fontMetrics().lineSpacing() * 2 + 4);
    phoneHelp_->setVisible(isPhoneLocked());
    column->addWidget(phoneLabel_);
    column->addWidget(phone_);
    column->addWidget(phoneHelp_);

    aboutLabel_ = plainLabel(u"inputLabel"_s, this);
    about_ = new QPlainTextEdit(this);
    about_->setObjectName(u"clientAbout"_s);
    // Loaded before the handler below is connected, so the limit has to be applied here as well.
    about_->setPlainText(info_.about.value_or(QString()).left(editclient::aboutLimit));
    const int line = about_->fontMetrics().lineSpacing();
    about_->setMinimumHeight(line * 2 + 16);
    about_->setMaximumHeight(line * 4 + 16);
    aboutCounter_ = plainLabel(u"caption"_s, this);
    aboutCounter_->setAlignment(Qt::AlignRight);
    connect(about_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = about_->toPlainText();
        if (text.size() > editclient::aboutLimit) {
            // setPlainText() would emit textChanged again and re-enter this handler. It also puts
            // the cursor at the start, hence the move to the end, so that typing goes on where it
            // was.
            const QSignalBlocker block(about_);
            about_->setPlainText(text.left(editclient::aboutLimit));
            about_->moveCursor(QTextCursor::End);
        }
        // Reads the field again instead of using text, which may be longer than what was kept:
        // after pasting 2100 units the counter shows 2000 / 2000.
        aboutCounter_->setText(QString::number(about_->toPlainText().size()) + u" / "_s +
                               QString::number(editclient::aboutLimit));
    });
    column->addWidget(aboutLabel_);
    column->addWidget(about_);
    column->addWidget(aboutCounter_);

    locationCaption_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(locationCaption_);
    auto* row = new editclient::LocationRow(this);
    row->setObjectName(u"locationRow"_s);
    row->setCursor(Qt::PointingHandCursor);
    row->setProperty("role", u"outlinedRow"_s);
    // Capturing this is sound because the row is a child of the dialog and is destroyed with it.
    row->onClick = [this] { pickLocation(); };
    auto* rowLayout = new QHBoxLayout(row);
    locationIcon_ = plainLabel({}, row);
    locationIcon_->setFont(theme::iconFont(20));
    locationText_ = plainLabel(u"body"_s, row);
    locationText_->setObjectName(u"locationText"_s);
    clearLocation_ = new QToolButton(row);
    clearLocation_->setObjectName(u"clearLocation"_s);
    clearLocation_->setAutoRaise(true);
    clearLocation_->setText(u"×"_s);
    // Clears only the dialog's copy of the point; nothing is sent until submit().
    connect(clearLocation_, &QToolButton::clicked, this, [this] { setPoint(std::nullopt, std::nullopt); });
    chevron_ = plainLabel({}, row);
    chevron_->setFont(theme::iconFont(20));
    chevron_->setText(QString(QChar(icons::chevronRight)));
    rowLayout->addWidget(locationIcon_);
    rowLayout->addWidget(locationText_, 1);
    rowLayout->addWidget(clearLocation_);
    rowLayout->addWidget(chevron_);
    locationRow_ = row;
    column->addWidget(row);

    error_ = plainLabel(u"body"_s, this, true);
    error_->setObjectName(u"editError"_s);
    setTone(error_, u"danger"_s);
    column->addWidget(error_);
    const DialogActionRow actions = dialogActionRow(this, u"saveClient"_s);
    cancel_ = actions.cancel;
    save_ = actions.primary;
    connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
    connect(save_, &QPushButton::clicked, this, [this] { submit(); });
    column->addLayout(actions.row);
    error_->hide();
    // Needs every widget above to exist, since it sets their texts and ends in render().
    retranslate();
    // The note was loaded before its handler was connected, so the signal is raised once by hand
    // to give the counter its first text.
    emit about_->textChanged();
}

// Ends in render() because the warning and the location line also hold translated text but depend
// on state. The typed values are left alone.
void EditClientDialog::retranslate() {
    title_->setText(u"Mijoz profilini tahrirlash"_s);
    nameLabel_->setText(l10n::tr(u"Имя клиента", u"Mijozning ismi"));
    phoneLabel_->setText(l10n::tr(u"Номер клиента", u"Mijozning raqami"));
    phoneHelp_->setText(l10n::tr(u"Привязан к аккаунту Bexlora — номер телефона изменить нельзя",
                                 u"Bexlora akkauntiga ulangan — telefon raqamini o'zgartirib bo'lmaydi"));
    aboutLabel_->setText(l10n::tr(u"О клиенте", u"Mijoz haqida"));
    about_->setPlaceholderText(
        l10n::tr(u"Дополнительная информация (необязательно)", u"Qo‘shimcha ma’lumot (ixtiyoriy)"));
    locationCaption_->setText(l10n::tr(u"Локация клиента", u"Mijozning lokatsiyasi"));
    cancel_->setText(l10n::tr(u"Отменить", u"Bekor qilish"));
    save_->setText(l10n::tr(u"Обновить профиль", u"Tahrirlashni tasdiqlash"));
    render();
}

QString EditClientDialog::warningText() const { return warningLabel_->text(); }

// Safe to repeat, as it only copies state into widgets. warning_name_ has three cases: no value
// hides the box, an empty name shows the warning alone, and any other name is added in brackets.
void EditClientDialog::render() {
    warning_->setVisible(warning_name_.has_value());
    if (warning_name_)
        warningLabel_->setText(
            l10n::tr(u"С этим номером уже сохранён другой ваш клиент!",
                     u"Bu raqam bilan boshqa mijozingiz ham saqlangan!") +
            (warning_name_->isEmpty() ? QString() : u" ("_s + format::displayText(*warning_name_) + u')'));
    // Both coordinates are needed; with only one of them the row reads as having no location.
    const bool hasPoint = latitude_ && longitude_;
    locationIcon_->setText(QString(QChar(hasPoint ? icons::location : editclient::addLocationGlyph)));
    setTone(locationIcon_, hasPoint ? u"danger"_s : QString());
    locationText_->setText(hasPoint ? coordinateText({*latitude_, *longitude_})
                                    : l10n::tr(u"Локация не задана", u"Lokatsiya belgilanmagan"));
    clearLocation_->setVisible(hasPoint);
    chevron_->setVisible(!hasPoint);
    // Disabling the row also disables the clear button inside it, so the point can't be changed by
    // mouse during a save.
    locationRow_->setEnabled(!saving_);
    save_->setBusy(saving_);
    cancel_->setEnabled(!saving_);
}

void EditClientDialog::setPoint(std::optional<double> latitude, std::optional<double> longitude) {
    latitude_ = latitude;
    longitude_ = longitude;
    render();
}

// Opens the picker at the present point. A pick replaces that point through setPoint(); an empty
// result leaves it as it was.
void EditClientDialog::pickLocation() {
    if (saving_) return;
    QPointer<EditClientDialog> self(this);
    // The lambda captures nothing on purpose. The coroutine can outlive this local closure, and
    // captures would die with it, while parameters are copied into the coroutine's own frame.
    auto run = [](QPointer<EditClientDialog> self, ProviderContainer* c, std::optional<double> lat,
                  std::optional<double> lng) -> QCoro::Task<void> {
        const std::optional<GeoPoint> picked = co_await pickClientLocation(self, *c, lat, lng);
        // The dialog may have been destroyed while the picker was open; the QPointer is null in
        // that case.
        if (self && picked) self->setPoint(picked->latitude, picked->longitude);
    };
    spawn(run(self, &container_, latitude_, longitude_), this);
}

// Storing the new timer replaces the pending one, so the delay counts from the last edit. It uses
// the container's clock, which lets tests move time forward themselves.
void EditClientDialog::onPhoneChanged() {
    checkTimer_ = container_.clock().after(checkDelayMs, this, [this] { runCheck(); });
}

// Looks up the phone only if it has at least 9 digits and differs from the stored one; otherwise
// it withdraws the warning.
void EditClientDialog::runCheck() {
    // Counted before the early return, so going back to the stored phone also invalidates a lookup
    // still under way. Otherwise its late answer would bring the warning back.
    const int mine = ++checks_;
    const QString text = phone_->text();
    const QString typed = reformatClientPhone(text);
    // Both sides are compared in their sent form, so "901234567" in the field equals a stored
    // "+998901234567" and causes no request.
    if (editclient::digitsOf(text).size() < 9 || typed == reformatClientPhone(info_.phone.value_or(QString()))) {
        warning_name_.reset();
        render();
        return;
    }
    spawn(otherClientWithPhone(container_, clientId_, typed), this, [this, mine](std::optional<QString> other) {
        if (mine != checks_) return;  // a newer check started meanwhile
        warning_name_ = std::move(other);
        render();
    });
}

// Stops at the first failed check with a message and sends nothing. After that the form stays
// locked until the answer: a failure unlocks it with the input kept, a success closes the dialog.
void EditClientDialog::submit() {
    if (saving_) return;
    // A long name is shown cut; left as shown, the stored one is kept.
    const QString stored = info_.name.value_or(QString());
    // The comparison uses the untrimmed field text, and trimming comes last, so a name made only
    // of spaces counts as empty below.
    const QString name = (name_->text() == format::displayText(stored) ? stored : name_->text()).trimmed();
    const QString required = l10n::tr(u"Это поле является обязательным.", u"Bu maydon to'ldirilishi shart.");
    // A locked phone skips the length check, because the field's text isn't what gets sent.
    if (name.isEmpty() || (!isPhoneLocked() && phone_->text().trimmed().size() < 9)) {
        error_->setText(required);
        error_->show();
        return;
    }
    saving_ = true;
    error_->hide();
    render();
    ClientCardEdit edit;
    edit.name = name;
    // A locked phone goes back exactly as stored, with any separators it has, rather than in the
    // rebuilt form.
    edit.phone = isPhoneLocked() ? info_.phone.value_or(QString()) : reformatClientPhone(phone_->text());
    edit.about = about_->toPlainText();
    edit.latitude = latitude_;
    edit.longitude = longitude_;
    spawn(saveClientCard(container_, clientId_, info_, std::move(edit)), this,
          [this](const ProfileWriteOutcome& outcome) {
              if (!outcome.done()) {
                  // Must be reset before render(), which would otherwise leave the buttons and the
                  // row locked and make a retry impossible.
                  saving_ = false;
                  error_->setText(outcome.failure->message);
                  error_->show();
                  render();
                  return;
              }
              // Read while the dialog is still open, because the message is shown after closing.
              // saving_ stays true here, so a late second submit does nothing.
              QWidget* anchorWidget = anchor();
              closeDialog();
              showSuccess(anchorWidget ? anchorWidget : this,
                          l10n::tr(u"Профиль клиента успешно обновлен", u"Mijoz profili muvaffaqiyatli yangilandi"));
          });
}

// Gives null, with no dialog created, when the context has no overlay host. The new dialog has no
// parent and is handed to the host.
EditClientDialog* openEditClientDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                       ClientInfo info) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host) return nullptr;
    auto* dialog = new EditClientDialog(container, clientId, std::move(info));
    host->open(dialog, {.width = 500, .maxWidth = 520, .initialFocus = dialog->nameField()});
    return dialog;
}

// Finishes when the dialog's result arrives, or at once if nothing could be opened. It returns no
// value, so a caller can't tell a save from a cancel.
QCoro::Task<void> showEditClientDialog(QWidget* context, ProviderContainer& container, qint64 clientId,
                                       ClientInfo info) {
    EditClientDialog* dialog = openEditClientDialog(context, container, clientId, std::move(info));
    if (!dialog) co_return;
    QPointer<OverlayDialog> frame = dialog->dialog();
    if (frame) co_await frame->result();
}
