#include "gui/edit/EditorPicture.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace fotoloom {
namespace {

// The picture's buffer as a QImage without a copy; valid while the picture lives.
QImage Wrap(const TBitmap32& picture) {
  return QImage(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                picture.Width() * 4, QImage::Format_RGB32);
}

QSizeF FittedSize(QSizeF picture, QSizeF area) {
  if (picture.isEmpty() || area.isEmpty()) return {};
  const double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
  return {std::max(1.0, std::round(picture.width() * scale)),
          std::max(1.0, std::round(picture.height() * scale))};
}

}  // namespace

TBitmap32 FitView(const TBitmap32& picture, QSize area) {
  const QSize target = FittedSize(QSizeF(picture.Width(), picture.Height()), area).toSize();
  if (target.isEmpty()) return {};
  if (target == QSize(picture.Width(), picture.Height())) return picture;
  const QImage wrapped = Wrap(picture);
  const QImage scaled =
      wrapped.width() > 2 * target.width() && wrapped.height() > 2 * target.height()
          ? wrapped.scaled(target * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
          : wrapped.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  TBitmap32 view(scaled.width(), scaled.height());
  for (int y = 0; y < view.Height(); ++y)
    std::memcpy(view.Row(y), scaled.constScanLine(y), sizeof(TPixel32) * view.Width());
  return view;
}

TEditorPicture::TEditorPicture(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QStringLiteral("Image1"));
  setFrameShape(QFrame::NoFrame);
  // Opaque and without erasing first: a slider drag repaints often and must not flicker.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(100, 100);
}

void TEditorPicture::SetPicture(std::shared_ptr<const TBitmap32> picture,
                                std::shared_ptr<const TBitmap32> fitted) {
  // A picture of another size (a crop, or one undone) is shown from its top-left corner.
  const bool resized = !m_picture || !picture || m_picture->Width() != picture->Width() ||
                       m_picture->Height() != picture->Height();
  m_picture = std::move(picture);
  m_fitted = std::move(fitted);
  UpdateScrollBars();
  if (resized) {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
  }
  viewport()->update();
}

void TEditorPicture::SetFitted(std::shared_ptr<const TBitmap32> fitted) {
  m_fitted = std::move(fitted);
  viewport()->update();
}

void TEditorPicture::Clear() {
  m_picture.reset();
  m_fitted.reset();
  UpdateScrollBars();
  viewport()->update();
}

QSize TEditorPicture::FitArea() const {
  return (QSizeF(viewport()->size()) * devicePixelRatioF()).toSize();
}

QPoint TEditorPicture::ScrollOffset() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QPoint TEditorPicture::PicturePoint(QPoint viewport_point) const {
  return viewport_point + ScrollOffset();
}

void TEditorPicture::UpdateScrollBars() {
  const bool scrolls = m_actual_size && m_picture;
  const QSize view = viewport()->size();
  const QSize picture = scrolls ? QSize(m_picture->Width(), m_picture->Height()) : QSize();
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setRange(0, std::max(0, picture.width() - view.width()));
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, std::max(0, picture.height() - view.height()));
}

void TEditorPicture::SetActualSize(bool actual) {
  m_actual_size = actual;
  m_selecting = false;
  UpdateScrollBars();
  viewport()->update();
  ReportFitArea();
}

void TEditorPicture::ReportFitArea() {
  // While the picture shows at its own size the scroll bars come and go; the fitted view is
  // made anew only when it is shown again in room other than it was made for. The widget and
  // its viewport both report a resize: one recompute is enough.
  if (m_actual_size || FitArea() == m_reported_area) return;
  m_reported_area = FitArea();
  emit FitAreaChanged();
}

void TEditorPicture::ClearSelection() {
  m_selection = {};
  m_selecting = false;
  viewport()->update();
}

void TEditorPicture::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), palette().window());
  if (!m_picture) return;
  if (!m_actual_size) {
    // The view may still be of the size before a resize until the new one comes.
    if (!m_fitted || m_fitted->Empty()) return;
    const QSizeF shown =
        FittedSize(QSizeF(m_fitted->Width(), m_fitted->Height()), viewport()->size());
    painter.drawImage(QRectF(QPointF(0, 0), shown), Wrap(*m_fitted));
    return;
  }
  // Only the part in view is drawn; the rest of a big photo is never touched.
  painter.translate(-ScrollOffset());
  const QRect visible = QRect(0, 0, m_picture->Width(), m_picture->Height())
                            .intersected(event->rect().translated(ScrollOffset()));
  painter.drawImage(visible.topLeft(), Wrap(*m_picture), visible);
  const TSelection& s = m_selection;
  if (s.X1 == 0 && s.Y1 == 0 && s.X2 == 0 && s.Y2 == 0) return;
  // A dotted frame that inverts what lies under it, so it shows on any colour.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.drawRect(QRect(QPoint(std::min(s.X1, s.X2), std::min(s.Y1, s.Y2)),
                         QPoint(std::max(s.X1, s.X2), std::max(s.Y1, s.Y2))));
}

void TEditorPicture::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  ReportFitArea();
}

void TEditorPicture::scrollContentsBy(int, int) {
  viewport()->update();
}

void TEditorPicture::mousePressEvent(QMouseEvent* event) {
  if (!CanSelect() || event->button() != Qt::LeftButton) return;
  const QPoint at = PicturePoint(event->position().toPoint());
  m_selection = {at.x(), at.y(), at.x(), at.y()};
  m_selecting = true;
  viewport()->update();
}

void TEditorPicture::mouseMoveEvent(QMouseEvent* event) {
  if (!m_selecting) return;
  // Dragging past an edge of the view scrolls the picture along.
  const QPoint in_view = event->position().toPoint();
  const QRect view = viewport()->rect();
  auto overshoot = [](int at, int low, int high) {
    return at < low ? at - low : at > high ? at - high : 0;
  };
  horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                  overshoot(in_view.x(), view.left(), view.right()));
  verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                overshoot(in_view.y(), view.top(), view.bottom()));
  const QPoint at = PicturePoint(in_view);
  m_selection.X2 = at.x();
  m_selection.Y2 = at.y();
  viewport()->update();
}

void TEditorPicture::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_selecting || event->button() != Qt::LeftButton) return;
  m_selecting = false;
}

}  // namespace fotoloom
