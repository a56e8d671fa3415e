#include "configure/editor/checksum_compare_dlg.h"

#include "commands/clipboard_checksum.h"
#include "configure/app/qt_text.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *digest_label(const std::u16string &digest, QWidget *parent) {
  auto *label = new QLabel(to_qstring(digest), parent);
  label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  // The white box keeps a dark text of its own, so the digits stay readable
  // when a dark palette would give the label white text.
  label->setStyleSheet(
      QStringLiteral("QLabel { background-color: white; color: black; padding: 4px 8px; }"));
  return label;
}

QLabel *bold_label(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setWeight(QFont::Bold);
  label->setFont(font);
  return label;
}

} // namespace

ChecksumCompareDlg::ChecksumCompareDlg(const ClipboardChecksumMatch &match, QWidget *parent)
    : QDialog(parent), badge_(bold_label(match.match ? tr("MATCH") : tr("NO MATCH"), this)),
      clipboard_(digest_label(match.clipboard_digest, this)),
      computed_(digest_label(match.computed_digest, this)) {
  setModal(true);
  setWindowTitle(tr("Pelorin: Checksum comparison"));
  badge_->setStyleSheet(
      match.match ? QStringLiteral("QLabel { background-color: #2e7d32; color: white; padding: "
                                   "4px 12px; border-radius: 3px; }")
                  : QStringLiteral("QLabel { background-color: #c62828; color: white; padding: "
                                   "4px 12px; border-radius: 3px; }"));

  auto *grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->addWidget(new QLabel(tr("Clipboard:"), this), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(clipboard_, 0, 1);
  grid->addWidget(new QLabel(tr("File:"), this), 1, 0, Qt::AlignRight | Qt::AlignVCenter);
  grid->addWidget(computed_, 1, 1);
  grid->addWidget(badge_, 2, 1, Qt::AlignLeft);
  grid->setColumnStretch(1, 1);

  auto *line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  int widest = 0;
  for (QAbstractButton *button : buttons->buttons())
    widest = std::max(widest, button->sizeHint().width());
  for (QAbstractButton *button : buttons->buttons())
    button->setMinimumWidth(widest);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(10);
  layout->addWidget(bold_label(to_qstring(match.type_name), this));
  layout->addLayout(grid);
  layout->addSpacing(6);
  layout->addWidget(line);
  layout->addWidget(buttons);

  const QFontMetrics fixed(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setMinimumWidth(fixed.horizontalAdvance(QString(64, QLatin1Char('0'))) + 160);
}
