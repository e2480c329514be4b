// The About window: its components at their places, the lines about the
// machine, the picture, and how it gives "&About" back to the main window.
#include "linkfixture.h"
#include "shell/MAIN.h"
#include "shell/about.h"
#include "shell/logic/aboutlines.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

class TestAboutWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void componentsAtTheirPlaces_data();
    void componentsAtTheirPlaces();
    void texts();
    void pictureFromTheTopLeftCutAtThePanel();
    void damagedPictureLeavesThePanelEmpty();
    void closingOffersAboutAgain_data();
    void closingOffersAboutAgain();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();

private:
    TForm3 *openAbout();

    std::unique_ptr<ProgramDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_form;
};

void TestAboutWindow::init()
{
    m_dir = std::make_unique<ProgramDir>();
    // The environment variable points at a file inside this test's own program directory, and
    // cleanup unsets it again, so no test sees another's settings.
    qputenv("ODBCINI", m_dir->path(QStringLiteral("odbc.ini")).toUtf8());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    // Waiting until the main window is exposed lets the later focus, grab and key checks run
    // against a window that is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestAboutWindow::cleanup()
{
    // Resetting in the reverse order of init destroys the main window before the dialogs and the
    // directory that were made ahead of it.
    m_form.reset();
    m_dialogs.reset();
    m_dir.reset();
    qunsetenv("ODBCINI");
}

TForm3 *TestAboutWindow::openAbout()
{
    // Opens About through its menu action, as a user would, and returns it only if exactly one
    // About form exists among the main window's children, so a missing or a doubled window both
    // give null and fail the caller's QVERIFY.
    m_form->A1->trigger();
    const QList<TForm3 *> windows = m_form->findChildren<TForm3 *>();
    return windows.size() == 1 ? windows.first() : nullptr;
}

void TestAboutWindow::componentsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // width or height 0: not fixed
    // Each row names a component and its expected rectangle; Bevel1, for example, must sit at
    // 152,129 with a width of 377 and any height, and Panel1 at the top left, 145 wide and as high
    // as the About window.
    QTest::newRow("Label5") << "Label5" << QRect(176, 16, 0, 0);
    QTest::newRow("Label7") << "Label7" << QRect(176, 56, 0, 0);
    QTest::newRow("Bevel1") << "Bevel1" << QRect(152, 129, 377, 0);
    QTest::newRow("Label1") << "Label1" << QRect(176, 144, 0, 0);
    QTest::newRow("Label2") << "Label2" << QRect(176, 184, 0, 0);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(300, 248, 73, 25);
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 0, 145, -1); // -1: the window's height
}

void TestAboutWindow::componentsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    TForm3 *about = openAbout();
    QVERIFY(about);
    const QWidget *component = about->findChild<QWidget *>(name);
    QVERIFY(component);
    // The position is compared in the About window's own coordinates, so each component must be a
    // direct child of it.
    QCOMPARE(component->parentWidget(), about);
    QCOMPARE(component->pos(), place.topLeft());
    // A width or height of 0 in the row skips that comparison, and a negative height compares with
    // the About window's height instead.
    if (place.width() > 0)
        QCOMPARE(component->width(), place.width());
    if (place.height() > 0)
        QCOMPARE(component->height(), place.height());
    if (place.height() < 0)
        QCOMPARE(component->height(), about->height());
}

void TestAboutWindow::texts()
{
    TForm3 *about = openAbout();
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("Form3"));
    QCOMPARE(about->windowTitle(), QStringLiteral("About Kelvora"));
    QCOMPARE(about->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(about->Label5->text(), QStringLiteral("Kelvora"));
    QCOMPARE(about->Label5->font().family(), QStringLiteral("Arial Black"));
    QCOMPARE(about->Label5->font().pixelSize(), 21);
    QVERIFY(about->Label5->font().bold());
    QCOMPARE(about->Label7->text(), QStringLiteral("Version:  1.02 (Build 07.1016)"));
    // The memory and system lines are built by the same AboutLines functions from the running
    // machine's values, so the expected text follows whatever machine runs the test.
    QCOMPARE(about->Label2->text(), AboutLines::memoryLine(AboutLines::totalPhysicalMemory()));
    // The result of operatingSystemLine is dereferenced, so this test needs it to give a line for
    // the system it runs on.
    QCOMPARE(about->Label1->text(), *AboutLines::operatingSystemLine(AboutLines::currentOsVersion()));
    QCOMPARE(about->BitBtn1->text(), QStringLiteral("&OK"));
    QVERIFY(!about->BitBtn1->icon().isNull());
    // The labels show their whole text inside the window.
    for (const QLabel *label : {about->Label5, about->Label7, about->Label1, about->Label2}) {
        // A label at least as wide as its size hint shows its text unclipped, and its right edge
        // must stay inside the window; the label's text names the one that failed.
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY2(label->geometry().right() < about->width(), qPrintable(label->text()));
    }

    // A close box only.
    const Qt::WindowFlags frame = qobject_cast<QMdiSubWindow *>(about->parentWidget())->windowFlags();
    // The title bar buttons come from the flags of the MDI sub-window that holds About, not from
    // the form itself.
    QVERIFY(frame & Qt::WindowCloseButtonHint);
    QVERIFY(!(frame & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestAboutWindow::pictureFromTheTopLeftCutAtThePanel()
{
    TForm3 *about = openAbout();
    QVERIFY(about);
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const QImage picture = about->Image1->picture();
    // The stored picture is 150 by 291 pixels, wider than the panel's inner area it is shown in.
    QCOMPARE(picture.size(), QSize(150, 291));
    // Inside the panel's bevel, which the picture is cut at.
    QCOMPARE(about->Image1->geometry(), about->Panel1->contentsRect());
    QVERIFY(about->Image1->width() < picture.width());

    // Converting the grab to RGB32 keeps the colour comparison independent of the grab's pixel
    // format.
    const QImage shown = about->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int right = about->Image1->width() - 1;
    // Sampling both top corners, the middle and the bottom right at the same coordinates in the
    // shown and the stored image proves the picture is drawn unscaled from its top left; row 290
    // is the picture's last, and the right column is the widget's last, so the picture's surplus
    // width is cut off.
    for (const QPoint at : {QPoint(0, 0), QPoint(right, 0), QPoint(70, 150), QPoint(right, 290)})
        QCOMPARE(QColor(shown.pixel(at)), QColor(picture.pixel(at)));
}

void TestAboutWindow::damagedPictureLeavesThePanelEmpty()
{
    TForm3 *about = openAbout();
    QVERIFY(about);
    QFile file(QStringLiteral(":/aboutpicture.jpg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only the first half of the resource's bytes is passed, a JPEG that stops mid-stream, which
    // must leave Image1 without a picture.
    about->Image1->setJpeg(file.readAll().left(int(file.size() / 2)));
    QVERIFY(about->Image1->picture().isNull());
    const QImage shown = about->Image1->grab().toImage();
    // With no picture, the pixel at 10,10 shows the panel's window colour.
    QCOMPARE(shown.pixelColor(10, 10), about->Panel1->palette().color(QPalette::Window));
}

void TestAboutWindow::closingOffersAboutAgain_data()
{
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("OK") << false;
    QTest::newRow("close box") << true;
}

void TestAboutWindow::closingOffersAboutAgain()
{
    QFETCH(bool, byCloseBox);
    // The QPointer becomes null once the About form is deleted, which the QTRY_VERIFY below waits
    // for.
    QPointer<TForm3> about = openAbout();
    QVERIFY(about);
    // While About is open its action is disabled, and neither triggering it nor calling the click
    // handler directly opens another one.
    QVERIFY(!m_form->A1->isEnabled());
    // A second About is not offered, from the menu nor from its tool button.
    m_form->A1->trigger();
    m_form->A1Click();
    QCOMPARE(m_form->findChildren<TForm3 *>().size(), 1);

    if (byCloseBox)
        qobject_cast<QMdiSubWindow *>(about->parentWidget())->close();
    else
        QTest::mouseClick(about->BitBtn1, Qt::LeftButton);
    QTRY_VERIFY(!about);
    // The main window's next refresh offers About again.
    QSignalSpy refresh(&m_form->Timer1, &ComponentTimer::timeout);
    // The action is only enabled again on a refresh tick of Timer1, so the test waits up to five
    // seconds for one timeout before checking it.
    QVERIFY(refresh.wait(5000));
    QVERIFY(m_form->A1->isEnabled());
    // Its frame goes with the next round of deferred deletes.
    QTRY_VERIFY(m_form->ClientArea->subWindowList().isEmpty());
    // No scripted dialog may have been shown along the way.
    QVERIFY(m_dialogs->shown.isEmpty());

    QVERIFY(openAbout());
}

void TestAboutWindow::closesFromTheKeyboard_data()
{
    // Each of the four keys runs once over the bare main window and once over a data window, eight
    // rows in all.
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("dataWindowOpen");
    for (bool open : {false, true}) {
        const char *where = open ? " over a data window" : "";
        QTest::addRow("Return%s", where) << int(Qt::Key_Return) << open;
        QTest::addRow("Enter%s", where) << int(Qt::Key_Enter) << open;
        QTest::addRow("Space%s", where) << int(Qt::Key_Space) << open;
        QTest::addRow("Escape%s", where) << int(Qt::Key_Escape) << open;
    }
}

void TestAboutWindow::closesFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(bool, dataWindowOpen);
    // The main window must be active so that focus changes and clicked keys reach it.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    TForm6 link;
    link.FormCreate();
    if (dataWindowOpen) {
        // A maximised data window holds the focus when About is chosen by mouse.
        m_form->N3Click();
        auto *grid = m_form->ClientArea->findChild<QWidget *>(QStringLiteral("DBGridEh1"));
        QVERIFY(grid);
        grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid);
    }
    QPointer<TForm3> about = openAbout();
    QVERIFY(about);
    // The key goes where the user's keyboard goes: the focus the window opened with.
    QTRY_VERIFY(about->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!about);
    QSignalSpy refresh(&m_form->Timer1, &ComponentTimer::timeout);
    QVERIFY(refresh.wait(5000));
    QVERIFY(m_form->A1->isEnabled());
    // Closing About leaves the data window's sub-window in place, so one sub-window remains when
    // it was opened and none otherwise.
    QTRY_COMPARE(m_form->ClientArea->subWindowList().size(), dataWindowOpen ? 1 : 0);
}

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
