#include "configure/editor/checksum_compare_dlg.h"

#include "commands/clipboard_checksum.h"
#include "configure/app/modal.h"
#include "configure/app/qt_text.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr QChar zero_width_space(0x200B);

// A digest is one long word, which a label wraps nowhere, so that its end
// ran past the dialog's edge: a zero-width space between each two digits
// lets the label break it wherever a line ends. Every way the text leaves the label
// (Ctrl+C, the context menu, the X11 selection after a key, a drag of the
// mouse or a double click) hands out the digits alone, and a press in a
// selection starts a new one rather than a drag that would carry the spaces.
class DigestLabel final : public QLabel {
public:
  DigestLabel(const std::u16string &digest, QWidget *parent) : QLabel(parent) {
    const QString digits = to_qstring(digest);
    QString text;
    text.reserve(digits.size() * 2);
    for (const QChar digit : digits)
      text.append(digit).append(zero_width_space);
    text.chop(1);
    setTextFormat(Qt::PlainText);
    setText(text);
    // The style sheet's padding is all the room beside the digits: a label
    // with a frame would indent its text by an "x" more.
    setIndent(0);
  }

  // As wide as 64 digits, which the dialog's least width is made for, or
  // the whole of a shorter digest; a longer one takes a second line. The
  // label's own guess narrows a text that can break anywhere down to a
  // column of many lines, and the dialog, widened to its least width, kept
  // the height of those lines as empty space.
  QSize sizeHint() const override {
    const QMargins frame = contentsMargins();
    // The digits with the spaces between them, as the label lays them out.
    const QString line = text().left(64 * 2 - 1);
    // In fractions of a pixel, as the label lays out: whole pixels each
    // round a digit down, and the 64th digit would not fit.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(line))) +
                      frame.left() + frame.right() + 1;
    return {width, heightForWidth(width)};
  }

  // Never lower than the lines at that width, so that a window made smaller
  // cuts no line off.
  QSize minimumSizeHint() const override {
    return {QLabel::minimumSizeHint().width(), sizeHint().height()};
  }

protected:
  void keyPressEvent(QKeyEvent *event) override {
    if (event->matches(QKeySequence::Copy)) {
      copy_selection(QClipboard::Clipboard);
      event->accept();
      return;
    }
    // A key that selects (Qt's Select All) puts the label's own text on the
    // X11 selection, spaces and all: the digits replace it.
    const int start = selectionStart();
    const QString selected = selectedText();
    QLabel::keyPressEvent(event);
    if (selectionStart() != start || selectedText() != selected)
      copy_selection(QClipboard::Selection);
  }

  void contextMenuEvent(QContextMenuEvent *event) override {
    // The entries of the label's own menu, in Qt's words for them.
    QMenu menu(this);
    QAction *copy = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelectedText());
    menu.addSeparator();
    QAction *all = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    QAction *chosen = modal::exec(menu, event->globalPos());
    if (chosen == copy) {
      copy_selection(QClipboard::Clipboard);
    } else if (chosen == all) {
      select_all();
    }
    event->accept();
  }

  void mousePressEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
      setSelection(0, 0);
    QLabel::mousePressEvent(event);
  }

  void mouseReleaseEvent(QMouseEvent *event) override {
    // Qt's text control puts a selection it holds on the X11 selection at
    // every release.
    QLabel::mouseReleaseEvent(event);
    copy_selection(QClipboard::Selection);
  }

  // The digest is the word under the pointer, not the one digit that the
  // spaces around it would make a word of.
  void mouseDoubleClickEvent(QMouseEvent *event) override {
    if (event->button() != Qt::LeftButton) return QLabel::mouseDoubleClickEvent(event);
    select_all();
    event->accept();
  }

private:
  void select_all() {
    setSelection(0, static_cast<int>(text().size()));
    copy_selection(QClipboard::Selection);
  }

  void copy_selection(QClipboard::Mode mode) const {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!hasSelectedText()) return;
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return;
    clipboard->setText(selectedText().remove(zero_width_space), mode);
  }
};

QLabel *digest_label(const std::u16string &digest, QWidget *parent) {
  auto *label = new DigestLabel(digest, parent);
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
