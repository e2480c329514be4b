/*
 * A QChartView that stores each series' values indexed by sample number, keeps the zoom and scroll
 * state of its four axes in m_navigation, and draws lazily. Appends, new data and range changes
 * only mark series dirty and start a zero-interval single-shot timer, so many changes in one
 * event-loop pass cost one applyUpdate. applyUpdate first fits the axis ticks to the plot size,
 * then reduces each dirty series, or every series when the visible range or plot width changed, to
 * a few points per pixel column, one QLineSeries per segment so that gaps are not bridged by a
 * line. X is the sample index and the left axis spans the lowest to highest value of all series.
 * Wheel, drag and key input is not applied here but emitted as signals for the navigation bar;
 * drawing and printing force the pending update first.
 */
#include "datachart.h"

#include "chartfooter.h"
#include "common/kelvoraerror.h"
#include "measure/logic/axisticks.h"
#include "measure/logic/drawableaxis.h"
#include "measure/logic/seriesdecimation.h"

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QKeyEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixel columns assumed before the chart has been laid out.
constexpr int defaultBuckets = 1000;
// The zoom of one wheel notch: those of the Zoom In and Zoom Out buttons.
constexpr double wheelZoomInPercent = 120.0;
constexpr double wheelZoomOutPercent = 80.0;

// The space the chart keeps on either side of an axis label, in pixels (4),
// and a pixel for the rounding of the label's place.
constexpr double LabelPadding = 5.0;

// The enum's integer value is the slot in m_axes, so the enum's order decides where each axis is
// stored.
int axisIndex(ChartAxis axis)
{
    return static_cast<int>(axis);
}

Qt::Alignment axisAlignment(ChartAxis axis)
{
    switch (axis) {
    case ChartAxis::Left: return Qt::AlignLeft;
    case ChartAxis::Right: return Qt::AlignRight;
    case ChartAxis::Top: return Qt::AlignTop;
    // Bottom leaves the switch and takes the return below, as does any value the switch does not
    // list.
    case ChartAxis::Bottom: break;
    }
    return Qt::AlignBottom;
}

bool isVertical(ChartAxis axis)
{
    return axis == ChartAxis::Left || axis == ChartAxis::Right;
}

QString labelText(double value, int decimals)
{
    // Fixed-point with the given decimals: labelText(12.345, 1) gives "12.3".
    return QString::number(value, 'f', decimals);
}

// Text lines a chart is at least high.
constexpr int MinimumLabelRows = 20;

} // namespace

DataChart::DataChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    setRenderHint(QPainter::Antialiasing, false);

    // Reached by Tab and by a click, so the navigation keys work.
    setFocusPolicy(Qt::StrongFocus);
    // Room for the title, the axis titles and a few labels on each axis
    // however small the window is made: a shorter chart would show its
    // value axis with a single label.
    setMinimumHeight(fontMetrics().height() * MinimumLabelRows);

    QChart *c = chart();
    // One plain white ground, drawn by the view: the chart's own rounded
    // background would cost a second fill of the whole area on every redraw.
    c->setBackgroundVisible(false);
    setBackgroundBrush(Qt::white);
    c->legend()->hide();
    c->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont = c->titleFont();
    titleFont.setPixelSize(16);
    c->setTitleFont(titleFont);
    c->setTitleBrush(QColor(Qt::blue));

    // Every axis starts with dynamic ticks anchored at 0, step 1 and whole-number labels;
    // applyAxes replaces the step, tick count and format once the ranges are known.
    for (ChartAxis a : allChartAxes) {
        auto *axis = new QValueAxis(c);
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0.0);
        axis->setTickInterval(1.0);
        axis->setLabelFormat(QStringLiteral("%.0f"));
        c->addAxis(axis, axisAlignment(a));
        m_axes[axisIndex(a)] = axis;
    }
    // Hidden, but still given ranges by applyAxes and moved by scrolling with their partners.
    axis(ChartAxis::Top)->setVisible(false);
    axis(ChartAxis::Right)->setVisible(false);

    m_footer = new ChartFooter(c);

    // A zero-interval single-shot timer fires once after the events already queued, so
    // scheduleUpdate folds any number of requests into one applyUpdate.
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &DataChart::applyUpdate);
    // A new plot size changes the label steps and the decimation.
    connect(c, &QChart::plotAreaChanged, this, &DataChart::scheduleUpdate);
    // Gives the axes ranges and ticks before any data arrives.
    applyAxes();
}

DataChart::~DataChart() = default;

// The returned index is the series' position in m_series, which every other per-series call takes.
int DataChart::addSeries(const QString &name, const QColor &colour)
{
    Series s;
    s.name = name;
    s.colour = colour;
    // The first line is stored in the local Series and comes into m_series with it.
    addLine(s);
    m_series.push_back(s);
    return int(m_series.size()) - 1;
}

QLineSeries *DataChart::addLine(Series &s)
{
    auto *line = new QLineSeries; // owned by the chart once added
    line->setName(s.name);
    line->setObjectName(s.name);
    chart()->addSeries(line);
    // Lines are plotted against the bottom and left axes only; the top and right ones merely
    // follow them.
    line->attachAxis(axis(ChartAxis::Bottom));
    line->attachAxis(axis(ChartAxis::Left));
    QPen pen(s.colour);
    pen.setWidth(1);
    line->setPen(pen);
    s.lines.push_back(line);
    updateLegendEntries(s);
    return line;
}

void DataChart::updateLegendEntries(const Series &s)
{
    // One entry per series: its further segments' lines have none.
    for (std::size_t k = 0; k < s.lines.size(); ++k)
        for (QLegendMarker *marker : chart()->legend()->markers(s.lines[k])) {
            // Only the first line of a series may show a marker, and only with non-empty legend
            // text, so empty text keeps the series out of the legend.
            marker->setVisible(k == 0 && !s.legendText.isEmpty());
            marker->setLabel(s.legendText);
            marker->setLabelBrush(s.colour);
            marker->setBrush(s.colour);
            marker->setPen(QPen(s.colour));
        }
}

void DataChart::setSeriesLegendText(int series, const QString &text)
{
    Series &s = m_series.at(series);
    s.legendText = text;
    updateLegendEntries(s);
}

void DataChart::setLegendVisible(bool visible)
{
    chart()->legend()->setVisible(visible);
}

void DataChart::setSeriesColour(int series, const QColor &colour)
{
    Series &s = m_series.at(series);
    s.colour = colour;
    QPen pen(colour);
    pen.setWidth(1);
    for (QLineSeries *line : s.lines)
        line->setPen(pen);
    updateLegendEntries(s);
}

QColor DataChart::seriesColour(int series) const
{
    return m_series.at(series).colour;
}

void DataChart::appendPoint(int series, double y, bool startsSegment)
{
    Series &s = m_series.at(series);
    // The start recorded is the index the new point gets: with 5 values stored it is 5. On an
    // empty series nothing is recorded, since the first point starts a segment anyway.
    if (startsSegment && !s.data.isEmpty())
        s.segmentStarts.append(s.data.size());
    s.data.append(y);
    // The extremes only grow here, so they are updated from the single new value without
    // rescanning: values 3 then 7 then 5 leave the range 3..7.
    if (!m_hasValues) {
        m_hasValues = true;
        m_minValue = m_maxValue = y;
    } else {
        m_minValue = std::min(m_minValue, y);
        m_maxValue = std::max(m_maxValue, y);
    }
    m_navigation.setDataExtent(ChartAxis::Left, AxisRange{m_minValue, m_maxValue});
    // The longest series spans the bottom axis' data.
    qsizetype longest = 0;
    for (const Series &other : m_series)
        longest = std::max(longest, other.data.size());
    // X runs over sample indices, so a longest series of 10 values spans 0..9.
    m_navigation.setDataExtent(ChartAxis::Bottom, AxisRange{0.0, double(longest - 1)});
    dataChanged(series);
}

void DataChart::setSeriesData(int series, const QVector<double> &ys)
{
    // New data can shrink the extremes, so they are recomputed over every series instead of
    // updated.
    m_series.at(series).data.assign(ys);
    recomputeDataExtents();
    dataChanged(series);
}

void DataChart::setSegmentStarts(int series, const QVector<qsizetype> &starts)
{
    // Starts are stored unchecked; redrawSeries clamps them into the data when drawing.
    m_series.at(series).segmentStarts = starts;
    dataChanged(series);
}

void DataChart::clearSeries(int series)
{
    m_series.at(series).segmentStarts.clear();
    // The starts are cleared first, then the empty data recomputes the extents, so clearing one
    // series can shrink the axes.
    setSeriesData(series, {});
}

const QVector<double> &DataChart::seriesData(int series) const
{
    return m_series.at(series).data.values();
}

QList<QPointF> DataChart::drawnPoints(int series)
{
    QList<QPointF> points;
    for (const QList<QPointF> &segment : drawnSegments(series))
        points += segment;
    return points;
}

QList<QList<QPointF>> DataChart::drawnSegments(int series)
{
    // Forces the pending update so the points returned match the current data and view rather than
    // the last drawn state.
    refresh();
    QList<QList<QPointF>> segments;
    for (const QLineSeries *line : m_series.at(series).lines)
        if (line->count() > 0)
            segments.append(line->points());
    return segments;
}

void DataChart::dataChanged(int series)
{
    m_series.at(series).dirty = true;
    scheduleUpdate();
}

void DataChart::recomputeDataExtents()
{
    m_hasValues = false;
    qsizetype longest = 0;
    for (const Series &s : m_series) {
        longest = std::max(longest, s.data.size());
        if (s.data.isEmpty())
            continue;
        // The extremes give the indices of the lowest and highest values over the whole series.
        const IndexedSeries::Extremes e = s.data.extremes(0, s.data.size() - 1);
        const double lo = s.data.values()[e.lowest];
        const double hi = s.data.values()[e.highest];
        m_minValue = m_hasValues ? std::min(m_minValue, lo) : lo;
        m_maxValue = m_hasValues ? std::max(m_maxValue, hi) : hi;
        m_hasValues = true;
    }
    // With no values at all, or no samples, the extent is cleared rather than left at old numbers.
    m_navigation.setDataExtent(ChartAxis::Left,
                               m_hasValues ? std::optional<AxisRange>(AxisRange{m_minValue, m_maxValue})
                                           : std::nullopt);
    m_navigation.setDataExtent(ChartAxis::Bottom,
                               longest > 0 ? std::optional<AxisRange>(AxisRange{0.0, double(longest - 1)})
                                           : std::nullopt);
}

void DataChart::setTitle(const QString &text)
{
    chart()->setTitle(text);
}

QString DataChart::title() const
{
    return chart()->title();
}

void DataChart::setVerticalAxisTitle(const QString &text)
{
    // The plain text is kept; only the axis gets the blanks swapped.
    m_verticalAxisTitle = text;
    // Axis titles are rich text, which would fold runs of blanks into one.
    axis(ChartAxis::Left)->setTitleText(QString(text).replace(QLatin1Char(' '), QChar(0xA0)));
}

void DataChart::setFooter(const QStringList &lines)
{
    m_footer->setLines(lines);
}

QStringList DataChart::footer() const
{
    return m_footer->lines();
}

void DataChart::setFooterAlignment(Qt::Alignment alignment)
{
    m_footer->setAlignment(alignment);
}

Qt::Alignment DataChart::footerAlignment() const
{
    return m_footer->alignment();
}

void DataChart::setAxisRange(ChartAxis axis, double minimum, double maximum)
{
    // Only the navigation state changes now; the axis itself follows at the next applyUpdate.
    m_navigation.setRange(axis, minimum, maximum);
    scheduleUpdate();
}

void DataChart::setAxisAutomatic(ChartAxis axis, bool automatic)
{
    m_navigation.setAutomatic(axis, automatic);
    scheduleUpdate();
}

QValueAxis *DataChart::axis(ChartAxis axis) const
{
    return m_axes[axisIndex(axis)];
}

void DataChart::zoomPercent(double percent, double horizontalAnchor, double verticalAnchor)
{
    m_navigation.zoomPercent(percent, horizontalAnchor, verticalAnchor);
    scheduleUpdate();
}

void DataChart::undoZoom()
{
    m_navigation.undoZoom();
    scheduleUpdate();
}

void DataChart::refresh()
{
    applyUpdate();
    viewport()->update();
}

void DataChart::scheduleUpdate()
{
    // A pending timer already covers this request.
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

void DataChart::applyUpdate()
{
    // Stopped so an update run directly, by refresh or layoutChart, is not followed by a redundant
    // one from the timer.
    m_updateTimer.stop();
    applyAxes();

    const AxisRange visible = m_navigation.range(ChartAxis::Bottom);
    const QRectF plot = chart()->plotArea();
    // One bucket per whole pixel column: a plot 812.7 px wide gives 812; before layout, when the
    // width is below 1, 1000 are assumed.
    const int buckets = plot.width() >= 1.0 ? int(plot.width()) : defaultBuckets;
    // A new visible bottom range or width redraws every series; otherwise only dirty ones are
    // redrawn.
    const bool viewChanged = visible.minimum != m_decimatedRange.minimum ||
                             visible.maximum != m_decimatedRange.maximum || buckets != m_decimatedBuckets;
    m_decimatedRange = visible;
    m_decimatedBuckets = buckets;
    for (Series &s : m_series) {
        if (!s.dirty && !viewChanged)
            continue;
        redrawSeries(s, visible, buckets);
        s.dirty = false;
    }
}

void DataChart::redrawSeries(Series &s, const AxisRange &visible, int buckets)
{
    const qsizetype n = s.data.size();
    // The points of [from, to] in view, with the neighbour outside each edge.
    const auto inView = [&](qsizetype from, qsizetype to) {
        const double lo = std::max(double(from), std::floor(visible.minimum));
        const double hi = std::min(double(to), std::ceil(visible.maximum));
        return hi >= lo ? hi - lo + 1.0 : 0.0;
    };
    // Each segment gets the share of the pixel columns that its points have.
    const double total = inView(0, n - 1);
    std::size_t used = 0;
    qsizetype first = 0;
    // k runs one past the last start so the final segment ends at n; the loop ends early once
    // first reaches n.
    for (qsizetype k = 0; k <= s.segmentStarts.size() && first < n; ++k) {
        // Clamping keeps each end between the current start and n, so an unsorted or out-of-range
        // start gives an empty segment, skipped just below.
        const qsizetype next = k < s.segmentStarts.size() ? std::clamp(s.segmentStarts[k], first, n) : n;
        if (next == first)
            continue;
        const qsizetype last = next - 1;
        // Rounded up: with 800 columns and 30 of 120 visible points, a segment gets ceil(800 × 30
        // / 120) = 200; with nothing in view each segment gets all 800.
        const int share = total > 0.0 ? int(std::ceil(buckets * inView(first, last) / total)) : buckets;
        // An empty result means nothing of this segment is drawn, and it takes no line.
        QList<QPointF> points = decimateMinMax(s.data, first, last, visible.minimum, visible.maximum, share);
        first = next;
        if (points.isEmpty())
            continue;
        // Lines are reused in order and new ones are added only when a draw has more non-empty
        // segments than ever before.
        QLineSeries *line = used < s.lines.size() ? s.lines[used] : addLine(s);
        // A lone reading between two gaps shows as a dot.
        line->setPointsVisible(points.size() == 1);
        line->replace(points);
        ++used;
    }
    // Surplus lines are emptied, not removed, and only when they hold points.
    for (std::size_t k = used; k < s.lines.size(); ++k)
        if (s.lines[k]->count() > 0)
            s.lines[k]->clear();
}

void DataChart::applyAxes()
{
    for (ChartAxis a : allChartAxes) {
        QValueAxis *valueAxis = axis(a);
        // The navigation range is made drawable first, then ticks are fitted to the plot and the
        // step may be replaced by a drawable one, in which case the ticks are rebuilt from that
        // step.
        const AxisRange r = drawableRange(m_navigation.range(a));
        AxisTicks ticks = fittingTicks(a, r);
        const double step = drawableTickInterval(r, ticks.step());
        if (step != ticks.step())
            ticks = AxisTicks::withStep(r, step);
        // setRange is called only on a real change, as each call makes the axis rebuild.
        const bool rangeChanged = valueAxis->min() != r.minimum || valueAxis->max() != r.maximum;
        // The axis makes a label per step at once: of the two changes, make
        // first the one that leaves fewer labels in between.
        if (step >= valueAxis->tickInterval()) {
            valueAxis->setTickInterval(step);
            if (rangeChanged)
                valueAxis->setRange(r.minimum, r.maximum);
        } else {
            if (rangeChanged)
                valueAxis->setRange(r.minimum, r.maximum);
            valueAxis->setTickInterval(step);
        }
        // The axis sizes itself by labels made from its tick count.
        const int tickCount = std::max(ticks.tickCount(), 2);
        // At least two ticks; the count and format are set only when they differ, for the same
        // reason as the range.
        if (valueAxis->tickCount() != tickCount)
            valueAxis->setTickCount(tickCount);
        if (valueAxis->labelFormat() != ticks.labelFormat())
            valueAxis->setLabelFormat(ticks.labelFormat());
    }
}

AxisTicks DataChart::fittingTicks(ChartAxis a, const AxisRange &r) const
{
    const QRectF plot = chart()->plotArea();
    const QFontMetricsF metrics(axis(a)->labelsFont());
    if (isVertical(a)) {
        // A line of text and the padding the chart keeps above and below it.
        const double length = plot.height() >= 1.0 ? plot.height() : 400.0;
        // Every vertical label needs the same room whatever its decimals: one line plus
        // LabelPadding above and below.
        return AxisTicks::fit(r, length, [&](int) { return metrics.height() + 2.0 * LabelPadding; });
    }
    // The widest label and two digits of space (more than the padding).
    const double length = plot.width() >= 1.0 ? plot.width() : 600.0;
    // The room grows with decimals: the wider of the minimum's and maximum's labels plus two
    // digits' width.
    return AxisTicks::fit(r, length, [&](int decimals) {
        return std::max(metrics.horizontalAdvance(labelText(r.minimum, decimals)),
                        metrics.horizontalAdvance(labelText(r.maximum, decimals))) +
               metrics.horizontalAdvance(QStringLiteral("00"));
    });
}

void DataChart::layoutChart()
{
    // A chart that was never shown still has to be drawn at its size.
    if (!isVisible() && chart()->size() != QSizeF(size()))
        chart()->resize(size());
    // Laid out before the update so plotArea has its real size for the ticks and buckets, and
    // again after since new labels can change the axes' widths.
    if (QGraphicsLayout *l = chart()->layout())
        l->activate();
    applyUpdate();
    if (QGraphicsLayout *l = chart()->layout())
        l->activate();
}

void DataChart::draw(QPainter *painter, const QRectF &target)
{
    layoutChart();
    // The whole chart is rendered into target, stretched to fill it unless proportional printing
    // keeps its aspect ratio.
    const QRectF source = chart()->sceneBoundingRect();
    scene()->render(painter, target, source,
                    m_printProportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio);
}

void DataChart::print(QPrinter &printer)
{
    // Gives the printer its orientation back however the job ends.
    struct OrientationRestorer {
        QPrinter &printer;
        QPageLayout::Orientation orientation;
        ~OrientationRestorer() { printer.setPageOrientation(orientation); }
    } restorer{printer, printer.pageLayout().orientation()};

    // Every print is landscape; the restorer gives back the earlier orientation even when an
    // exception leaves.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(objectName());
    QPainter painter;
    // A failed begin names the output file if one is set, otherwise the printer.
    if (!painter.begin(&printer)) {
        const QString where = printer.outputFileName().isEmpty()
                                  ? QStringLiteral("the printer \"%1\"").arg(printer.printerName())
                                  : QStringLiteral("\"%1\"").arg(printer.outputFileName());
        throw KelvoraError(QStringLiteral("The graph could not be printed on %1.").arg(where));
    }
    const QRect target = printRectangle(QSize(printer.width(), printer.height()), m_printMargins);
    // If drawing throws, the job is aborted so no partial page is produced, and the exception goes
    // on to the caller.
    try {
        draw(&painter, target);
    } catch (...) {
        printer.abort();
        throw;
    }
    painter.end();
}

void DataChart::keyPressEvent(QKeyEvent *event)
{
    // Keys with no chart command go to the base view; mapped ones are consumed and only emitted,
    // leaving the action to the receiver.
    const ChartKeyCommand command = chartKeyCommand(event->key());
    if (command == ChartKeyCommand::None) {
        QChartView::keyPressEvent(event);
        return;
    }
    event->accept();
    emit keyCommand(command);
}

void DataChart::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // Deltas add up across events so wheels sending part of a notch still zoom: three events of 50
    // make 150, one notch, with 30 kept; integer division truncates toward zero, so -50 keeps a
    // remainder too.
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= notches * QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0)
        return;
    // The value under the pointer stays under it.
    const QRectF plot = chart()->plotArea();
    // From view pixels through the scene into chart coordinates, where plotArea is measured.
    const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    // The fraction from the plot's left edge, clamped: x 300 in a plot starting at 100 and 800
    // wide gives 0.25. The vertical one counts from the bottom, as values grow upward.
    const double horizontal =
        plot.width() > 0.0 ? std::clamp((at.x() - plot.left()) / plot.width(), 0.0, 1.0) : 0.5;
    const double vertical =
        plot.height() > 0.0 ? std::clamp((plot.bottom() - at.y()) / plot.height(), 0.0, 1.0) : 0.5;
    // Turned away from the user, the wheel zooms in.
    const double percent = notches > 0 ? wheelZoomInPercent : wheelZoomOutPercent;
    // One signal per notch, so two notches zoom twice in a row.
    for (int i = 0; i < std::abs(notches); ++i)
        emit wheelZoomRequested(percent, horizontal, vertical);
}

void DataChart::mousePressEvent(QMouseEvent *event)
{
    // Only the left button drags; other buttons keep the base view's behaviour.
    if (event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    m_dragFrom = event->position();
    viewport()->setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void DataChart::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QChartView::mouseMoveEvent(event);
        return;
    }
    // The origin moves with each event, so every signal carries only the increment since the last
    // one.
    const QPointF moved = event->position() - m_dragFrom;
    m_dragFrom = event->position();
    const QRectF plot = chart()->plotArea();
    // A drag of 80 px to the right on an 800 px wide plot sends -10, the same step as the left
    // arrow.
    if (plot.width() <= 0.0 || plot.height() <= 0.0 || moved.isNull())
        return;
    // The curve follows the pointer: dragging right shows smaller X,
    // dragging down larger values.
    emit dragScrollRequested(-moved.x() / plot.width() * 100.0, moved.y() / plot.height() * 100.0);
    event->accept();
}

void DataChart::mouseReleaseEvent(QMouseEvent *event)
{
    // Anything but the end of a left-button drag goes to the base view.
    if (!m_dragging || event->button() != Qt::LeftButton) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    viewport()->unsetCursor();
    event->accept();
}

void DataChart::paintEvent(QPaintEvent *event)
{
    // The focus frame is painted over the finished chart in the highlight colour, inset one pixel
    // so the 2 px pen stays inside the viewport.
    QChartView::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidth(2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(viewport()->rect()).adjusted(1.0, 1.0, -1.0, -1.0));
}

void DataChart::focusInEvent(QFocusEvent *event)
{
    QChartView::focusInEvent(event);
    // Repaints so the focus frame appears.
    viewport()->update();
}

void DataChart::focusOutEvent(QFocusEvent *event)
{
    QChartView::focusOutEvent(event);
    // Repaints so the focus frame disappears.
    viewport()->update();
}
