/*
 * Builds the second-step page: the target folder row, the size profiles, the target and
 * extra-option choices, and the watermark, text and naming option panels, all in one group box
 * inside a scroll area. The constructor lays them out. On each resize, resizeEvent compares the
 * width with what the wide arrangement needs and calls Arrange when the choice between wide and
 * narrow flips. The target radios drive the folder field's text, read-only state and label, and
 * the checkboxes show or hide the option panels. LoadFromSettings and StoreToSettings carry the
 * overlay options to and from TSettings, while CollectRunSettings and Values copy the current
 * controls into TRunSettings and TStep2Values.
 */
#include "gui/step2/Step2Panel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "core/base/Path.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/HandlerGuard.h"
#include "gui/common/WidgetHelpers.h"
#include "gui/step2/DefaultExportFolder.h"
#include "gui/step2/FieldGrid.h"
#include "gui/step2/NamingGroup.h"
#include "gui/step2/SizeProfilePanel.h"
#include "gui/step2/TextPanel.h"
#include "gui/step2/WatermarkPanel.h"

namespace fotoloom {
namespace {

// Every option panel gets this fixed height, so showing or hiding one moves the panels after it by
// one height plus the gap.
constexpr int kOptionPanelHeight = 93;
// Used between the option panels, between the cells of the page grid and in m_left. resizeEvent
// also counts it once between the left column and the choices.
constexpr int kOptionPanelGap = 12;

QRadioButton* NewRadio(const char* name, const QString& caption, QWidget* parent) {
  return Named(new QRadioButton(caption, parent), name);
}

}  // namespace

TStep2Panel::TStep2Panel(TIniFile& settings_file, TSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
  setObjectName(QStringLiteral("Step2Panel"));
  auto* box = new QGroupBox;
  // These four parts are created before anything else because later steps use them:
  // BuildExtraOptionsGroup connects its checkboxes to m_watermark and m_text, and the option
  // column takes the rename panel from m_naming.
  m_profiles = new TSizeProfilePanel(settings_file, box);
  m_watermark = new TWatermarkPanel(box);
  m_text = new TTextPanel(box);
  m_naming = new TNamingGroup(box);

  // The option panels stand in a fixed order: watermark, text, naming. Hidden ones take no
  // room, so the visible ones follow each other from the top in that order.
  auto* option_panels = new QWidget;
  auto* panels_column = new QVBoxLayout(option_panels);
  panels_column->setContentsMargins(0, 0, 0, 0);
  panels_column->setSpacing(kOptionPanelGap);
  // The naming group's rename panel stands among the option panels here, apart from the group
  // itself, which goes with the choices.
  for (QWidget* panel : {static_cast<QWidget*>(m_watermark), static_cast<QWidget*>(m_text),
                         m_naming->RenamePanel()}) {
    panel->setFixedHeight(kOptionPanelHeight);
    panels_column->addWidget(panel);
  }
  panels_column->addStretch();
  // Watermark and text start hidden; the toggled signals of chkAddLogo and chkAddText show them
  // later.
  m_watermark->hide();
  m_text->hide();

  m_fields = new QWidget;
  auto* fields_column = new QVBoxLayout(m_fields);
  fields_column->setContentsMargins(0, 0, 0, 0);
  fields_column->addWidget(BuildTargetRow());
  fields_column->addWidget(m_profiles);
  m_option_panels = option_panels;
  m_choices = new QWidget;
  // A QBoxLayout whose direction can change, so that Arrange can turn its two items from one
  // column into two columns side by side.
  m_choices_layout = new QBoxLayout(QBoxLayout::TopToBottom, m_choices);
  m_choices_layout->setContentsMargins(0, 0, 0, 0);
  // First item is the target group; the second is a column of the extra options and the naming
  // group.
  m_choices_layout->addWidget(BuildTargetGroup(), 0, Qt::AlignTop);
  auto* more_choices = new QVBoxLayout;
  more_choices->addWidget(BuildExtraOptionsGroup());
  more_choices->addWidget(m_naming);
  more_choices->addStretch();
  m_choices_layout->addLayout(more_choices);
  // Choices close together, so that they fit beside each other in the smallest window.
  for (QGroupBox* group : m_choices->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
    group->layout()->setSpacing(2);
  // The page grid is box's layout. m_left sits in row 0, column 0 in both arrangements, and
  // Arrange places m_choices and m_option_panels around it.
  m_arrangement = new QGridLayout(box);
  m_arrangement->setHorizontalSpacing(kOptionPanelGap);
  m_arrangement->setVerticalSpacing(kOptionPanelGap);
  m_left = new QVBoxLayout;
  m_left->setSpacing(kOptionPanelGap);
  m_left->addWidget(m_fields);
  m_left->addStretch();
  m_arrangement->addLayout(m_left, 0, 0);
  // Starts in the wide arrangement; the first resizeEvent switches to narrow if the window is too
  // small.
  Arrange(false);
  // Runs after Arrange so that every field grid already hangs under box and is found by name.
  AlignFieldGrids(box);
  // Room for the widest option panel, shown or not (measured with the labels aligned):
  // showing or hiding one moves nothing beside the column.
  int widest = 0;
  // Only the direct children are measured: the watermark, text and rename panels.
  for (const QWidget* panel : m_option_panels->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    widest = std::max(widest, panel->sizeHint().width());
  m_option_panels->setMinimumWidth(widest);

  // A window too small for the whole page scrolls it.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // With a resizable widget, box grows with the viewport when there is room and scrolls only when
  // the page needs more than the window gives.
  scroll->setWidgetResizable(true);
  scroll->setWidget(box);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scroll);

  // Fills the folder field to match the Doelmap radio, which starts checked.
  ProposeDefaultExportFolder();
}

// Two arrangements of the same controls. Wide: the fields with the option panels below them
// at the left, the choices in one column beside them, the free room at the right and bottom.
// Narrow (the smallest window): the fields over the whole width, the choices in two columns
// below them, then the option panels.
void TStep2Panel::Arrange(bool narrow) {
  // m_option_panels lives in m_left when wide and in the grid when narrow, so it is taken out of
  // both before being placed again. Removing a widget from a layout that does not hold it changes
  // nothing.
  m_left->removeWidget(m_option_panels);
  m_arrangement->removeWidget(m_option_panels);
  m_arrangement->removeWidget(m_choices);
  // Rows and columns 0 to 3 cover every stretch either arrangement sets, so no stretch is carried
  // over from the other arrangement.
  for (int i = 0; i < 4; ++i) {
    m_arrangement->setRowStretch(i, 0);
    m_arrangement->setColumnStretch(i, 0);
  }
  if (narrow) {
    // Narrow: fields in row 0 across the grid, choices in row 1, option panels in row 2. Row 3 and
    // column 0 take the spare room.
    m_arrangement->addWidget(m_choices, 1, 0, Qt::AlignLeft);
    m_arrangement->addWidget(m_option_panels, 2, 0);
    m_arrangement->setRowStretch(3, 1);
    m_arrangement->setColumnStretch(0, 1);
    m_choices_layout->setDirection(QBoxLayout::LeftToRight);
  } else {
    // Wide: the option panels go to index 1 of m_left, between the fields and the stretch. Row 1
    // and column 2 absorb spare room, leaving it at the bottom and right.
    m_left->insertWidget(1, m_option_panels);
    m_arrangement->addWidget(m_choices, 0, 1, Qt::AlignTop);
    m_arrangement->setRowStretch(1, 1);
    m_arrangement->setColumnStretch(2, 1);
    m_choices_layout->setDirection(QBoxLayout::TopToBottom);
  }
  // Remembered so that resizeEvent calls Arrange only when the choice changes, not on every
  // resize.
  m_narrow = narrow;
}

void TStep2Panel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The width of the wide arrangement, whichever is shown now.
  int choices = 0;
  for (const QWidget* group : m_choices->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
    choices = std::max(choices, group->sizeHint().width());
  const QMargins margins = m_arrangement->contentsMargins();
  // The left column needs the wider of the fields and the reserved option-panel width.
  const int left = std::max(m_fields->sizeHint().width(), m_option_panels->minimumWidth());
  // Example: margins 9 and 9, left 400, gap 12, choices 250 and a scroll bar extent of 16 make
  // 696. A width of 695 then goes narrow and 696 stays wide. The scroll bar is counted because the
  // scroll area may show one beside box.
  const int wide = margins.left() + left + kOptionPanelGap + choices + margins.right() +
                   style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (const bool narrow = event->size().width() < wide; narrow != m_narrow) Arrange(narrow);
}

QWidget* TStep2Panel::BuildTargetRow() {
  auto* row = new QWidget;
  lblDoelmap = Named(new QLabel(QStringLiteral("Doelmap"), row), "lblDoelmap");
  // Room for either caption, so that the field stays where it is when the caption changes.
  lblDoelmap->setMinimumWidth(
      std::max(lblDoelmap->sizeHint().width(),
               lblDoelmap->fontMetrics().horizontalAdvance(QStringLiteral("Naam submap"))));
  editExportMap = Named(new QLineEdit(row), "editExportMap");
  // The field stretches between 120 and 306 pixels; past that, the grid's column 3 takes the extra
  // room.
  editExportMap->setMinimumWidth(120);
  editExportMap->setMaximumWidth(306);
  editExportMap->setToolTip(
      QStringLiteral("Selecteer hier een map waar de foto's naar toe gekopieerd moeten worden."));
  SetBackground(editExportMap, Qt::white);
  btnSelectExportmap = Named(new QPushButton(QStringLiteral("..."), row), "btnSelectExportmap");
  btnSelectExportmap->setFixedWidth(30);
  connect(btnSelectExportmap, &QPushButton::clicked, this, &TStep2Panel::btnSelectExportmapClick);

  // A field grid, so that AlignFieldGrids gives "Doelmap" the same label width as the option
  // panels' labels.
  QGridLayout* grid = NewFieldGrid(row);
  grid->addWidget(lblDoelmap, 0, 0);
  grid->addWidget(editExportMap, 0, 1);
  grid->addWidget(btnSelectExportmap, 0, 2);
  // Room to spare goes to the field, up to its width, and only then past the button.
  grid->setColumnStretch(1, 100);
  grid->setColumnStretch(3, 1);
  return row;
}

QWidget* TStep2Panel::BuildTargetGroup() {
  auto* group = new QGroupBox(QStringLiteral("Foto's kopieeren naar"));
  RadioTargetMap = NewRadio("RadioTargetMap", QStringLiteral("Doelmap"), group);
  RadioTargetSame = NewRadio("RadioTargetSame", QStringLiteral("Dezelfde map"), group);
  RadioTargetSubmap =
      NewRadio("RadioTargetSubmap", QStringLiteral("In submap binnen dezelfde map"), group);
  RadioTargetUpload =
      NewRadio("RadioTargetUpload", QStringLiteral("Niet kopieeren maar ga verder"), group);
  // Doelmap starts checked, matching the default folder the constructor proposes.
  RadioTargetMap->setChecked(true);
  auto* column = new QVBoxLayout(group);
  for (QRadioButton* radio :
       {RadioTargetMap, RadioTargetSame, RadioTargetSubmap, RadioTargetUpload}) {
    column->addWidget(radio);
    // Clicked, not toggled: every click on "Doelmap" proposes a fresh folder.
    connect(radio, &QRadioButton::clicked, this, &TStep2Panel::RadioTargetClick);
  }
  return group;
}

QWidget* TStep2Panel::BuildExtraOptionsGroup() {
  auto* group = new QGroupBox(QStringLiteral("Extra opties"));
  chkAddLogo = Named(new QCheckBox(QStringLiteral("Watermerk/logo invoegen"), group), "chkAddLogo");
  chkAddText = Named(new QCheckBox(QStringLiteral("Tekst invoegen"), group), "chkAddText");
  // Toggled, so that checking by program shows the panel as a click does.
  connect(chkAddLogo, &QCheckBox::toggled, m_watermark, &QWidget::setVisible);
  connect(chkAddText, &QCheckBox::toggled, m_text, &QWidget::setVisible);
  auto* column = new QVBoxLayout(group);
  column->addWidget(chkAddLogo);
  column->addWidget(chkAddText);
  return group;
}

// The radio just clicked is the checked one.
void TStep2Panel::RadioTargetClick() {
  Guard(this, [this] {
    const bool target_folder = RadioTargetMap->isChecked();
    const bool same_folder = RadioTargetSame->isChecked();
    // Doelmap proposes the default folder again. Dezelfde map keeps the text but makes it
    // read-only, on the button colour. Submap and the no-copy choice clear the field for a
    // subfolder name and relabel it "Naam submap".
    if (target_folder) {
      ProposeDefaultExportFolder();
    } else if (!same_folder) {
      editExportMap->clear();
    }
    editExportMap->setReadOnly(same_folder);
    SetBackground(editExportMap,
                  same_folder ? palette().color(QPalette::Button) : QColor(Qt::white));
    lblDoelmap->setText(target_folder || same_folder ? QStringLiteral("Doelmap")
                                                     : QStringLiteral("Naam submap"));
    // The "..." picker only makes sense for a full target folder, so it is disabled in every other
    // mode.
    btnSelectExportmap->setEnabled(target_folder);
  });
}

void TStep2Panel::ProposeDefaultExportFolder() {
  editExportMap->setText(DefaultExportFolder());
}

void TStep2Panel::btnSelectExportmapClick() {
  Guard(this, [this] {
    const QString target = QString::fromStdString(m_settings.Exportmap);
    // The dialog starts in the stored export folder when it is set and exists on disk; otherwise
    // it starts in the home folder.
    const QString start = !target.isEmpty() && QDir(target).exists() ? target : QDir::homePath();
    QFileDialog dialog(this, QStringLiteral("Selecteer doelmap"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    ShowDatesInDutch(&dialog);
    // A cancelled dialog or an empty selection leaves the field and the settings unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString chosen = dialog.selectedFiles().constFirst();
    const QString trimmed = chosen.trimmed();
    // A blank choice or the bare root separator is ignored, so neither can become the export
    // folder.
    if (trimmed.isEmpty() || trimmed == QString(QChar::fromLatin1(kPathSeparator))) return;
    // The field gets the path with a trailing separator, and Exportmap is then read back from the
    // field, so the two hold the same text.
    editExportMap->setText(QString::fromStdString(IncludeTrailingSeparator(chosen.toStdString())));
    m_settings.Exportmap = editExportMap->text().toStdString();
  });
}

// Only the logo and text options are loaded here. Setting the checkboxes fires toggled, which
// shows or hides the two panels to match.
void TStep2Panel::LoadFromSettings(const TSettings& settings) {
  chkAddLogo->setChecked(settings.Addlogo);
  chkAddText->setChecked(settings.Addtext);
  m_watermark->SetLogo(QString::fromStdString(settings.Logo));
  m_watermark->SetTransparancy(settings.Transparancy);
  m_text->SetFontsize(settings.Fontsize);
  m_text->SetText(QString::fromStdString(settings.FontText));
}

// The same six settings LoadFromSettings reads, written back from the controls.
void TStep2Panel::StoreToSettings(TSettings& settings) const {
  settings.Addlogo = chkAddLogo->isChecked();
  settings.Addtext = chkAddText->isChecked();
  settings.Logo = m_watermark->Logo().toStdString();
  settings.Transparancy = m_watermark->Transparancy();
  settings.Fontsize = m_text->Fontsize();
  settings.FontText = m_text->Text().toStdString();
}

// The no-copy radio falls through to TargetFolder as well; Values reports that choice separately
// in no_copy.
TTargetMode TStep2Panel::TargetMode() const {
  if (RadioTargetSame->isChecked()) return TTargetMode::SameFolder;
  if (RadioTargetSubmap->isChecked()) return TTargetMode::SubFolder;
  return TTargetMode::TargetFolder;
}

TRunSettings TStep2Panel::CollectRunSettings() const {
  // The size fields are taken as the profile panel hands them out and copied unchanged into the
  // text members.
  const TSizeProfile size = m_profiles->Values();
  TRunSettings run;
  run.width_text = size.Width;
  run.height_text = size.Height;
  run.quality = size.Quality;
  run.color_text = size.BackgroundColor;
  run.target_mode = TargetMode();
  run.folder_field = editExportMap->text().toStdString();
  run.naming = m_naming->Mode();
  run.naming_fields = m_naming->Fields();
  run.overlay.add_logo = chkAddLogo->isChecked();
  run.overlay.logo = m_watermark->Logo().toStdString();
  run.overlay.opacity = m_watermark->Transparancy();
  run.overlay.add_text = chkAddText->isChecked();
  run.overlay.font_size = m_text->Fontsize();
  run.overlay.text = m_text->Text().toStdString();
  return run;
}

TStep2Values TStep2Panel::Values() const {
  const TSizeProfile size = m_profiles->Values();
  TStep2Values values;
  // True only for "Niet kopieeren maar ga verder"; target_mode alone cannot tell that choice from
  // Doelmap.
  values.no_copy = RadioTargetUpload->isChecked();
  values.target_mode = TargetMode();
  values.folder_field = editExportMap->text().toStdString();
  values.profile_count = m_profiles->ProfileCount();
  values.profile_selected = m_profiles->HasSelectedProfile();
  values.width_text = size.Width;
  values.height_text = size.Height;
  values.add_logo = chkAddLogo->isChecked();
  values.logo = m_watermark->Logo().toStdString();
  values.add_text = chkAddText->isChecked();
  values.text = m_text->Text().toStdString();
  return values;
}

QLineEdit* TStep2Panel::LogoField() const {
  return m_watermark->LogoField();
}

QLineEdit* TStep2Panel::TextField() const {
  return m_text->TextField();
}

}  // namespace fotoloom
