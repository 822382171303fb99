#pragma once
// The import page's pieces: the scan panel (note, language, free scans and price, the photo and
// the scan button), one card per draft line, and the photo viewer.
#include "features/sklad/presentation/catalog_import/catalog_import_controller.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QWidget>

#include <functional>

class AppButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace catalog_import {

QString catalogOnlyNote();

class CatalogImportScanPanel : public QWidget {
    Q_OBJECT
public:
    CatalogImportScanPanel(CatalogImportController& c, std::function<void()> onPickPhoto, std::function<void()> onScan,
                           std::function<void()> onViewPhoto, QWidget* parent = nullptr);

    QComboBox* languageChoice() const { return language_; }
    AppButton* pickButton() const { return pick_; }
    AppButton* scanButton() const { return scan_; }
    QLabel* priceLine() const { return price_; }

private:
    QComboBox* language_ = nullptr;
    AppButton* pick_ = nullptr;
    AppButton* scan_ = nullptr;
    QLabel* price_ = nullptr;
};

class CatalogImportLineCard : public QFrame {
    Q_OBJECT
public:
    // line: where the card finds its line each time (the controller's open draft).
    CatalogImportLineCard(std::function<CatalogImportLine*()> line, const CatalogImportOptions& options,
                          std::function<void()> onChanged, QWidget* parent = nullptr);

    void setCardEnabled(bool enabled);
    // Shows the line's state after any change.
    void refresh();

    QCheckBox* tick() const { return tick_; }
    QToolButton* expander() const { return expand_; }
    QLineEdit* nameField() const { return nameEdit_; }
    QComboBox* actionChoice() const { return action_; }
    QComboBox* productChoice() const { return product_; }
    QLineEdit* priceField() const { return price_; }
    QComboBox* unitChoice() const { return unit_; }
    QComboBox* currencyChoice() const { return currency_; }
    QLabel* invalidNote() const { return invalid_; }

private:
    void report();
    void fillChoices();

    std::function<CatalogImportLine*()> line_;
    CatalogImportOptions options_;
    std::function<void()> onChanged_;
    bool enabled_ = true;
    bool filling_ = false;

    QCheckBox* tick_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* original_ = nullptr;
    QWidget* tags_ = nullptr;
    QToolButton* expand_ = nullptr;
    QWidget* fields_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QComboBox* action_ = nullptr;
    QWidget* linkRow_ = nullptr;
    QComboBox* product_ = nullptr;
    QWidget* createRows_ = nullptr;
    QLineEdit* price_ = nullptr;
    QComboBox* unit_ = nullptr;
    QComboBox* currency_ = nullptr;
    QLabel* observed_ = nullptr;
    QLabel* invalid_ = nullptr;
};

// The photo fitted in an 800 × 640 dialog, zoomed by the wheel and moved by a drag.
void openCatalogPhotoViewer(QWidget* context, const QByteArray& bytes);

}  // namespace catalog_import
