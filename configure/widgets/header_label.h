// A plain painted header with a bold title, and the painters of header and
// section titles.
#pragma once

#include <QString>
#include <QWidget>

class QPainter;
class QRect;

// The title of a painted header band: 18 pixels in from its left, centred
// vertically, bold, in the header text colour.
void draw_header_title(QPainter &painter, const QRect &band, const QString &title);
// The title of an editor section, at (4, 4) of the painter's viewport.
void draw_header_text(QPainter &painter, const QString &text);

class HeaderLabel : public QWidget {
  Q_OBJECT

public:
  explicit HeaderLabel(const QString &text, QWidget *parent = nullptr);

  const QString &text() const { return text_; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  QString text_;
};
