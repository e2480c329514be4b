#pragma once

#include "analysis/logic/loadedfiles.h"
#include "analysis/logic/perfilestatistics.h"
#include "store/gridcolouring.h"
#include "store/logfilereader.h"
#include "store/measurerecord.h"

#include <QWidget>

class ChartNavigationBar;
class QCheckBox;
class DataChart;
class FileStatisticsTable;
class MeasureGrid;
class MeasureTable;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShortcut;

// The data view window ("Form7"): every Open reads one log file into
// LoadData and draws it as a series of its own colour, up to ten files side
// by side. The grid lists the rows of all files, each tinted with its file's
// colour, and takes edits; the window shows the number of files and the
// extremes over all rows, and follows a change of unit. Under the chart, a
// table that the user shows or hides gives each file's own statistics.
class TForm7 : public QWidget {
    Q_OBJECT
public:
    static constexpr int SeriesCount = LoadedFiles::MaxFiles;

    explicit TForm7(QWidget *parent = nullptr);
    ~TForm7() override;

    // Empties LoadData, as the Open command does when it creates the window.
    static void emptyLoadData();

    // Handlers, public so that tests can drive them.
    // Asks for a log file and appends it to LoadData and the chart. Failures
    // throw; a file that fails leaves nothing of itself behind. Events run
    // while the file loads; Cancel, Escape and closing the window end the
    // load, which then leaves nothing behind either.
    void LoadData();
    void ChangeUnit_Pro();
    CellColour DBGridEh1DrawColumnCell(const MeasureRecord &row) const;

    bool windowCelsius() const { return m_windowCelsius; }
    const LoadedFiles &files() const { return m_files; }
    const PerFileStatistics &statistics() const { return m_statistics; }

    MeasureGrid *DBGridEh1;
    DataChart *Chart1;
    ChartNavigationBar *NavigationBar;
    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;
    QLabel *Label3;
    QLineEdit *Edit3;
    QProgressBar *ProgressBar1;
    QPushButton *CancelButton;
    QCheckBox *StatisticsCheck;
    FileStatisticsTable *StatisticsTable;
    QLabel *FilesStatus; // how many files the chart shows

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildStatistics();
    void FormCreate();
    void FormClose();
    void loadFile(const QString &path);
    void showFile(const QString &path, qint64 firstRecno, const LogLoadResult &result,
                  const QVector<qsizetype> &segmentStarts);
    // Names the file just shown in the chart's legend and the status.
    void nameFile(const QString &path);
    void showFileCount();
    void cancelLoad();
    void setLoading(bool loading);
    void fileAccepted(int total);
    void showProgress(int rowsRead);
    void endLoad();
    void showExtremes(const QString &minText, const QString &maxText);
    AlarmLimits alarmLimits() const;
    void showStatistics();

    bool m_windowCelsius = true;
    bool m_loading = false;
    bool m_cancelRequested = false;
    bool m_closeAfterLoad = false; // the window was closed while loading
    QShortcut *m_cancelKey = nullptr;
    LoadedFiles m_files;
    PerFileStatistics m_statistics;
};
