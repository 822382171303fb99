#pragma once
// Where the user chooses how receipts print: the connection kind, the printer, address or
// port, the paper width, the receipt layout and picture printing. Nothing is stored until Save;
// the test receipt prints with what is on screen.
#include "core/printer/printer_settings.h"
#include "core/printer/shop_printer_api.h"
#include "core/state/provider.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class AppButton;
class OverlayDialog;
class ProviderContainer;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The devices the panel offers: the spooler's queues, its default queue and the serial ports.
// Tests put in their own lists.
class PrinterDevices {
public:
    virtual ~PrinterDevices();
    virtual QCoro::Task<QStringList> printers(Clock& clock);
    virtual QCoro::Task<std::optional<QString>> defaultPrinter(Clock& clock);
    virtual QCoro::Task<QStringList> ports(Clock& clock);
};
extern const ServiceProvider<PrinterDevices> printerDevicesProvider;

class PrinterSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit PrinterSettingsPanel(ProviderContainer& container, std::function<void()> onSaved = {},
                                  QWidget* parent = nullptr);
    ~PrinterSettingsPanel() override;

    // What Save and the test receipt use: the typed host trimmed, and the typed port or 9100
    // when it is not a port number.
    PrinterSettings current() const;
    bool isRefreshing() const { return refreshing_; }
    bool isTesting() const { return testing_; }

    // The controls, for tests.
    QButtonGroup* kindGroup() const { return kind_; }
    QButtonGroup* widthGroup() const { return width_; }
    QButtonGroup* layoutGroup() const { return layout_; }
    QComboBox* printerBox() const { return printerBox_; }
    QComboBox* portBox() const { return portBox_; }
    QComboBox* baudBox() const { return baudBox_; }
    QLineEdit* hostField() const { return host_; }
    QLineEdit* portField() const { return port_; }
    QCheckBox* rasterSwitch() const { return raster_; }
    AppButton* saveButton() const { return save_; }
    AppButton* testButton() const { return test_; }
    QLabel* layoutHint() const { return layoutHint_; }
    QLabel* noPortsLine() const { return noPorts_; }
    QWidget* thermalSection() const { return thermal_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void save();
    void runTest();
    void applyRemembered(const QString& name);
    void change(const PrinterSettingsPatch& patch);
    void showState();
    void retranslate();

    ProviderContainer& container_;
    std::function<void()> onSaved_;
    PrinterSettings s_;
    QStringList printers_;
    QStringList comPorts_;
    QHash<QString, ShopPrinterInfo> remembered_;
    bool refreshing_ = false;
    bool testing_ = false;

    QLabel* kindTitle_ = nullptr;
    QButtonGroup* kind_ = nullptr;
    QList<QWidget*> kindPages_;  // one per kind; only the chosen one is shown
    QComboBox* printerBox_ = nullptr;
    QToolButton* printerRefresh_ = nullptr;
    QLabel* windowsHint_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLabel* networkHint_ = nullptr;
    QComboBox* portBox_ = nullptr;
    QComboBox* baudBox_ = nullptr;
    QToolButton* portRefresh_ = nullptr;
    QLabel* noPorts_ = nullptr;
    QLabel* systemHint_ = nullptr;
    QWidget* thermal_ = nullptr;
    QLabel* widthTitle_ = nullptr;
    QButtonGroup* width_ = nullptr;
    QLabel* layoutTitle_ = nullptr;
    QButtonGroup* layout_ = nullptr;
    QLabel* layoutHint_ = nullptr;
    QCheckBox* raster_ = nullptr;
    QLabel* rasterLine_ = nullptr;
    AppButton* save_ = nullptr;
    AppButton* test_ = nullptr;
};

// The panel in a dialog titled "Printer" that closes after a save or with its close button.
OverlayDialog* showPrinterSettingsDialog(ProviderContainer& container, QWidget* context);
// The panel as a settings section: a card with its heading.
QWidget* makePrinterSettingsSection(ProviderContainer& container);
