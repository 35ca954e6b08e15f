/*
 * Keeps only a table index. Each paint and each range update lays the record out again through
 * layoutInfo in the view's font, so a changed record shows at the next paint. extent_ holds the
 * last laid-out size and drives both scroll bars; paintEvent compares each new layout with it and
 * queues a range update when they differ.
 */
#include "app/ksw_info_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace ksw {

KswInfoView::KswInfoView(const DeviceTable& table, QWidget* parent) : QAbstractScrollArea(parent), table_(table) {
    setObjectName("infoView");
    font_ = QFont("Courier New");
    font_.setStyleHint(QFont::Monospace);  // the system's monospace face where Courier New is missing
    font_.setPixelSize(12);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    updateScrollRange();
}

const DeviceRecord* KswInfoView::shownRecord() const {
    // An index of -1, or one past the end of a table that a search has shrunk, shows nothing.
    if (index_ < 0 || static_cast<size_t>(index_) >= table_.size()) return nullptr;
    return &table_.at(static_cast<size_t>(index_));
}

InfoLayout KswInfoView::currentLayout() const {
    const DeviceRecord* record = shownRecord();
    if (!record) return {};
    const QFontMetrics metrics(font_);
    TextMeasure measure;
    measure.lineHeight = metrics.height();
    // The lambda holds metrics by reference; it is called only inside layoutInfo, while metrics is
    // still in scope.
    measure.width = [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    return layoutInfo(*record, measure);
}

void KswInfoView::showRecord(int index) {
    index_ = index;
    updateScrollRange();
    viewport()->update();
}

void KswInfoView::updateScrollRange() {
    const QFontMetrics metrics(font_);
    const int line = metrics.height();
    // With nothing to show the scroll range stays as it was.
    if (shownRecord()) {
        const InfoLayout layout = currentLayout();
        extent_ = QSize(layout.width, layout.height);
    }
    const QSize page = viewport()->size();
    // The range is how far the extent exceeds the viewport: a 400-pixel layout in a 300-pixel
    // viewport scrolls from 0 to 100, and a narrower one gives 0.
    horizontalScrollBar()->setRange(0, std::max(0, extent_.width() - page.width()));
    horizontalScrollBar()->setPageStep(page.width());
    // A horizontal single step is a hundredth of the width, at least one pixel.
    horizontalScrollBar()->setSingleStep(std::max(1, extent_.width() / 100));
    verticalScrollBar()->setRange(0, std::max(0, extent_.height() - page.height()));
    // A vertical page is five lines and a single step one line.
    verticalScrollBar()->setPageStep(5 * line);
    verticalScrollBar()->setSingleStep(line);
}

void KswInfoView::paintEvent(QPaintEvent*) {
    const InfoLayout layout = currentLayout();
    if (layout.texts.empty()) return;
    QPainter painter(viewport());
    painter.setFont(font_);
    const int ascent = QFontMetrics(font_).ascent();
    // Shifting by both scroll values lets the layout's coordinates stay relative to the top-left
    // corner of the drawing.
    painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (const InfoText& text : layout.texts) {
        painter.setPen(QColor::fromRgb(static_cast<QRgb>(text.rgb)));
        // The layout's y is the top of the line; adding the ascent gives the baseline that
        // drawText expects.
        painter.drawText(text.x, text.y + ascent, QString::fromUtf8(text.text));
    }
    if (QSize(layout.width, layout.height) != extent_) {
        // The record changed under the view (a row refresh): adjust the range after painting.
        QMetaObject::invokeMethod(this, [this] { updateScrollRange(); }, Qt::QueuedConnection);
    }
}

void KswInfoView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A resize changes the page sizes, so the ranges are recomputed.
    updateScrollRange();
}

void KswInfoView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    const int lines = QApplication::wheelScrollLines();
    QScrollBar* bar = verticalScrollBar();
    // A negative line count moves one page per wheel event, in the wheel's direction.
    if (lines < 0) {
        bar->triggerAction(delta > 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
    } else {
        // A notch reports 120: with 3 lines, a delta of 120 gives 3 single steps, while a delta of
        // 30 gives 90 / 120 = 0 and does not scroll.
        const int steps = std::abs(delta) * lines / 120;
        for (int i = 0; i < steps; ++i)
            bar->triggerAction(delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    }
    // Accepted, so the wheel event does not propagate to the parent widget.
    event->accept();
}

}  // namespace ksw
