#pragma once

// The window "违约统计": the list's filters (market, range of default dates,
// 是否违约) with the period and the grouping, the table of figures beside their
// chart, both following the filters at once (a change of the filters reloads once
// the user pauses; a change of the charted measure only redraws). 导出… writes the
// workbook with its live chart, 打印… shows the print preview of the report.

#include "app/stats/statistics.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QChartView;
class QMenu;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TymfDateTimePicker;

namespace ym::ui {
class TADODataSet;
class TDataSource;
class TDBGridEh;
} // namespace ym::ui

namespace ym::app::stats {

class StatsWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit StatsWindow(QWidget *parent = nullptr);
    ~StatsWindow() override;

    // The filters as the boxes show them, and setting them (without a reload).
    StatsQuery query() const;
    void setQuery(const StatsQuery &query);
    Measure measure() const;
    void setMeasure(Measure measure);

    // Asks the server for the figures of the current filters; false with the reason
    // shown in the window (and in *error when given).
    bool reload(QString *error = nullptr);
    const std::optional<StatsTable> &table() const { return m_table; }
    // The caption of the chosen market, as the dictionary has it.
    QString marketCaption() const;
    QString headLine() const;

    // The commands of the buttons, without their dialogs: answer the reason of a
    // failure (empty when written) and the page count (0 when nothing printed).
    QString exportTo(const QString &path);
    int printToPdf(const QString &path);
    void exportWithDialog();
    void printWithPreview();

    ui::TDBGridEh *grid() const { return m_grid; }
    QChartView *chartView() const { return m_chartView; }
    QComboBox *marketBox() const { return m_market; }
    TymfDateTimePicker *fromBox() const { return m_from; }
    TymfDateTimePicker *toBox() const { return m_to; }
    QComboBox *sfwyBox() const { return m_sfwy; }
    QComboBox *periodBox() const { return m_by; }
    QComboBox *splitBox() const { return m_split; }
    QComboBox *measureBox() const { return m_measure; }

private:
    void scheduleReload();
    void showTable();
    void showChart();
    void showError(const QString &text);

    QComboBox *m_market = nullptr;
    TymfDateTimePicker *m_from = nullptr;
    TymfDateTimePicker *m_to = nullptr;
    QComboBox *m_sfwy = nullptr;
    QComboBox *m_by = nullptr;
    QComboBox *m_split = nullptr;
    QComboBox *m_measure = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_print = nullptr;
    QLabel *m_message = nullptr;
    ui::TADODataSet *m_dataSet = nullptr;
    ui::TDataSource *m_source = nullptr;
    ui::TDBGridEh *m_grid = nullptr;
    QChartView *m_chartView = nullptr;
    QTimer *m_reloadTimer = nullptr;
    std::optional<StatsTable> m_table;
};

// Adds "违约统计…" to a menu of the main window: it opens the statistics window
// (one per main window, raised when it is open already) on the main window's market.
QAction *addStatisticsAction(QMenu &menu, QWidget &mainWindow,
                             std::function<QString()> currentMarket = {});

} // namespace ym::app::stats
