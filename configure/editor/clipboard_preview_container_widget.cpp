#include "configure/editor/clipboard_preview_container_widget.h"

#include "configure/widgets/header_label.h"
#include "configure/widgets/palette.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qsizetype piece_length = ClipboardPreviewWidget::fill_piece_length;
// Pieces go in until this much time has passed, then the event loop has its
// turn. Short turns keep the window answering; they cost little, as a turn
// repaints nothing (below).
constexpr qint64 fill_budget_ns = 4 * 1000 * 1000;
// How often a fill shows its progress (the scroll bars, the visible lines).
// A repaint of the window's part under the text costs as much as a turn or
// two; once a turn it would double the fill's time.
constexpr qint64 fill_show_interval_ns = 100 * 1000 * 1000;

// Where the piece that starts at `from` ends: after its last line end, or,
// within a line longer than a piece, at the piece's length, but never inside
// a surrogate pair or a CR LF (which would become two lines).
qsizetype piece_end(const QString &text, qsizetype from) {
  const qsizetype limit = from + piece_length;
  if (limit >= text.size()) return text.size();
  const qsizetype newline = QStringView(text).sliced(from, piece_length).lastIndexOf(u'\n');
  if (newline >= 0) return from + newline + 1;
  qsizetype end = limit;
  if (text.at(end - 1).isHighSurrogate() || (text.at(end - 1) == u'\r' && text.at(end) == u'\n'))
    --end;
  return end;
}

} // namespace

ClipboardPreviewWidget::ClipboardPreviewWidget(QWidget *parent)
    : QWidget(parent), pages_(new QStackedLayout), fill_timer_(new QTimer(this)) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new HeaderLabel(tr("Clipboard Preview"), this));
  layout->addLayout(pages_);

  text_edit_ = new QPlainTextEdit(this);
  text_edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text_edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_edit_->setReadOnly(true);
  text_edit_->setTabStopDistance(30);
  text_edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // Nothing is ever undone in a read-only view; the fill's insertions would
  // only pile up steps.
  text_edit_->document()->setUndoRedoEnabled(false);
  connect(text_edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
          &ClipboardPreviewWidget::restore_line_counts);
  text_edit_->viewport()->installEventFilter(this);
  apply_background_colour();
  text_page_ = pages_->addWidget(text_edit_);

  auto *updating = new QWidget(this);
  auto *updating_layout = new QVBoxLayout(updating);
  auto *label = new QLabel(tr("Updating..."), updating);
  QFont italic = label->font();
  italic.setItalic(true);
  label->setFont(italic);
  updating_layout->addWidget(label);
  updating_layout->addStretch();
  updating_page_ = pages_->addWidget(updating);

  // A zero-time timer: one turn of pieces each time the event loop has
  // nothing else to do.
  fill_timer_->setInterval(0);
  connect(fill_timer_, &QTimer::timeout, this, &ClipboardPreviewWidget::fill_pieces);
}

// A piece goes in as a few paragraphs rather than one a line: its line ends,
// but for the one that ends the piece, go in as line separators. The
// document takes a paragraph in about the time it takes a line of text, so
// this is most of the fill's time saved; a paragraph of a piece is small
// enough to be laid out whenever it comes into view, and it reads back, and
// is copied, with its line separators as line ends.
//
// The plain-text layout counts one line for a paragraph it has not laid out
// yet, and the edit's vertical scroll bar and scrolling go by those counts,
// so each paragraph the piece makes or lengthens is given its number of lines.
void ClipboardPreviewWidget::insert_piece(QTextCursor &cursor, QStringView piece) {
  QString text(piece.size(), Qt::Uninitialized);
  QChar *out = text.data();
  // The paragraph at the cursor, the last one, is the first the piece touches.
  const int first = int(paragraph_lines_.size()) - 1;
  const qsizetype size = piece.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = piece[i];
    const bool cr_lf = c == u'\r' && i + 1 < size && piece[i + 1] == u'\n';
    const qsizetype end = cr_lf ? i + 2 : i + 1;
    if (c == u'\n' || c == u'\r') {
      if (end < size) {
        *out++ = QChar::LineSeparator;
        ++paragraph_lines_.back();
      } else {
        // The piece's own line end keeps its paragraph end.
        *out++ = c;
        if (cr_lf) *out++ = u'\n';
        paragraph_lines_.push_back(1);
      }
      i = end - 1;
      continue;
    }
    *out++ = c;
    if (c == QChar::LineSeparator)
      ++paragraph_lines_.back();
    else if (c == QChar::ParagraphSeparator || c == u'\xfdd0' || c == u'\xfdd1')
      paragraph_lines_.push_back(1); // also a paragraph end to the document
  }
  text.truncate(out - text.constData());
  cursor.insertText(text);
  QTextBlock block = cursor.document()->findBlockByNumber(first);
  for (size_t i = first; i < paragraph_lines_.size() && block.isValid(); ++i) {
    block.setLineCount(paragraph_lines_[i]);
    block = block.next();
  }
}

// Whenever the edit's width changes the plain-text layout forgets what it
// laid out and counts one line for every paragraph again; it says so with an
// update before the edit sets its scroll bars. Paragraphs it has laid out
// since keep the count it found.
void ClipboardPreviewWidget::restore_line_counts() {
  QTextDocument *document = text_edit_->document();
  if (paragraph_lines_.size() != size_t(document->blockCount())) return;
  int i = 0;
  for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next(), ++i)
    if (block.layout()->lineCount() == 0) block.setLineCount(paragraph_lines_[i]);
}

void ClipboardPreviewWidget::set_text(const QString &text) {
  // One setPlainText of 100,000 lines holds the event loop for a third of a
  // second and more; the same text in pieces never holds it long.
  stop_fill();
  // Emptying the edit makes the layout update: no count of the old text
  // may be put back on the new one.
  paragraph_lines_.clear();
  text_edit_->clear();
  text_edit_->document()->setUndoRedoEnabled(false);
  paragraph_lines_.assign(1, 1);
  fill_text_ = text;
  pages_->setCurrentIndex(text_page_);
  // The first turn runs now: a short text is shown whole at once.
  fill_pieces();
}

void ClipboardPreviewWidget::show_updating() {
  // The text being filled in is outdated: a newer one is on its way.
  stop_fill();
  pages_->setCurrentIndex(updating_page_);
}

bool ClipboardPreviewWidget::is_filling() const {
  return fill_timer_->isActive();
}

void ClipboardPreviewWidget::stop_fill() {
  fill_timer_->stop();
  fill_shown_.invalidate();
  fill_text_ = QString();
  filled_ = 0;
}

void ClipboardPreviewWidget::fill_pieces() {
  QElapsedTimer clock;
  clock.start();
  QTextDocument *document = text_edit_->document();
  QAbstractTextDocumentLayout *layout = document->documentLayout();
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  {
    // The layout's signals would have the edit recount its scroll bars, lay
    // out the line under its cursor and repaint itself after every piece;
    // show_fill_progress does all that once in a while instead.
    const QSignalBlocker quiet(layout);
    while (filled_ < fill_text_.size()) {
      const qsizetype end = piece_end(fill_text_, filled_);
      insert_piece(cursor, QStringView(fill_text_).sliced(filled_, end - filled_));
      filled_ = end;
      if (clock.nsecsElapsed() >= fill_budget_ns) break;
    }
  }
  if (filled_ < fill_text_.size()) {
    // The first turn shows the first page at once, later ones now and then.
    if (!fill_timer_->isActive() || !fill_shown_.isValid() ||
        fill_shown_.nsecsElapsed() >= fill_show_interval_ns)
      show_fill_progress();
    if (!fill_timer_->isActive()) fill_timer_->start();
    return;
  }
  show_fill_progress();
  stop_fill();
  Q_EMIT text_shown();
}

void ClipboardPreviewWidget::show_fill_progress() {
  QAbstractTextDocumentLayout *layout = text_edit_->document()->documentLayout();
  // What the layout would have said after each piece: the edit sets its
  // scroll bars from it.
  Q_EMIT layout->documentSizeChanged(layout->documentSize());
  // New lines may be in view (the user scrolled down, or the text was short).
  text_edit_->viewport()->update();
  fill_shown_.start();
}

bool ClipboardPreviewWidget::eventFilter(QObject *watched, QEvent *event) {
  // The edit's triple click selects a paragraph, which here may be a piece
  // of a hundred lines; it selects the line under the pointer instead, with
  // its line end, as it would with a paragraph a line.
  const QEvent::Type type = event->type();
  if (watched == text_edit_->viewport() &&
      (type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonPress)) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint point = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton) return false;
    if (type == QEvent::MouseButtonDblClick) {
      double_click_.start();
      double_click_point_ = point;
      return false;
    }
    if (!double_click_.isValid() ||
        double_click_.elapsed() >= QApplication::doubleClickInterval() ||
        (point - double_click_point_).manhattanLength() >= QApplication::startDragDistance())
      return false;
    double_click_.invalidate();
    QTextCursor line = text_edit_->cursorForPosition(point);
    line.movePosition(QTextCursor::StartOfLine);
    line.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    line.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    text_edit_->setTextCursor(line);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool ClipboardPreviewWidget::is_updating_shown() const {
  return pages_->currentIndex() == updating_page_;
}

void ClipboardPreviewWidget::apply_background_colour() {
  const QString colour = preview_background_color().name();
  text_edit_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; }").arg(colour));
  // Under the edit's sheet its viewport fills nothing and no rule of that sheet
  // reaches it, so the edit's own painting shows through; the Windows style
  // paints that white. A sheet of the viewport's own fills it in every style.
  text_edit_->viewport()->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour));
}

void ClipboardPreviewWidget::changeEvent(QEvent *event) {
  if (is_palette_change(event) && text_edit_ != nullptr) apply_background_colour();
  QWidget::changeEvent(event);
}

NoPathsInfoWidget::NoPathsInfoWidget(QWidget *parent) : QWidget(parent), label_(new QLabel(this)) {
  label_->setTextFormat(Qt::RichText);
  // The editor's part of the window can be narrower than the longest step
  // (at the window's first size it is): the steps wrap instead of being cut.
  label_->setWordWrap(true);
  label_->setText(
      QStringLiteral("<h2><b>%1</b></h2><p>%2</p><ul><li style='line-height: 150%;'>%3</li>"
                     "<li style='line-height: 150%;'>%4</li><li style='line-height: 150%;'>%5</li>"
                     "<li style='line-height: 150%;'>%6</li></ul>")
          .arg(tr("No items selected"), tr("To select items:"),
               tr("Open <i>Windows File Explorer</i> (you can use the shortcut <b>Win+E</b>)"),
               tr("Select one or more files or folders"),
               tr("Right click on any selected item to open the context menu"),
               tr("In the <b>Pelorin</b> submenu, select the <b>More Commands</b> command")));
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(label_);
  row->addStretch();
  auto *column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addStretch();
}

ClipboardPreviewContainerWidget::ClipboardPreviewContainerWidget(QWidget *parent)
    : QStackedWidget(parent), preview_(new ClipboardPreviewWidget(this)),
      no_paths_(new NoPathsInfoWidget(this)) {
  addWidget(preview_);
  addWidget(no_paths_);
  setCurrentWidget(preview_);
}

void ClipboardPreviewContainerWidget::set_preview_text(const QString &text) {
  preview_->set_text(text);
}

void ClipboardPreviewContainerWidget::show_updating() {
  preview_->show_updating();
}

void ClipboardPreviewContainerWidget::show_preview_page(bool has_items) {
  setCurrentWidget(has_items ? static_cast<QWidget *>(preview_) : no_paths_);
}

QString ClipboardPreviewContainerWidget::text() const {
  return preview_->text_edit()->toPlainText();
}
