/*
 * Builds the row of buttons under a chart and turns clicks, wheel notches, drags and navigation
 * keys into zoom and scroll calls on the DataChart. Zooming goes through zoom(), which zooms
 * around anchor fractions and always enables the reset button. Scrolling goes through HorizScroll
 * and VertScroll, which shift both axes of a pair and enable reset only when the config asks for
 * it. Keys click the matching button, so they follow exactly the path and enabled state of a
 * click. The chart is held in a QPointer and each action checks it first, since the chart can be
 * destroyed before the bar.
 */
#include "chartnavigationbar.h"

#include "common/kelvoraerror.h"
#include "datachart.h"
#include "output/selectedprinter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace {

// Handed to DataChart::zoomPercent; above 100 zooms in, below zooms out.
constexpr double zoomInPercent = 120.0;
constexpr double zoomOutPercent = 80.0;

} // namespace

ChartNavigationBar::ChartNavigationBar(DataChart *chart, const ChartNavigationConfig &config, QWidget *parent)
    : QWidget(parent), m_chart(chart), m_config(config)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // addButton appends to the layout in call order, so these four come first from the left,
    // before the arrows and the closing stretch.
    m_print = addButton(config.printName, QStringLiteral("Print Graph"));
    m_zoomIn = addButton(config.zoomInName, QStringLiteral("Zoom In"));
    m_zoomOut = addButton(config.zoomOutName, QStringLiteral("Zoom Out"));
    m_reset = addButton(config.resetName, config.resetCaption);
    connect(m_print, &QPushButton::clicked, this, &ChartNavigationBar::printGraphClick);
    connect(m_zoomIn, &QPushButton::clicked, this, &ChartNavigationBar::zoomInClick);
    connect(m_zoomOut, &QPushButton::clicked, this, &ChartNavigationBar::zoomOutClick);
    connect(m_reset, &QPushButton::clicked, this, &ChartNavigationBar::resetClick);

    struct Arrow {
        Qt::ArrowType type;
        const char *name;
        void (ChartNavigationBar::*click)();
    };
    // The order here is the order of SpeedButton1..4 and of m_arrows, which speedButton(number)
    // reads at number - 1.
    const Arrow arrows[] = {{Qt::LeftArrow, "Left", &ChartNavigationBar::SpeedButton1Click},
                            {Qt::DownArrow, "Down", &ChartNavigationBar::SpeedButton2Click},
                            {Qt::UpArrow, "Up", &ChartNavigationBar::SpeedButton3Click},
                            {Qt::RightArrow, "Right", &ChartNavigationBar::SpeedButton4Click}};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        button->setArrowType(arrows[i].type);
        button->setAccessibleName(QLatin1String(arrows[i].name));
        // Held down, an arrow keeps scrolling.
        button->setAutoRepeat(true);
        connect(button, &QToolButton::clicked, this, arrows[i].click);
        layout->addWidget(button);
        m_arrows[i] = button;
    }
    // Must stay the last item: addWidget inserts in front of it.
    layout->addStretch();

    // Whether reset and print start enabled comes from the window's config, not from the chart's
    // state.
    m_reset->setEnabled(config.resetEnabledAtOpening);
    m_print->setEnabled(config.printEnabledAtOpening);

    // The wheel, dragging and the keys on the chart take the buttons' steps.
    connect(chart, &DataChart::wheelZoomRequested, this, &ChartNavigationBar::zoom);
    // A drag sends both components; a zero one is skipped so a purely horizontal drag does not
    // touch the vertical axes or call scrolled() for them.
    connect(chart, &DataChart::dragScrollRequested, this, [this](double horizontal, double vertical) {
        if (horizontal != 0.0)
            HorizScroll(horizontal);
        if (vertical != 0.0)
            VertScroll(vertical);
    });
    connect(chart, &DataChart::keyCommand, this, &ChartNavigationBar::keyCommand);
}

void ChartNavigationBar::keyCommand(ChartKeyCommand command)
{
    QAbstractButton *button = nullptr;
    // Each command clicks its button rather than calling the handler, so the button's enabled
    // state and its click handling apply to keys too; None returns before any click.
    switch (command) {
    case ChartKeyCommand::ZoomIn: button = m_zoomIn; break;
    case ChartKeyCommand::ZoomOut: button = m_zoomOut; break;
    case ChartKeyCommand::Reset: button = m_reset; break;
    case ChartKeyCommand::Left: button = speedButton(1); break;
    case ChartKeyCommand::Down: button = speedButton(2); break;
    case ChartKeyCommand::Up: button = speedButton(3); break;
    case ChartKeyCommand::Right: button = speedButton(4); break;
    case ChartKeyCommand::None: return;
    }
    // A disabled button's key does nothing either.
    button->click();
}

void ChartNavigationBar::addWidget(QWidget *widget)
{
    // Before the stretch that closes the row.
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The last item is the stretch added in the constructor: with four buttons, four arrows and
    // the stretch, count() is 9 and the widget goes in at 8.
    row->insertWidget(row->count() - 1, widget);
}

QPushButton *ChartNavigationBar::addButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    layout()->addWidget(button);
    return button;
}

void ChartNavigationBar::zoomInClick()
{
    // 0.5 and 0.5 anchor the zoom at the centre of both ranges.
    zoom(zoomInPercent, 0.5, 0.5);
}

void ChartNavigationBar::zoomOutClick()
{
    zoom(zoomOutPercent, 0.5, 0.5);
}

void ChartNavigationBar::zoom(double percent, double horizontalAnchor, double verticalAnchor)
{
    if (m_chart)
        m_chart->zoomPercent(percent, horizontalAnchor, verticalAnchor);
    // Enabled even when the chart is gone, so reset stays available after any zoom.
    m_reset->setEnabled(true);
}

void ChartNavigationBar::resetClick()
{
    if (m_chart)
        m_chart->undoZoom();
    // Reset disables itself until the next zoom, or a scroll when the config allows it.
    m_reset->setEnabled(false);
}

void ChartNavigationBar::printGraphClick()
{
    if (!m_chart)
        return;
    guardedHandler([this] {
        m_chart->setPrintProportional(false);
        // Set on every print, so each print job uses the same layout on the page.
        m_chart->setPrintMargins(PrintMargins{5, 4, 4, 5});
        const QPointer<ChartNavigationBar> self(this);
        // The file dialog waits for the user; the window may be closed meanwhile.
        if (!SelectedPrinter::chooseOutput(QStringLiteral("Print Graph"),
                                           m_chart->objectName() + QStringLiteral(".pdf")) ||
            !self || !m_chart)
            return;
        // Reached only after the dialog succeeded and both this bar and the chart still exist.
        m_chart->print(SelectedPrinter::printer());
    });
}

void ChartNavigationBar::HorizScroll(double percent)
{
    // The top axis is hidden by DataChart but moved with the bottom one so the pair keeps one
    // range.
    ScrollAxis(ChartAxis::Top, percent);
    ScrollAxis(ChartAxis::Bottom, percent);
    scrolled();
}

void ChartNavigationBar::VertScroll(double percent)
{
    ScrollAxis(ChartAxis::Left, percent);
    ScrollAxis(ChartAxis::Right, percent);
    scrolled();
}

void ChartNavigationBar::ScrollAxis(ChartAxis axis, double percent)
{
    if (!m_chart)
        return;
    // For example, a range 0..50 scrolled by 10 percent, as SpeedButton4 does, becomes 5..55.
    const AxisRange r = scrolledRange(m_chart->axisRange(axis), percent);
    m_chart->setAxisRange(axis, r.minimum, r.maximum);
}

void ChartNavigationBar::scrolled()
{
    // Scrolling enables reset only in windows whose config says so; zooming always does.
    if (m_config.scrollingEnablesReset)
        m_reset->setEnabled(true);
}
