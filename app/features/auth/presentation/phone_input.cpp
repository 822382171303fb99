#include "features/auth/presentation/phone_input.h"

#include "shared/widgets/labels.h"

#include "core/state/container.h"
#include "core/state/spawn.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/phone.h"
#include "features/auth/presentation/auth_form.h"
#include "shared/l10n/l10n.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/overlay_host.h"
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

QString groupUzDigits(QStringView text) {
    const QString digits = phone::digitsOf(text);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i == 2 || i == 5 || i == 7) out += u' ';
        out += digits[i];
    }
    return out;
}

int maxNationalDigits(const BusinessCountry& country) {
    if (country.isUzbekistan()) return 9;
    const int codeDigits = static_cast<int>(phone::digitsOf(country.dialCode()).size());
    return std::clamp(15 - codeDigits, 4, 14);
}

}  // namespace phoneinput

namespace {

QString phoneLabelText() { return l10n::tr(u"Телефон номер", u"Telefon"); }

void setErrorState(QLineEdit* edit, bool error) {
    if (edit->property("error").toBool() == error) return;
    edit->setProperty("error", error);
    repolish(edit);
}

// Keeps the digits, at most max of them, grouped for Uzbekistan; the cursor goes to the end.
void normaliseNumber(QLineEdit* edit, int max, bool group) {
    QString digits = phone::digitsOf(edit->text());
    if (digits.size() > max) digits.truncate(max);
    const QString shown = group ? phoneinput::groupUzDigits(digits) : digits;
    if (shown != edit->text()) {
        const QSignalBlocker block(edit);
        edit->setText(shown);
    }
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

}  // namespace

// ---- PrefixLineEdit ----------------------------------------------------------------------

PrefixLineEdit::PrefixLineEdit(QWidget* parent) : QLineEdit(parent), prefix_(new QLabel(this)) {
    prefix_->setTextFormat(Qt::PlainText);
    prefix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    prefix_->setStyleSheet(u"background: transparent; font-size: 14px;"_s);
    prefix_->hide();
}

void PrefixLineEdit::setPrefix(const QString& prefix) {
    prefix_->setText(prefix);
    prefix_->setVisible(!prefix.isEmpty());
    placePrefix();
}

QString PrefixLineEdit::prefix() const { return prefix_->text(); }

void PrefixLineEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placePrefix();
}

void PrefixLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) placePrefix();
}

void PrefixLineEdit::placePrefix() {
    if (prefix_->text().isEmpty()) {
        setTextMargins(0, 0, textMargins().right(), 0);
        return;
    }
    prefix_->adjustSize();
    // The style sheet pads the text by 14 px (13 px with the focus border).
    prefix_->move(14, (height() - prefix_->height()) / 2);
    setTextMargins(prefix_->width(), 0, textMargins().right(), 0);
}

// ---- CountryPhoneField -------------------------------------------------------------------

CountryPhoneField::CountryPhoneField(ProviderContainer& container, bool autofocus, QString initialText,
                                     QWidget* parent)
    : QWidget(parent), container_(container) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    countryLabel_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(countryLabel_);

    countryButton_ = new QPushButton(this);
    countryButton_->setObjectName(u"countryButton"_s);
    countryButton_->setCursor(Qt::PointingHandCursor);
    countryButton_->setMinimumHeight(48);
    auto* row = new QHBoxLayout(countryButton_);
    row->setContentsMargins(14, 0, 12, 0);
    row->setSpacing(10);
    flag_ = new QLabel(countryButton_);
    flag_->setTextFormat(Qt::PlainText);
    flag_->setStyleSheet(u"font-size: 22px; background: transparent;"_s);
    countryName_ = new QLabel(countryButton_);
    countryName_->setTextFormat(Qt::PlainText);
    countryName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    chevron_ = new QLabel(countryButton_);
    chevron_->setFont(theme::iconFont(20));
    chevron_->setText(QString(QChar(icons::expandMore)));
    chevron_->setStyleSheet(u"background: transparent;"_s);
    spinner_ = new Spinner(16, 2, {}, countryButton_);
    row->addWidget(flag_);
    row->addWidget(countryName_, 1);
    row->addWidget(chevron_);
    row->addWidget(spinner_);
    for (QWidget* w : {static_cast<QWidget*>(flag_), static_cast<QWidget*>(countryName_), static_cast<QWidget*>(chevron_)})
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
    note_->setStyleSheet(u"font-size: 12px;"_s);
    note_->hide();
    column->addWidget(note_);

    connect(number_, &QLineEdit::textChanged, this, [this] { applyInput(); });
    connect(number_, &QLineEdit::returnPressed, this, [this] {
        if (auto fn = onSubmitted_) fn(outer_);
    });

    // The number given before the field is first shown.
    const QString initial = initialText.trimmed();
    if (initial.startsWith(u"+998"))
        number_->setText(phoneinput::groupUzDigits(phone::digitsOf(initial).mid(3)));
    else if (!initial.startsWith(u'+'))
        number_->setText(phone::digitsOf(initial));
    if (autofocus) number_->setFocus();

    restyle();
    showCountry();
    retranslate();

    subs_ += container_.listen(
        countriesProvider,
        [this](const AsyncValue<BusinessCountries>& v) { onCountries(v.valueOr({}), v.isLoading() && !v.hasValue()); },
        ListenOptions{.fireImmediately = true});
}

CountryPhoneField::~CountryPhoneField() = default;

void CountryPhoneField::onCountries(const BusinessCountries& list, bool loading) {
    list_ = list;
    loading_ = loading || list.isEmpty();
    if (!list_.isEmpty() && !tookInitial_) {
        tookInitial_ = true;
        for (const BusinessCountry& c : list_) {
            if (c.iso2 != country_.iso2) continue;
            country_ = c;
            // After the current frame, and only while the field is still there.
            QMetaObject::invokeMethod(
                this,
                [this] {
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
    countryButton_->setEnabled(true);
    number_->setPrefix(country_.dialCode() + u' ');
    number_->setPlaceholderText(country_.isUzbekistan() ? u"90 123 45 67"_s : QString());
    note_->setVisible(!country_.isUzbekistan());
    applyInput();
}

void CountryPhoneField::applyInput() {
    normaliseNumber(number_, phoneinput::maxNationalDigits(country_), country_.isUzbekistan());
    const QString digits = phone::digitsOf(number_->text());
    const QString outer = digits.isEmpty() ? QString() : country_.dialCode() + digits;
    if (outer == outer_) return;
    outer_ = outer;
    if (auto fn = onChanged_) fn(outer_);
}

bool CountryPhoneField::isComplete(const QString& text, const BusinessCountry& country) {
    QString digits = phone::digitsOf(text);
    const QString code = phone::digitsOf(country.dialCode());
    if (!code.isEmpty() && digits.startsWith(code)) digits = digits.mid(code.size());
    return country.isUzbekistan() ? digits.size() == 9 : digits.size() >= 6;
}

bool CountryPhoneField::validate() {
    const bool ok = isComplete(outer_, country_);
    error_->setVisible(!ok);
    setErrorState(number_, !ok);
    return ok;
}

void CountryPhoneField::clearError() {
    error_->hide();
    setErrorState(number_, false);
}

void CountryPhoneField::pickCountry() {
    if (loading_ || list_.isEmpty()) return;
    spawn(runPicker(list_), this);
}

QCoro::Task<void> CountryPhoneField::runPicker(BusinessCountries list) {
    QPointer<CountryPhoneField> self(this);
    const QString iso = country_.iso2;
    const std::optional<BusinessCountry> picked = co_await showCountryPickerDialog(this, std::move(list), iso);
    if (!self || !picked) co_return;
    country_ = *picked;
    number_->clear();
    showCountry();
    if (auto fn = onCountryChanged_) fn(country_);
}

// The selector looks like the number field under it, in the theme in force.
void CountryPhoneField::restyle() {
    const ThemeColors& c = AppTheme::colors();
    countryButton_->setStyleSheet(
        u"QPushButton#countryButton { text-align: left; padding: 0 14px; font-weight: 400; background: %1; "
        u"border: 1px solid %2; border-radius: 10px; } QPushButton#countryButton:hover { border-color: %3; }"_s.arg(
            c.surface.name(), c.inputBorder.name(), c.focusBorder.name()));
    countryName_->setStyleSheet(u"font-size: 14px; background: transparent; color: %1;"_s.arg(c.onSurface.name()));
}

void CountryPhoneField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    if (authform::isThemeChange(event)) restyle();
    QWidget::changeEvent(event);
}

void CountryPhoneField::retranslate() {
    countryLabel_->setText(l10n::tr(u"Страна", u"Davlat"));
    numberLabel_->setText(phoneLabelText());
    error_->setText(phoneLabelText());
    note_->setText(l10n::tr(u"На номера этой страны SMS-код не отправляется — вход по паролю.",
                            u"Bu davlat raqamiga SMS kod yuborilmaydi — kirish parol bilan bo'ladi."));
    showCountry();
}

// ---- PhoneField --------------------------------------------------------------------------

PhoneField::PhoneField(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    label_ = plainLabel(u"inputLabel"_s, this);
    column->addWidget(label_);
    edit_ = new PrefixLineEdit(this);
    edit_->setObjectName(u"phoneNumber"_s);
    edit_->setPrefix(u"+998 "_s);
    edit_->setPlaceholderText(u"90 123 45 67"_s);
    edit_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(edit_);
    error_ = plainLabel(u"error"_s, this);
    error_->hide();
    column->addWidget(error_);
    edit_->setFocus();

    connect(edit_, &QLineEdit::textChanged, this, [this] {
        normaliseNumber(edit_, 9, true);
        if (auto fn = onChanged_) fn(edit_->text());
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (auto fn = onSubmitted_) fn(edit_->text());
    });
    retranslate();
}

QString PhoneField::text() const { return edit_->text(); }

bool PhoneField::validate() {
    const bool ok = phone::digitsOf(edit_->text()).size() == 9;
    error_->setVisible(!ok);
    setErrorState(edit_, !ok);
    return ok;
}

void PhoneField::clearError() {
    error_->hide();
    setErrorState(edit_, false);
}

void PhoneField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PhoneField::retranslate() {
    label_->setText(phoneLabelText());
    error_->setText(phoneLabelText());
}

// ---- Country picker ----------------------------------------------------------------------

BusinessCountries filterCountries(const BusinessCountries& list, const QString& query, const QString& language) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return list;
    BusinessCountries out;
    for (const BusinessCountry& c : list) {
        QStringList parts{c.label(language), c.name, c.iso2};
        for (const QString& code : c.callingCodes) parts << code;
        for (QString code : c.callingCodes) parts << code.remove(u'+');
        if (parts.join(u' ').toLower().contains(q)) out << c;
    }
    return out;
}

namespace {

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
        searchIcon->setStyleSheet(u"background: transparent;"_s);
        search_->setPrefix(u"    "_s);
        searchIcon->move(12, 15);
        column->addWidget(search_);

        rows_ = new QListWidget(this);
        rows_->setObjectName(u"countryList"_s);
        rows_->setFrameShape(QFrame::NoFrame);
        rows_->setStyleSheet(
            u"QListWidget { background: transparent; outline: none; } QListWidget::item { border-radius: 8px; }"_s);
        column->addWidget(rows_, 1);
        empty_ = plainLabel(u"secondary"_s, this);
        empty_->setObjectName(u"countryEmpty"_s);
        empty_->setText(l10n::tr(u"Ничего не найдено", u"Hech narsa topilmadi"));
        empty_->setAlignment(Qt::AlignCenter);
        empty_->setStyleSheet(u"color: %1;"_s.arg(AppTheme::colors().hint.name()));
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
    void finish(const QVariant& index) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* d = qobject_cast<OverlayDialog*>(w)) {
                d->done(index.isValid() ? index : QVariant(-1));
                return;
            }
    }

    void refill() {
        rows_->clear();
        const QString language = l10n::language();
        const BusinessCountries shown = filterCountries(list_, search_->text(), language);
        for (const BusinessCountry& c : shown) {
            auto* item = new QListWidgetItem(rows_);
            item->setData(Qt::UserRole, static_cast<int>(list_.indexOf(c)));
            item->setSizeHint(QSize(0, 40));
            auto* row = new QWidget();
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(8, 0, 8, 0);
            h->setSpacing(10);
            auto* flag = new QLabel(c.flagEmoji(), row);
            flag->setStyleSheet(u"font-size: 22px; background: transparent;"_s);
            auto* name = new QLabel(c.label(language), row);
            name->setTextFormat(Qt::PlainText);
            name->setStyleSheet(u"background: transparent;"_s);
            auto* code = new QLabel(c.callingCodes.isEmpty() ? QString() : c.dialCode(), row);
            code->setTextFormat(Qt::PlainText);
            code->setStyleSheet(
                u"background: transparent; font-weight: 500; color: %1;"_s.arg(AppColors::primaryColor().name()));
            h->addWidget(flag);
            h->addWidget(name, 1);
            h->addWidget(code);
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
    const int height = std::clamp(windowHeight * 6 / 10, 300, 560);
    auto* content = new CountryPickerContent(list, selectedIso2, height);
    DialogOptions options;
    options.width = 440 + 2 * 24;
    options.maxWidth = options.width;
    options.initialFocus = content->search();
    OverlayDialog* dialog = host->open(content, options);
    const QVariant result = co_await dialog->result();
    const int index = result.isValid() ? result.toInt() : -1;
    if (index < 0 || index >= list.size()) co_return std::nullopt;
    co_return BusinessCountry(list[index]);
}
