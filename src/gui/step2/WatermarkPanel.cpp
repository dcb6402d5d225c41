/*
 * Holds the watermark options: a logo file field with a picker, an opacity slider from 0 to 255,
 * and a counter label that shows the slider's value. The panel's grid is a field grid, so
 * AlignFieldGrids lines its labels up with the rest of the page. The logo and transparency getters
 * and setters read and write the controls directly, with no copy kept in the panel.
 */
#include "gui/step2/WatermarkPanel.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "gui/common/FileDialogs.h"
#include "gui/common/HandlerGuard.h"
#include "gui/common/WidgetHelpers.h"
#include "gui/step2/FieldGrid.h"

namespace fotoloom {
namespace {

// Only the text before the patterns is shown; the patterns come in both letter cases
// because file names on Linux are matched case-sensitively by some dialogs.
const QString kPictureFilter = QStringLiteral(
    "Plaatjes *.PNG;*.JPG;*.JPEG;*.GIF;*.BMP (*.PNG *.JPG *.JPEG *.GIF *.BMP *.png *.jpg *.jpeg "
    "*.gif *.bmp)");

}  // namespace

TWatermarkPanel::TWatermarkPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("panelWatermerk"));
  editLogo = Named(new QLineEdit(this), "editLogo");
  btnSelectLogo = Named(new QPushButton(QStringLiteral("..."), this), "btnSelectLogo");
  btnSelectLogo->setFixedWidth(30);
  GaugeTransparancy = Named(new QSlider(Qt::Horizontal, this), "GaugeTransparancy");
  // Transparancy returns this raw slider value; Step2Panel stores it in the settings and passes it
  // on as the overlay opacity.
  GaugeTransparancy->setRange(0, 255);
  lblCounter = Named(new QLabel(this), "lblCounter");
  // A minimum width that leaves room for "255", so the slider does not jump as the number grows.
  lblCounter->setMinimumWidth(30);
  auto* note =
      new QLabel(QStringLiteral("Let op: transparant logo moet een png bestand zijn!"), this);

  QGridLayout* grid = NewFieldGrid(this);
  grid->addWidget(new QLabel(QStringLiteral("Watermerk/logo"), this), 0, 0);
  grid->addWidget(editLogo, 0, 1);
  grid->addWidget(btnSelectLogo, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("Doorzichtigheid"), this), 1, 0);
  grid->addWidget(GaugeTransparancy, 1, 1);
  grid->addWidget(lblCounter, 1, 2);
  // The note spans all three columns, so its column-0 item also fills column 1 and AlignFieldGrids
  // leaves this row out of the label width.
  grid->addWidget(note, 2, 0, 1, 3);
  // The spare height of the fixed-height panel goes below the note, keeping the rows at the top.
  grid->setRowStretch(3, 1);

  connect(btnSelectLogo, &QPushButton::clicked, this, &TWatermarkPanel::btnSelectLogoClick);
  connect(GaugeTransparancy, &QSlider::valueChanged, this,
          &TWatermarkPanel::GaugeTransparancyChange);
  SetTransparancy(255);
  // The direct call fills the counter whether or not setValue emitted valueChanged.
  GaugeTransparancyChange(GaugeTransparancy->value());
}

QString TWatermarkPanel::Logo() const {
  return editLogo->text();
}

void TWatermarkPanel::SetLogo(const QString& file) {
  editLogo->setText(file);
}

int TWatermarkPanel::Transparancy() const {
  return GaugeTransparancy->value();
}

void TWatermarkPanel::SetTransparancy(int opacity) {
  GaugeTransparancy->setValue(opacity);
}

void TWatermarkPanel::btnSelectLogoClick() {
  Guard(this, [this] {
    // The dialog opens at the current logo path, with the picture filter.
    QFileDialog dialog(this, QStringLiteral("Foto's selecteren"), editLogo->text(), kPictureFilter);
    // Several files may be picked, but only the first becomes the logo.
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    ShowDatesInDutch(&dialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) editLogo->setText(chosen.first());
  });
}

void TWatermarkPanel::GaugeTransparancyChange(int position) {
  lblCounter->setText(QString::number(position));
}

}  // namespace fotoloom
