/*
 * Builds the About dialog and keeps its link readable when the palette changes. The constructor
 * lays out the labels and then calls update_link_color, which changeEvent calls again on a palette
 * change. The link's address is only a placeholder: a click reaches linkActivated, which opens
 * product_page() in the system's browser.
 */
#include "configure/widgets/about_dlg.h"

#include "configure/widgets/palette.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#ifndef PELORIN_PRODUCT_HOST
// Used only when the build does not define a host of its own.
#define PELORIN_PRODUCT_HOST "www.norvale.com"
#endif

namespace {

constexpr const char *version = "4.7.2.0";
constexpr int copyright_year = 2026;

QLabel *label_at_points(const QString &text, int points, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSize(points);
  label->setFont(font);
  return label;
}

} // namespace

AboutDlg::AboutDlg(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint) {
  auto *layout = new QVBoxLayout(this);

  auto *header = new QHBoxLayout;
  auto *icon = new QLabel(this);
  icon->setPixmap(
      QIcon(QStringLiteral(":/NorvalesApp/Resources/AppIcon.ico")).pixmap(64, 64, QIcon::Normal));
  icon->setAlignment(Qt::AlignCenter);
  icon->setFixedSize(64, 64);
  header->addWidget(icon);
  header->addSpacing(20);
  auto *names = new QVBoxLayout;
  names->addStretch();
  QLabel *name = label_at_points(tr("Pelorin"), 14, this);
  QFont name_font = name->font();
  name_font.setWeight(QFont::Bold);
  name->setFont(name_font);
  names->addWidget(name);
  version_label_ =
      label_at_points(QStringLiteral("v") + QLatin1String(version) + version_text(), 10, this);
  names->addWidget(version_label_);
  names->addStretch();
  header->addLayout(names);
  layout->addLayout(header);
  layout->addSpacing(10);

  const QString notice =
      tr("Copyright \u00A9 %1 Norvale Software. All rights reserved.").arg(copyright_year);
  layout->addWidget(label_at_points(notice, 10, this), 0, Qt::AlignHCenter);
  link_label_ = label_at_points(QString(), 10, this);
  link_label_->setTextFormat(Qt::RichText);
  connect(link_label_, &QLabel::linkActivated, this, &AboutDlg::linkActivated);
  layout->addWidget(link_label_, 0, Qt::AlignHCenter);
  // Needs link_label_ to be set; before that the call returns without doing anything.
  update_link_color();

  layout->addSpacing(20);
  layout->addStretch(1);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(600, sizeHint().height());
}

QString AboutDlg::version_text() {
  return version_text_for(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
}

// The search expects backslashes, so version_text converts the path to native separators first. On
// Windows, C:\Program Files\WindowsApps\X\a.exe gives -MS in any letter case.
QString AboutDlg::version_text_for(const QString &program_path) {
  return program_path.contains(QStringLiteral("\\WindowsApps\\"), Qt::CaseInsensitive)
             ? QStringLiteral("-MS")
             : QStringLiteral("-IN");
}

// Strict mode makes a malformed host an invalid URL instead of a silently corrected one.
QUrl AboutDlg::product_page() {
  return QUrl(QStringLiteral("https://") + product_page_text(), QUrl::StrictMode);
}

QString AboutDlg::product_page_text() {
  return QStringLiteral(PELORIN_PRODUCT_HOST "/pelorin");
}

void AboutDlg::update_link_color() {
  // A change event may arrive before the constructor has made the label.
  if (link_label_ == nullptr) return;
  // The colour is written into the markup, so a new palette shows only after the text is built
  // again.
  link_label_->setText(
      QStringLiteral("<a href=\"link\" style=\"color:%1; text-decoration:underline;\">%2</a>")
          .arg(palette().color(QPalette::Link).name(), product_page_text().toHtmlEscaped()));
}

// QWidget would otherwise pass on the answer of the layout.
bool AboutDlg::hasHeightForWidth() const {
  return false;
}

void AboutDlg::changeEvent(QEvent *event) {
  if (is_palette_change(event)) update_link_color();
  QDialog::changeEvent(event);
}

void AboutDlg::linkActivated(const QString &) {
  QDesktopServices::openUrl(product_page());
}
