/*
 * Takes a phone number as a country plus national digits, with a searchable dialog for the
 * country. Changes of the digits or the country end in applyInput(), which holds the edit to the
 * country's limit, rebuilds outer_ and reports it when it differs. The country list comes through
 * a subscription, and the first non-empty one replaces the built-in default with its own entry of
 * the same ISO code. Clicking the country button runs a coroutine that awaits the dialog, whose
 * result is a position in the list it was given.
 */
#include "features/auth/presentation/phone_input.h"

#include "shared/widgets/labels.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/auth_controller.h"
#include "shared/format/phone.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/dialog_plumbing.h"
#include "shared/widgets/overlay_host.h"
#include "shared/widgets/phone_field.h"
#include "shared/widgets/spinner.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/fonts.h"
#include "theme/icons.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace phoneinput {

// A one-digit code such as 7 leaves 14 digits, a three-digit one 12. An empty dial code would give
// 15 and is held at 14.
int maxNationalDigits(const BusinessCountry& country) {
    if (country.isUzbekistan()) return 9;
    const int codeDigits = static_cast<int>(phone::digitsOf(country.dialCode()).size());
    return std::clamp(15 - codeDigits, 4, 14);
}

}  // namespace phoneinput

// ---- CountryPhoneField -------------------------------------------------------------------

CountryPhoneField::CountryPhoneField(ProviderContainer& container, bool autofocus, QString initialText, QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    countryLabel_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(countryLabel_);

    countryButton_ = new QPushButton(this);
    countryButton_->setObjectName(u"countryButton"_s);
    // Looks like the number field under it.
    countryButton_->setProperty("role", u"selectField"_s);
    countryButton_->setCursor(Qt::PointingHandCursor);
    countryButton_->setMinimumHeight(48);
    auto* row = new QHBoxLayout(countryButton_);
    row->setContentsMargins(14, 0, 12, 0);
    row->setSpacing(10);
    flag_ = plainLabel(u"flag"_s, countryButton_);
    countryName_ = plainLabel(u"body"_s, countryButton_);
    countryName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chevron_ = new QLabel(countryButton_);
    chevron_->setFont(theme::iconFont(20));
    chevron_->setText(QString(QChar(icons::expandMore)));
    spinner_ = new Spinner(16, 2, {}, countryButton_);
    row->addWidget(flag_);
    row->addWidget(countryName_, 1);
    row->addWidget(chevron_);
    row->addWidget(spinner_);
    // The labels lie on top of the button, so they let the mouse through and a press on the flag
    // or the name still clicks it.
    for (QWidget* w :
         {static_cast<QWidget*>(flag_), static_cast<QWidget*>(countryName_), static_cast<QWidget*>(chevron_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(countryButton_, &QPushButton::clicked, this, &CountryPhoneField::pickCountry);
    column->addWidget(countryButton_);
    column->addSpacing(8);

    numberLabel_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(numberLabel_);
    number_ = new PrefixLineEdit(this);
    number_->setObjectName(u"phoneNumber"_s);
    number_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(number_);
    error_ = plainLabel(u"error"_s, this);
    error_->hide();
    column->addWidget(error_);
    note_ = plainLabel(u"caption"_s, this);
    note_->setWordWrap(true);
    note_->hide();
    column->addWidget(note_);

    connect(number_, &QLineEdit::textChanged, this, [this] { applyInput(); });
    // Enter hands over outer_ as it stands, without validate(), so the receiver may get an
    // incomplete number or an empty string.
    connect(number_, &QLineEdit::returnPressed, this, [this] {
        if (auto fn = onSubmitted_) fn(outer_);
    });

    // The number given before the field is first shown.
    const QString initial = initialText.trimmed();
    // "+998901234567" becomes "998901234567", loses its first three digits and is shown as "90 123
    // 45 67". A number with another code matches neither branch and leaves the edit empty. No
    // callback is set yet, so the owner learns a prefilled number from text().
    if (initial.startsWith(u"+998"))
        number_->setText(phone::groupUzDigits(phone::digitsOf(initial).mid(3)));
    else if (!initial.startsWith(u'+'))
        number_->setText(phone::digitsOf(initial));
    if (autofocus) number_->setFocus();

    showCountry();
    retranslate();

    // This comes last because fireImmediately can call onCountries() inside the constructor, and
    // that uses the widgets made above. A result without a value is passed on as an empty list.
    subs_ += container_.listen(
        countriesProvider,
        [this](const AsyncValue<BusinessCountries>& v) { onCountries(v.valueOr({}), v.isLoading() && !v.hasValue()); },
        ListenOptions{.fireImmediately = true});
}

CountryPhoneField::~CountryPhoneField() = default;

// An empty list counts as loading, so the spinner stays and the picker stays shut until there is
// something to choose from, even when the request ended without a value.
void CountryPhoneField::onCountries(const BusinessCountries& list, bool loading) {
    list_ = list;
    loading_ = loading || list.isEmpty();
    // Only the first non-empty list may touch country_; later ones replace list_ alone and so
    // can't undo the user's choice. Without a matching ISO code the default stays and nothing is
    // reported.
    if (!list_.isEmpty() && !tookInitial_) {
        tookInitial_ = true;
        for (const BusinessCountry& c : list_) {
            if (c.iso2 != country_.iso2) continue;
            country_ = c;
            // After the current frame, and only while the field is still there.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Queuing also matters when the list arrives during construction, before the
                    // owner can have called setOnCountryChanged(). country_ is read when the call
                    // runs.
                    if (auto fn = onCountryChanged_) fn(country_);
                },
                Qt::QueuedConnection);
            break;
        }
    }
    showCountry();
}

void CountryPhoneField::showCountry() {
    flag_->setText(country_.flagEmoji());
    const QString name = country_.label(l10n::language());
    countryName_->setToolTip(name);
    const QFontMetrics fm(countryName_->font());
    countryName_->setText(fm.elidedText(name, Qt::ElideRight, std::max(countryName_->width(), 200)));
    chevron_->setVisible(!loading_);
    spinner_->setVisible(loading_);
    // The button stays enabled while the list loads; pickCountry() does the refusing.
    countryButton_->setEnabled(true);
    number_->setPrefix(country_.dialCode() + u' ');
    number_->setPlaceholderText(country_.isUzbekistan() ? u"90 123 45 67"_s : QString());
    note_->setVisible(!country_.isUzbekistan());
    applyInput();
}

// With +998, "90 123 45 67" gives "+998901234567". With no digit the result is empty rather than a
// bare dial code, so callers can test for emptiness.
void CountryPhoneField::applyInput() {
    PhoneField::normalise(number_, phoneinput::maxNationalDigits(country_), country_.isUzbekistan());
    const QString digits = phone::digitsOf(number_->text());
    const QString outer = digits.isEmpty() ? QString() : country_.dialCode() + digits;
    // Repeated calls from showCountry() and changes in the grouping blanks leave the number as it
    // was, and the owner then hears nothing.
    if (outer == outer_) return;
    outer_ = outer;
    if (auto fn = onChanged_) fn(outer_);
}

// Expects the dial code in front, as outer_ has it: "+7701123" with code 7 leaves "701123", six
// digits, which is enough. National digits passed alone would lose their start if they began with
// the code.
bool CountryPhoneField::isComplete(const QString& text, const BusinessCountry& country) {
    QString digits = phone::digitsOf(text);
    const QString code = phone::digitsOf(country.dialCode());
    if (!code.isEmpty() && digits.startsWith(code)) digits = digits.mid(code.size());
    return country.isUzbekistan() ? digits.size() == 9 : digits.size() >= 6;
}

// The error stays while the user types, since applyInput() doesn't touch it; the owner calls
// clearError() or validates again.
bool CountryPhoneField::validate() {
    const bool ok = isComplete(outer_, country_);
    error_->setVisible(!ok);
    setInputError(number_, !ok);
    return ok;
}

void CountryPhoneField::clearError() {
    error_->hide();
    setInputError(number_, false);
}

void CountryPhoneField::pickCountry() {
    if (loading_ || list_.isEmpty()) return;
    spawn(runPicker(list_), this);
}

// The list comes by value and lives in the coroutine frame, so a new list from onCountries() can't
// change it while the dialog is open.
QCoro::Task<void> CountryPhoneField::runPicker(BusinessCountries list) {
    QPointer<CountryPhoneField> self(this);
    const QString iso = country_.iso2;
    const std::optional<BusinessCountry> picked = co_await showCountryPickerDialog(this, std::move(list), iso);
    // The field may have been destroyed during the wait, so self is checked before a member is
    // touched.
    if (!self || !picked) co_return;
    country_ = *picked;
    // country_ is already the new one, so the old digits are never reported behind the new dial
    // code. If there was a number, onChanged_ hears of the empty one before onCountryChanged_
    // hears of the country.
    number_->clear();
    showCountry();
    if (auto fn = onCountryChanged_) fn(country_);
}

void CountryPhoneField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void CountryPhoneField::retranslate() {
    countryLabel_->setText(l10n::tr(u"Страна", u"Davlat"));
    numberLabel_->setText(PhoneField::labelText());
    error_->setText(PhoneField::labelText());
    note_->setText(l10n::tr(u"На номера этой страны SMS-код не отправляется — вход по паролю.",
                            u"Bu davlat raqamiga SMS kod yuborilmaydi — kirish parol bilan bo'ladi."));
    showCountry();
}

// ---- Country picker ----------------------------------------------------------------------

BusinessCountries filterCountries(const BusinessCountries& list, const QString& query, const QString& language) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return list;
    BusinessCountries out;
    for (const BusinessCountry& c : list) {
        QStringList parts{c.label(language), c.name, c.iso2};
        for (const QString& code : c.callingCodes) parts << code;
        // The loop variable is a copy because remove() edits in place. A code stored as "+48" is
        // found by "48" and "+48", but one stored as "7" isn't found by "+7".
        for (QString code : c.callingCodes) parts << code.remove(u'+');
        // The blank between the parts lets a query span two neighbours: "kz 7" finds ISO code KZ
        // followed by calling code 7.
        if (parts.join(u' ').toLower().contains(q)) out << c;
    }
    return out;
}

namespace {

// Closes its dialog with the chosen country's position in list_, or -1 for Cancel. list_ doesn't
// change after construction, so the position also holds in the caller's copy.
class CountryPickerContent : public QWidget {
public:
    CountryPickerContent(BusinessCountries list, QString selected, int height)
        : list_(std::move(list)), selected_(std::move(selected)) {
        setObjectName(u"countryPicker"_s);
        setFixedSize(440, height);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* title = plainLabel(u"dialogTitle"_s, this);
        title->setText(l10n::tr(u"Страны", u"Davlatlar"));
        column->addWidget(title);

        search_ = new PrefixLineEdit(this);
        search_->setObjectName(u"countrySearch"_s);
        search_->setPlaceholderText(l10n::tr(u"Название или код страны", u"Davlat nomi yoki kodi"));
        auto* searchIcon = new QLabel(search_);
        searchIcon->setFont(theme::iconFont(18));
        searchIcon->setText(QString(QChar(icons::search)));
        searchIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The blanks move the text clear of the icon, which sits over the edit outside any layout.
        search_->setPrefix(u"    "_s);
        searchIcon->move(12, 15);
        column->addWidget(search_);

        rows_ = new QListWidget(this);
        rows_->setObjectName(u"countryList"_s);
        rows_->setFrameShape(QFrame::NoFrame);
        rows_->setProperty("role", u"plainList"_s);
        column->addWidget(rows_, 1);
        empty_ = plainLabel(u"hint"_s, this);
        empty_->setObjectName(u"countryEmpty"_s);
        empty_->setText(l10n::tr(u"Ничего не найдено", u"Hech narsa topilmadi"));
        empty_->setAlignment(Qt::AlignCenter);
        column->addWidget(empty_, 1);

        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        auto* cancel = new AppButton(l10n::tr(u"Отменить", u"Bekor qilish"), AppButton::Variant::Text, this);
        cancel->setObjectName(u"cancelButton"_s);
        actions->addWidget(cancel);
        column->addLayout(actions);

        connect(search_, &QLineEdit::textChanged, this, [this] { refill(); });
        connect(cancel, &QPushButton::clicked, this, [this] { finish(QVariant()); });
        connect(rows_, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { finish(item->data(Qt::UserRole)); });
        connect(rows_, &QListWidget::itemActivated, this,
                [this](QListWidgetItem* item) { finish(item->data(Qt::UserRole)); });
        refill();
    }

    QLineEdit* search() const { return search_; }

private:
    void finish(const QVariant& index) { closeDialogOf(this, index.isValid() ? index : QVariant(-1)); }

    void refill() {
        rows_->clear();
        const QString language = l10n::language();
        const BusinessCountries shown = filterCountries(list_, search_->text(), language);
        for (const BusinessCountry& c : shown) {
            auto* item = new QListWidgetItem(rows_);
            // The position is taken from the full list, not from the filtered one, whose numbering
            // changes with the search.
            item->setData(Qt::UserRole, static_cast<int>(list_.indexOf(c)));
            item->setSizeHint(QSize(0, 40));
            auto* row = new QWidget();
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(8, 0, 8, 0);
            h->setSpacing(10);
            auto* flag = plainLabel(u"flag"_s, row);
            flag->setText(c.flagEmoji());
            auto* name = plainLabel(QString(), row);
            name->setText(c.label(language));
            auto* code = plainLabel(u"action"_s, row);
            code->setText(c.callingCodes.isEmpty() ? QString() : c.dialCode());
            h->addWidget(flag);
            h->addWidget(name, 1);
            h->addWidget(code);
            // Clicks must reach the list below, or itemClicked would not fire.
            row->setAttribute(Qt::WA_TransparentForMouseEvents);
            rows_->setItemWidget(item, row);
            if (c.iso2 == selected_) rows_->setCurrentItem(item);
        }
        rows_->setVisible(!shown.isEmpty());
        empty_->setVisible(shown.isEmpty());
    }

    BusinessCountries list_;
    QString selected_;
    PrefixLineEdit* search_;
    QListWidget* rows_;
    QLabel* empty_;
};

}  // namespace

QCoro::Task<std::optional<BusinessCountry>> showCountryPickerDialog(QWidget* context, BusinessCountries list,
                                                                    QString selectedIso2) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || list.isEmpty()) co_return std::nullopt;
    const int windowHeight = context->window()->height();
    // A window 800 high gives 480; one of 400 would give 240 and is raised to 300; one of 1000
    // would give 600 and is cut to 560.
    const int height = std::clamp(windowHeight * 6 / 10, 300, 560);
    auto* content = new CountryPickerContent(list, selectedIso2, height);
    DialogOptions options;
    options.width = 440 + 2 * 24;
    options.maxWidth = options.width;
    options.initialFocus = content->search();
    OverlayDialog* dialog = host->open(content, options);
    const QVariant result = co_await dialog->result();
    // An invalid result must not reach toInt(), which would give 0 and pick the first country.
    const int index = result.isValid() ? result.toInt() : -1;
    if (index < 0 || index >= list.size()) co_return std::nullopt;
    co_return BusinessCountry(list[index]);
}
