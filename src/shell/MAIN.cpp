/*
 * Runs the program's MDI frame. The constructor builds the child area, the menus, the tool bar,
 * the status bar and a one-second timer, then calls FormCreate. On the timer, on paint and on a
 * change of active child, FormPaint gathers SystemVars and the active child's buttons into a
 * Situation. MenuStateRules::decide turns that Situation into a Decision, which applyMenuState
 * sets on the menu actions. Closing goes through closeEvent: it asks first unless closeProgram set
 * m_exitConfirmed, then FormClose stops the timer, closes help and Form6, and quits.
 */
#include "MAIN.h"

#include "common/dialogs.h"
#include "common/kelvoraerror.h"
#include "common/apppaths.h"
#include "devicelink/systemvar.h"
#include "measure/datawindowclose.h"
#include "HTMLHelp_Decl.h"
#include "pictures.h"
#include "statuspanels.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// Panel 1 of the status bar shows one of these, chosen from SystemVars.connected on each paint.
const QString ConnectedText = QStringLiteral("Connect OK!");
const QString DisconnectedText = QStringLiteral("Disconnect!");

// A button of a child window by its component name.
QAbstractButton *button(const QWidget *window, const char *name)
{
    // findChild searches the whole child tree for the object name and returns null when no such
    // button exists.
    return window->findChild<QAbstractButton *>(QLatin1String(name));
}

bool visibleButton(const QWidget *window, const char *name)
{
    const QAbstractButton *b = button(window, name);
    // isVisibleTo judges visibility relative to the child window, so the answer does not depend on
    // whether the main window is shown at this moment.
    return b && b->isVisibleTo(window);
}

bool enabledButton(const QWidget *window, const char *name)
{
    const QAbstractButton *b = button(window, name);
    // A missing button counts as disabled.
    return b && b->isEnabled();
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kelvora 1.02"));
    setWindowIcon(programIcon());

    ClientArea = new QMdiArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    // The setup and About windows keep their size in front of a maximised data window.
    ClientArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(ClientArea);
    // A newly active child changes which commands apply at once, not a second later.
    connect(ClientArea, &QMdiArea::subWindowActivated, this,
            [this] { guardedHandler([this] { FormPaint(); }); });

    createMenus();
    createToolBar();
    createStatusBar();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &ComponentTimer::timeout, this, [this] { guardedHandler([this] { Timer1Timer(); }); });
    // RefreshIntervalMs is 1000, so Timer1Timer runs once a second.
    Timer1.setInterval(RefreshIntervalMs);
    Timer1.setEnabled(true);

    // Runs last because createWindowEntries needs the menus that createMenus built.
    FormCreate();
}

TForm1::~TForm1()
{
    // The child windows go after this destructor: their activation changes
    // must not reach a half-destroyed window.
    disconnect(ClientArea, nullptr, this, nullptr);
}

void TForm1::FormCreate()
{
    placeOnScreen();

    SystemVars.aboutMenuEnabled = true;
    createWindowEntries();
}

// The window, its frame included, takes the full width of the screen and its
// height less 20 pixels, from the screen's top left corner, so that no border
// lies off screen. The frame's size is known only once the platform window
// exists, so the first showing places the window again.
void TForm1::placeOnScreen()
{
    // Example: a 1920x1080 screen gives a 1920x1060 frame at (0,0); with frame margins of 8 left,
    // 31 top, 8 right and 8 bottom, the geometry becomes 1904x1021 at (8,31).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame(screen.topLeft(), QSize(screen.width(), screen.height() - 20));
    const QWindow *window = windowHandle();
    // Before the first showing windowHandle() can be null, so the margins count as zero; showEvent
    // places the window again later.
    setGeometry(frame.marginsRemoved(window ? window->frameMargins() : QMargins()));
}

void TForm1::FormPaint()
{
    TSystemVars &v = SystemVars;
    N19->setChecked(true);
    N18->setChecked(false);

    menumeasure->setText(QStringLiteral("Real Time Measure  Window"));
    menuanalyze->setText(QStringLiteral("Reprot Analyzing Window"));
    importdata->setText(QStringLiteral("Data Import Window"));

    StatusBar1->setPanelText(1, v.connected ? ConnectedText : DisconnectedText);

    // Among the open data windows, only the entry of the active one is checked; an entry whose
    // window handle is null keeps its current check mark.
    const QWidget *active = activeChild();
    for (const auto &[window, entry] :
         {std::pair{v.measureWindow, menumeasure}, std::pair{v.importWindow, importdata},
          std::pair{v.analyzeWindow, menuanalyze}})
        if (window)
            entry->setChecked(window == active);

    applyMenuState(MenuStateRules::decide(situation()));
}

MenuStateRules::Situation TForm1::situation() const
{
    const TSystemVars &v = SystemVars;
    MenuStateRules::Situation s;
    // Without an active child the button fields keep their Situation defaults.
    if (const QWidget *child = activeChild()) {
        s.activeChild = child->objectName();
        s.startButtonVisible = visibleButton(child, "BitBtn1");
        s.measureSaveEnabled = enabledButton(child, "BitBtn7");
        s.importSaveEnabled = enabledButton(child, "BitBtn5");
    }
    // Without Form6 both tables count as empty.
    s.measureTableEmpty = !Form6 || Form6->Table1.isEmpty();
    s.downloadTableEmpty = !Form6 || Form6->Table2.isEmpty();
    s.measureMenuEnabled = v.measureMenuEnabled;
    s.importMenuEnabled = v.importMenuEnabled;
    s.setupMenuEnabled = v.setupMenuEnabled;
    s.aboutMenuEnabled = v.aboutMenuEnabled;
    s.removeMeasureItem = v.removeMeasureItem;
    s.removeImportItem = v.removeImportItem;
    s.removeAnalyzeItem = v.removeAnalyzeItem;
    return s;
}

void TForm1::applyMenuState(const MenuStateRules::Decision &d)
{
    TSystemVars &v = SystemVars;
    // Each requested removal clears its SystemVars flag, so an entry is removed from N20 once per
    // request and not again on the next paint.
    for (const auto &[remove, flag, entry] :
         {std::tuple{d.removeImportEntry, &v.removeImportItem, importdata},
          std::tuple{d.removeAnalyzeEntry, &v.removeAnalyzeItem, menuanalyze},
          std::tuple{d.removeMeasureEntry, &v.removeMeasureItem, menumeasure}}) {
        if (remove) {
            *flag = false;
            N20->removeAction(entry);
        }
    }
    A1->setEnabled(d.about);
    N3->setEnabled(d.realTimeMeasure);
    N5->setEnabled(d.systemSetup);
    N16->setEnabled(d.importData);
    N7->setEnabled(d.exportToExcel);
    N8->setEnabled(d.printDataSheet);
    N15->setEnabled(d.save);
}

void TForm1::Timer1Timer()
{
    TSystemVars &v = SystemVars;
    FormPaint();
    StatusBar1->setPanelText(2, v.unitCelsius ? QStringLiteral("Unit C") : QStringLiteral("Unit F"));
    // Panel 3 is set and redrawn only when the company name changed, not on every tick.
    if (StatusBar1->panelText(3) != v.companyName) {
        StatusBar1->setPanelText(3, v.companyName);
        StatusBar1->redraw();
    }
    // The pictures are redrawn only when the link state differs from the last one shown; storing
    // it afterwards keeps the next tick from redrawing.
    if (v.connected != v.lastShownConnected) {
        showLinkState();
        v.lastShownConnected = v.connected;
    }
}

void TForm1::showLinkState()
{
    StatusBar1->setPictureDescription(SystemVars.connected ? QStringLiteral("Computer and thermometer")
                                                           : QStringLiteral("Computer"));
    StatusBar1->redraw();
}

void TForm1::StatusBar1DrawPanel(QPainter &painter, const QRect &rect)
{
    const QSize size(StatusPictureSize, StatusPictureSize);
    // The computer sits at the panel's left edge and the thermometer ends at its right edge: with
    // rect.right() at 199, the thermometer starts at x = 180.
    statusPicture(StatusPicture::Computer).paint(&painter, QRect(rect.topLeft(), size));
    if (SystemVars.connected)
        statusPicture(StatusPicture::Thermometer)
            .paint(&painter, QRect(QPoint(rect.right() + 1 - 20, rect.top()), size));
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame margins are known only now, so the first showing places the window a second time.
    if (!m_shownBefore) {
        m_shownBefore = true;
        placeOnScreen();
    }
    // The status bar shows the state of the moment the window appears.
    guardedHandler([this] { Timer1Timer(); });
}

void TForm1::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // Every repaint recomputes the menu state as well, not only each timer tick.
    guardedHandler([this] { FormPaint(); });
}

QWidget *TForm1::activeChild() const
{
    const QMdiSubWindow *sub = ClientArea->currentSubWindow();
    // Returns the widget inside the subwindow, so its object name ("Form5", "Form4") is what
    // callers compare.
    return sub ? sub->widget() : nullptr;
}

void TForm1::N15Click()
{
    QWidget *child = activeChild();
    if (!child)
        return;
    // The measurement window saves with BitBtn7 and the import window with BitBtn5, the same
    // buttons that situation reads; any other child leaves the command doing nothing.
    const char *save = child->objectName() == QLatin1String("Form5")   ? "BitBtn7"
                       : child->objectName() == QLatin1String("Form4") ? "BitBtn5"
                                                                       : nullptr;
    if (QAbstractButton *b = save ? button(child, save) : nullptr)
        b->click();
}

void TForm1::N9Click()
{
    // The program ends only when the user answers Yes and every data window with unsaved rows has
    // closed.
    if (FormCloseQuery() && closeUnsavedDataWindows())
        closeProgram();
}

bool TForm1::FormCloseQuery()
{
    // Only Yes counts: any other answer keeps the program running.
    return Dialogs::instance().message(QStringLiteral("Are You Sure to Exit This Program?"),
                                       QStringLiteral("System Exit Query"), Dialogs::Icon::Question,
                                       Dialogs::Yes | Dialogs::No) == Dialogs::Yes;
}

void TForm1::closeProgram()
{
    // closeEvent reads this flag and closes without asking again.
    m_exitConfirmed = true;
    close();
}

void TForm1::closeOnSignal()
{
    guardedHandler([this] {
        // The cast yields null when no measurement window is open or when it is not an
        // UnsavedRows, and then nothing is saved.
        const auto *rows = dynamic_cast<const UnsavedRows *>(SystemVars.measureWindow.data());
        if (Form6 && rows && rows->hasUnsavedRows())
            Form6->saveUnsavedRunNow();
    });
    // Runs outside the guarded block, after the save attempt.
    closeProgram();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A signal (m_exitConfirmed without a question) ends the program without
    // asking: closeOnSignal saved the live readings first.
    bool mayClose = m_exitConfirmed;
    // Short-circuiting asks the question only when the exit was not confirmed, and checks the data
    // windows only after a Yes.
    guardedHandler([&] { mayClose = mayClose || (FormCloseQuery() && closeUnsavedDataWindows()); });
    if (!mayClose) {
        // Ignoring the event keeps the window and the program open.
        event->ignore();
        return;
    }
    guardedHandler([this] { FormClose(); });
    event->accept();
}

void TForm1::K1Click()
{
    // The path joins the help file next to the executable with a topic inside it, separated by
    // "::".
    HtmlHelp(this,
             AppPaths::besideExecutable(QStringLiteral("readme_en.chm")) +
                 QStringLiteral("::/readme\\welcome.doc"),
             HH_DISPLAY_TOPIC, 0);
}

void TForm1::FormClose()
{
    // The timer stops first so that no refresh runs while the windows are going away.
    Timer1.setEnabled(false);
    // Closing help binds no viewer when help was never shown.
    if (HtmlHelpBound())
        HtmlHelp(nullptr, QString(), HH_CLOSE_ALL, 0);
    // Form6 closes before the event loop is told to quit.
    if (Form6)
        Form6->FormClose();
    QCoreApplication::quit();
}
